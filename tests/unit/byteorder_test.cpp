// Word byte-order helper: both host orders, partial words, empty and
// negative counts, and the host-independent loads and stores.
#include "binary/common/byteorder_core.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace {

using Bytes = std::array<std::uint8_t, 12>;
// Twelve different values make three 4-byte words, so any byte that moves shows up in the
// comparison.
constexpr Bytes kSample = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// The order is a template argument, so both host orders run on one machine. Each call starts from
// a fresh sample and returns the whole array, so a write past byteCount fails the comparison too.
template <std::endian Order>
Bytes Swapped(int byteCount)
{
    Bytes b = kSample;
    zv::byteorder::SwapWords<Order>(b.data(), byteCount);
    return b;
}

TEST(ByteOrder, LittleEndianHostReversesWholeWordsOnly)
{
    EXPECT_EQ(Swapped<std::endian::little>(12), (Bytes{4, 3, 2, 1, 8, 7, 6, 5, 12, 11, 10, 9}));
    // 6 bytes: the first word only; bytes 4 and 5 stay as they were.
    EXPECT_EQ(Swapped<std::endian::little>(6), (Bytes{4, 3, 2, 1, 5, 6, 7, 8, 9, 10, 11, 12}));
    // 7 bytes still hold one whole word: 7 / 4 is 1, and the three left over are not touched.
    EXPECT_EQ(Swapped<std::endian::little>(7), (Bytes{4, 3, 2, 1, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST(ByteOrder, NoWordNoChange)
{
    // The last count is INT_MIN, written as a difference because 2147483648 does not fit an int.
    for (int count : {0, 1, 3, -1, -4, -6, -2147483647 - 1}) {
        EXPECT_EQ(Swapped<std::endian::little>(count), kSample) << count;
    }
}

TEST(ByteOrder, BigEndianHostNeverChangesAnything)
{
    for (int count : {12, 8, 6, 4, 0, -6}) {
        EXPECT_EQ(Swapped<std::endian::big>(count), kSample) << count;
    }
}

TEST(ByteOrder, HostHelperTurnsBigEndianBytesIntoIntegers)
{
    std::uint8_t bytes[8] = {0x01, 0x02, 0x03, 0x04, 0xFE, 0xDC, 0xBA, 0x98};
    SwapWordsToBigEndian(bytes, 8);
    std::uint32_t words[2];
    // Copying with memcpy reads the bytes as host integers without breaking the alignment or
    // aliasing rules.
    std::memcpy(words, bytes, sizeof words);
    EXPECT_EQ(words[0], 0x01020304u);
    EXPECT_EQ(words[1], 0xFEDCBA98u);
    // And back: the same call turns host integers into big-endian bytes.
    SwapWordsToBigEndian(words, 8);
    std::memcpy(bytes, words, sizeof bytes);
    EXPECT_EQ(bytes[0], 0x01);
    EXPECT_EQ(bytes[7], 0x98);
}

TEST(ByteOrder, FixedOrderLoadsAndStores)
{
    const std::uint8_t p[4] = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(zv::byteorder::LoadBigEndian32(p), 0x12345678u);
    EXPECT_EQ(zv::byteorder::LoadLittleEndian32(p), 0x78563412u);
    const std::uint8_t w[8] = {0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xFF};
    EXPECT_EQ(zv::byteorder::LoadBigEndian64(w), 0x80010203040506FFu);
    std::uint8_t q[4];
    zv::byteorder::StoreBigEndian32(q, 0xA1B2C3D4);
    // Comparing memory byte by byte makes the expectation the same on either kind of host.
    EXPECT_EQ(std::memcmp(q, "\xA1\xB2\xC3\xD4", 4), 0);
    zv::byteorder::StoreLittleEndian32(q, 0xA1B2C3D4);
    EXPECT_EQ(std::memcmp(q, "\xD4\xC3\xB2\xA1", 4), 0);
}

}  // namespace
