#include "uTHeap.h"

#include <malloc.h>

void ConfigureHeap()
{
    // The values glibc's own adjustment ends at once a buffer that size has been freed, taken from
    // the start: blocks under 32 MB come from the heap, and up to 64 MB of free space at the heap's
    // top stays for the next page instead of going back to the system.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}
