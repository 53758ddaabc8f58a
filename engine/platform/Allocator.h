#pragma once
// How the C library's allocator keeps memory. Pictures are large buffers made on worker threads and
// freed on the main one; left to itself glibc raises its mmap threshold after the first such free,
// so later pictures come from per-thread arenas whose freed pages stay resident (18 MiB of a
// six-player game's peak). The game sets it after its first frame (fresh pages for every large
// buffer would cost the launch a fifth); tools that measure the game's screens, at their start.
namespace Allocator {

// From now on buffers of MMAP_THRESHOLD bytes or more get pages of their own, handed back as soon as
// freed, and threads share at most ARENAS arenas (one per render worker: two slowed the pool's
// rasterising by a third). Does nothing on other C libraries.
void tuneForPictures();

constexpr int MMAP_THRESHOLD = 128 * 1024;
constexpr int ARENAS = 8;

} // namespace Allocator
