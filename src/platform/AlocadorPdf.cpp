#include "AlocadorPdf.h"

#include <malloc.h>

void preparaAlocadorParaPdf() {
    // Blocks up to 32 MiB (glibc's ceiling for this setting) come from the
    // heap; the heap's top is given back only beyond 64 MiB free, so a freed
    // buffer is not returned and faulted in again on the next page.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}
