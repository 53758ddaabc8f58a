/*
 * Uses zlib's crc32_z as the reference for ZipCrc::update. One pseudo-random buffer is checked in
 * short slices, then whole, then in two parts where the first result starts the second, and last
 * come runs of a single byte value.
 */
#include "engine/platform/ZipCrc.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

// The folded CRC must equal zlib's for every length around the fold's steps (16 and 64 bytes), at any
// alignment, and when a running CRC is carried across calls.
TEST(ZipCrc, MatchesZlibForEveryLengthAlignmentAndSplit) {
    // The fixed seed gives the same bytes on each run, so a failing length can be repeated.
    std::mt19937 random(7);
    std::string bytes(5000, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t offset : {0, 1, 7, 15}) {
        // Size 0 is included: it must hand back the starting value.
        for (size_t size = 0; size <= 600; ++size) {
            const uint32_t want = static_cast<uint32_t>(crc32_z(0, data + offset, size));
            ASSERT_EQ(ZipCrc::update(0, data + offset, size), want) << "offset " << offset << " size " << size;
        }
    }
    const uint32_t whole = static_cast<uint32_t>(crc32_z(0, data, bytes.size()));
    EXPECT_EQ(ZipCrc::update(0, data, bytes.size()), whole);
    // 4999 leaves a single byte for the second call.
    for (size_t split : {1, 63, 64, 65, 1000, 4999}) {
        const uint32_t first = ZipCrc::update(0, data, split);
        EXPECT_EQ(ZipCrc::update(first, data + split, bytes.size() - split), whole) << split;
    }
    const std::string zeros(4096, '\0'), ones(4096, '\xff');
    for (const std::string* s : {&zeros, &ones})
        EXPECT_EQ(ZipCrc::update(0, reinterpret_cast<const unsigned char*>(s->data()), s->size()),
                  static_cast<uint32_t>(crc32_z(0, reinterpret_cast<const unsigned char*>(s->data()), s->size())));
}
