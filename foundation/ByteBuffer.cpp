/*
 * Stores booleans, integers and length-prefixed strings in a byte vector, integers with the
 * highest byte first. Writes and reads share one position, so it must be moved back before reading
 * what was just written. A failed read returns false and leaves its value cleared.
 */
#include "foundation/ByteBuffer.h"

#include <cstring>

namespace Common {

ByteBuffer::ByteBuffer(const void* bytes, size_t size)
    : data(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size) {}

ByteBuffer::ByteBuffer(std::vector<uint8_t> bytes) : data(std::move(bytes)) {}

// Overwrites existing bytes and extends only past the end: with 10 bytes, position 8 and n = 4,
// the vector grows to 12. The pointer holds only until the next resize.
uint8_t* ByteBuffer::grow(size_t n) {
    size_t end = static_cast<size_t>(position) + n;
    if (end > data.size()) data.resize(end, 0);
    uint8_t* at = data.data() + position;
    position = static_cast<uint32_t>(end);
    return at;
}

bool ByteBuffer::take(size_t n) {
    // Subtracting, rather than adding n to position, keeps a huge n from wrapping around; the
    // first test keeps the subtraction from going below zero.
    if (position <= data.size() && n <= data.size() - position) return true;
    failed_ = true;
    // Moving to the end makes later reads fail too, instead of decoding from the wrong place.
    position = static_cast<uint32_t>(data.size());
    return false;
}

void ByteBuffer::write(bool value) { *grow(1) = value ? 1 : 0; }

void ByteBuffer::write(unsigned int value) {
    uint8_t* p = grow(4);
    p[0] = static_cast<uint8_t>(value >> 24);
    p[1] = static_cast<uint8_t>(value >> 16);
    p[2] = static_cast<uint8_t>(value >> 8);
    p[3] = static_cast<uint8_t>(value);
}

void ByteBuffer::write(unsigned long long value) {
    // The casts choose the four-byte overload; without them this would call itself.
    write(static_cast<unsigned int>(value >> 32));
    write(static_cast<unsigned int>(value & 0xffffffffu));
}

void ByteBuffer::write(const std::string& value) {
    write(static_cast<unsigned int>(value.size()));
    if (!value.empty()) std::memcpy(grow(value.size()), value.data(), value.size());
}

bool ByteBuffer::read(bool& value) {
    value = false;
    if (!take(1)) return false;
    value = data[position++] != 0;
    return true;
}

bool ByteBuffer::read(unsigned int& value) {
    value = 0;
    if (!take(4)) return false;
    const uint8_t* p = data.data() + position;
    value = (static_cast<unsigned int>(p[0]) << 24) | (static_cast<unsigned int>(p[1]) << 16) |
            (static_cast<unsigned int>(p[2]) << 8) | static_cast<unsigned int>(p[3]);
    position += 4;
    return true;
}

bool ByteBuffer::read(unsigned long long& value) {
    value = 0;
    // Checked as a whole so a half-present number does not consume its first half.
    if (!take(8)) return false;
    unsigned int high = 0, low = 0;
    read(high);
    read(low);
    value = (static_cast<unsigned long long>(high) << 32) | low;
    return true;
}

bool ByteBuffer::read(std::string& value) {
    value.clear();
    unsigned int length = 0;
    if (!read(length)) return false;
    // Checked before assigning, so a corrupt length cannot read beyond the data.
    if (!take(length)) return false;
    value.assign(reinterpret_cast<const char*>(data.data() + position), length);
    position += length;
    return true;
}

} // namespace Common
