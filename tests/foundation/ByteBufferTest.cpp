/*
 * Pins down the byte format and the failure rules of ByteBuffer. Values go in through the write
 * overloads and are compared with exact byte lists, or come back out through the read overloads,
 * which return success and fill a reference. Reading moves position forward, so reads must follow
 * the order of the writes. Once a read has failed, failed() stays true and later reads are
 * refused.
 */
#include "foundation/ByteBuffer.h"

#include <gtest/gtest.h>

#include <limits>

using Common::ByteBuffer;

namespace {
// Copies getSize() bytes from getData() into a vector, so that the content can be compared as a
// whole.
std::vector<uint8_t> bytesOf(const ByteBuffer& b) { return std::vector<uint8_t>(b.getData(), b.getData() + b.getSize()); }
} // namespace

TEST(ByteBuffer, EncodesBigEndian) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing; one
        // with a capture would not convert.
        void (*fill)(ByteBuffer&);
        std::vector<uint8_t> expected;
    };
    // Integers are stored high byte first: 258 is 1 * 256 + 2, so it ends in 1, 2. A string is a
    // u32 count of bytes, not characters, followed by the bytes. The literal has its own row
    // because C++ prefers converting a char pointer to bool over building a std::string.
    const Case cases[] = {
        {"u32 258", [](ByteBuffer& b) { b.write(258u); }, {0, 0, 1, 2}},
        {"u64 258", [](ByteBuffer& b) { b.write(258ull); }, {0, 0, 0, 0, 0, 0, 1, 2}},
        {"u64 2^32", [](ByteBuffer& b) { b.write(1ull << 32); }, {0, 0, 0, 1, 0, 0, 0, 0}},
        {"signed -1 as u32", [](ByteBuffer& b) { b.write(static_cast<unsigned int>(-1)); }, {0xff, 0xff, 0xff, 0xff}},
        {"empty string", [](ByteBuffer& b) { b.write(std::string()); }, {0, 0, 0, 0}},
        {"string bytes as stored", [](ByteBuffer& b) { b.write(std::string("\xc3\xb1" "a")); }, {0, 0, 0, 3, 0xc3, 0xb1, 'a'}},
        {"literal is a string, not a bool", [](ByteBuffer& b) { b.write("ab"); }, {0, 0, 0, 2, 'a', 'b'}},
        {"bools", [](ByteBuffer& b) { b.write(true); b.write(false); }, {1, 0}},
    };
    for (const auto& c : cases) {
        ByteBuffer b;
        c.fill(b);
        EXPECT_EQ(bytesOf(b), c.expected) << c.name;
        // Writing moves position too, so it ends at the number of bytes written.
        EXPECT_EQ(b.position, c.expected.size()) << c.name;
    }
}

TEST(ByteBuffer, AnyNonZeroByteReadsTrue) {
    const uint8_t raw[] = {0x02, 0x00, 0xff};
    ByteBuffer b(raw, sizeof raw);
    bool v = false;
    EXPECT_TRUE(b.read(v) && v);
    EXPECT_TRUE(b.read(v) && !v);
    EXPECT_TRUE(b.read(v) && v);
    EXPECT_FALSE(b.failed());
}

TEST(ByteBuffer, RoundTripsEveryKindInOrder) {
    const std::string text = "¿Quién ganó?";
    ByteBuffer w;
    w.write(true);
    w.write(0u);
    w.write(0xdeadbeefu);
    w.write(std::numeric_limits<unsigned long long>::max());
    w.write(text);
    w.write(std::string());
    w.write(false);

    // The reader is a second buffer over the same bytes, since w itself stands at its end after
    // the writes.
    ByteBuffer r(w.data);
    // Each variable starts with a value other than the one expected, so a read that left it
    // untouched would show.
    bool b1 = false, b2 = true;
    unsigned int u1 = 1, u2 = 0;
    unsigned long long big = 0;
    std::string s1, s2 = "x";
    ASSERT_TRUE(r.read(b1) && r.read(u1) && r.read(u2) && r.read(big) && r.read(s1) && r.read(s2) && r.read(b2));
    EXPECT_TRUE(b1);
    EXPECT_EQ(u1, 0u);
    EXPECT_EQ(u2, 0xdeadbeefu);
    EXPECT_EQ(big, std::numeric_limits<unsigned long long>::max());
    EXPECT_EQ(s1, text);
    EXPECT_EQ(s2, "");
    EXPECT_FALSE(b2);
    EXPECT_EQ(r.remaining(), 0u);
    EXPECT_FALSE(r.failed());
}

TEST(ByteBuffer, ShortReadsFailWithoutLeavingTheData) {
    // A u64 needs 8 bytes; a string claims more bytes than remain; an empty buffer has nothing.
    ByteBuffer u64Short(std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0});
    unsigned long long big = 7;
    EXPECT_FALSE(u64Short.read(big));
    EXPECT_EQ(big, 0u);
    EXPECT_TRUE(u64Short.failed());

    // The prefix claims 4294967280 bytes and only two follow. The string must come back empty,
    // neither keeping "old" nor taking the two bytes.
    ByteBuffer strShort(std::vector<uint8_t>{0xff, 0xff, 0xff, 0xf0, 'a', 'b'});
    std::string s = "old";
    EXPECT_FALSE(strShort.read(s));
    EXPECT_EQ(s, "");
    EXPECT_TRUE(strShort.failed());

    ByteBuffer empty;
    unsigned int u = 9;
    bool flag = true;
    EXPECT_FALSE(empty.read(u));
    EXPECT_FALSE(empty.read(flag));
    EXPECT_EQ(u, 0u);
    EXPECT_FALSE(flag);
}

TEST(ByteBuffer, FailureSticksAndLaterReadsStayInside) {
    ByteBuffer b(std::vector<uint8_t>{0, 0, 0, 5, 1});
    unsigned int u = 0;
    EXPECT_TRUE(b.read(u));
    EXPECT_EQ(u, 5u);
    EXPECT_FALSE(b.read(u)); // one byte left
    EXPECT_TRUE(b.failed());
    // The refused u32 uses up the rest: position goes from 4 to 5, the size.
    EXPECT_EQ(b.position, b.getSize());
    bool flag = true;
    EXPECT_FALSE(b.read(flag)); // the byte after the failed read is not handed out as if nothing happened
    EXPECT_TRUE(b.failed());

    // A position set past the end by a caller is also refused.
    ByteBuffer c(std::vector<uint8_t>{1, 2, 3, 4});
    // In unsigned arithmetic 4 - 100 is a huge number, so a check of size minus position alone
    // would let this read through.
    c.position = 100;
    EXPECT_FALSE(c.read(u));
    EXPECT_TRUE(c.failed());
}
