#pragma once
// How the C library's allocator keeps memory, set once at the start of a program (before any
// thread starts). Pictures are large buffers made on worker threads and freed on the main one; left
// to itself glibc raises its mmap threshold after the first such free, so later pictures come from
// per-thread arenas whose freed pages stay resident (about a fifth of a game's peak).
namespace Allocator {

// Buffers of MMAP_THRESHOLD bytes or more get pages of their own, handed back as soon as freed,
// and the threads share at most ARENAS arenas (one a render worker: fewer slow the pool's
// rasterising down by a third). Does nothing on other C libraries.
void tuneForPictures();

constexpr int MMAP_THRESHOLD = 128 * 1024;
constexpr int ARENAS = 8;

} // namespace Allocator
