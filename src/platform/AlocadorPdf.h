#pragma once

// Qt's PDF writer takes and frees two 10 MiB buffers for every page it
// compresses. With glibc's defaults they are mapped and unmapped, or the
// heap's top is given back after a page and faulted in again for the next.
// This keeps buffers of that size on the heap for the next page to reuse (and
// zlib's state for every stream the report generator's libharu compresses).
// Called once at the start of every program that writes PDF, before any other
// thread exists (bench/bench_etiquetas compares it with glibc's defaults).
void preparaAlocadorParaPdf();
