#include "engine/platform/Allocator.h"

#include <cstdlib> // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/platform/Log.h"

namespace Allocator {

void tuneForPictures() {
#if defined(__GLIBC__)
    // A fixed threshold also stops glibc from moving it (and the trim threshold) on its own.
    if (mallopt(M_MMAP_THRESHOLD, MMAP_THRESHOLD) != 1 || mallopt(M_ARENA_MAX, ARENAS) != 1)
        Log::print("Memory: the allocator kept its own settings");
#endif
}

} // namespace Allocator
