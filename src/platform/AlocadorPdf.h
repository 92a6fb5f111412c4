#pragma once

// Qt's PDF writer takes and frees two 10 MiB buffers for every page it
// compresses. Above glibc's mmap threshold each one is mapped, faulted in page
// by page and unmapped again, which cost the label report half of its drawing
// time. This keeps buffers of that size on the heap, for the next page to
// reuse. Called once at the start of every program that writes PDF, before
// any other thread exists.
void preparaAlocadorParaPdf();
