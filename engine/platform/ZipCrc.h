#pragma once
// CRC-32 of the zip format over large buffers: carry-less multiplication folds 64 bytes a step on
// processors that have it (nearly every x86-64 of the last decade), zlib's crc32 on the rest and on
// other machines. Same results as zlib's crc32 everywhere.
#include <cstddef>
#include <cstdint>

namespace ZipCrc {

// The running CRC after `size` more bytes; start from 0. Any thread.
uint32_t update(uint32_t crc, const unsigned char* data, size_t size);

} // namespace ZipCrc
