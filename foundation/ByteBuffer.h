#pragma once
// Big-endian binary buffer shared by saved games and online room states. Writers append; readers decode
// at `position`. A read that would go past the end yields zero (or an empty string), moves `position`
// to the end and marks the buffer failed, so a loader can refuse a truncated record as a whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Common {

class ByteBuffer {
public:
    ByteBuffer() = default;
    // A buffer over existing bytes (a file's content), read from the start.
    ByteBuffer(const void* bytes, size_t size);
    explicit ByteBuffer(std::vector<uint8_t> bytes);

    void write(bool value);
    void write(unsigned int value);
    void write(unsigned long long value);
    void write(const std::string& value);
    // A literal would otherwise silently become a bool.
    void write(const char* value) { write(std::string(value ? value : "")); }
    // Anything else (int, size_t, ...) must be converted explicitly, so the width on disk is a choice.
    template <typename T>
    void write(T) = delete;

    // Each returns false (and sets the value to zero / empty) on a short read.
    bool read(bool& value);
    bool read(unsigned int& value);
    bool read(unsigned long long& value);
    bool read(std::string& value);

    // Back to the start, to read what was just written.
    void rewind() {
        position = 0;
        failed_ = false;
    }

    // True once any read ran short; stays set until clearFailure() or rewind().
    bool failed() const { return failed_; }
    void clearFailure() { failed_ = false; }
    size_t remaining() const { return position < data.size() ? data.size() - position : 0; }

    // The encoded bytes, to write to a file or to encode as text.
    const uint8_t* getData() const { return data.data(); }
    size_t getSize() const { return data.size(); }

    std::vector<uint8_t> data;
    uint32_t position = 0;

private:
    // Reserves n bytes at position for writing, growing data as needed; returns where they start.
    uint8_t* grow(size_t n);
    // True when n bytes can be read at position; otherwise marks the failure and moves to the end.
    bool take(size_t n);

    bool failed_ = false;
};

} // namespace Common
