// Tests of the two cyclic redundancy checks: check values, table entries and
// agreement with bit-at-a-time models over random messages.
#include "binary/crc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

namespace {

std::vector<std::uint8_t> Bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

// Long division of the message polynomial by x^16 + x^12 + x^5 + 1, one bit
// at a time, first byte's top bit first, no augmentation.
std::uint16_t Check16Bitwise(const std::vector<std::uint8_t> &data)
{
    std::uint32_t reg = 0;
    for (std::uint8_t b : data) {
        for (int bit = 7; bit >= 0; --bit) {
            reg = (reg << 1) | ((b >> bit) & 1u);
            if (reg & 0x10000u) {
                reg ^= 0x11021u;
            }
        }
    }
    return static_cast<std::uint16_t>(reg);
}

// Reflected CRC-32, one bit at a time.
std::uint32_t Crc32Bitwise(const std::vector<std::uint8_t> &data)
{
    std::uint32_t reg = 0xFFFFFFFFu;
    for (std::uint8_t b : data) {
        reg ^= b;
        for (int bit = 0; bit < 8; ++bit) {
            reg = (reg & 1u) ? (reg >> 1) ^ 0xEDB88320u : reg >> 1;
        }
    }
    return ~reg;
}

TEST(Crc, TableEntries)
{
    EXPECT_EQ(zv::crc::kTable16[0], 0);
    EXPECT_EQ(zv::crc::kTable16[1], 0x1021);
    EXPECT_EQ(zv::crc::kTable16[255], 0x1ef0);
    EXPECT_EQ(zv::crc::kTables32[0][0], 0u);
    EXPECT_EQ(zv::crc::kTables32[0][1], 0x77073096u);
    EXPECT_EQ(zv::crc::kTables32[0][128], 0xEDB88320u);
    // Each 16-bit entry is the remainder of i * x^16.
    for (unsigned i = 0; i < 256; ++i) {
        EXPECT_EQ(zv::crc::kTable16[i], Check16Bitwise({static_cast<std::uint8_t>(i), 0, 0})) << i;
    }
}

struct KnownAnswer {
    std::vector<std::uint8_t> data;
    std::uint16_t check16;
    std::uint32_t crc32;
};

TEST(Crc, KnownAnswers)
{
    const KnownAnswer cases[] = {
        {{}, 0, 0},
        {Bytes("123456789"), 0xBEEF, 0xCBF43926u},
        {{0xFF}, 255, 0xFF000000u},
        {{0x12, 0x34}, 4660, Crc32Bitwise({0x12, 0x34})},
        {{0x80, 0xFF}, 33023, Crc32Bitwise({0x80, 0xFF})},
        {{0x01, 0x00, 0x00}, 0x1021, Crc32Bitwise({0x01, 0x00, 0x00})},
        {Bytes("The quick brown fox jumps over the lazy dog"), Check16Bitwise(Bytes("The quick brown fox jumps over the lazy dog")), 0x414FA339u},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(zv::crc::check16(c.data), c.check16) << c.data.size();
        EXPECT_EQ(zv::crc::crc32(c.data), c.crc32) << c.data.size();
    }
}

// Every length from 0 to 300 (each remainder of the eight-byte loop, at
// every alignment of the start), then a few large buffers.
TEST(Crc, AgreesWithBitwiseModels)
{
    std::mt19937 rng(20240607);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> buffer(1 << 20);
    for (auto &b : buffer) {
        b = static_cast<std::uint8_t>(byte(rng));
    }
    for (std::size_t length = 0; length <= 300; ++length) {
        std::size_t start = length % 8;
        std::vector<std::uint8_t> data(buffer.begin() + static_cast<std::ptrdiff_t>(start),
                                       buffer.begin() + static_cast<std::ptrdiff_t>(start + length));
        std::span<const std::uint8_t> view(buffer.data() + start, length);
        ASSERT_EQ(zv::crc::check16(view), Check16Bitwise(data)) << length;
        ASSERT_EQ(zv::crc::crc32(view), Crc32Bitwise(data)) << length;
    }
    for (std::size_t length : {std::size_t{4099}, std::size_t{65536}, buffer.size()}) {
        std::vector<std::uint8_t> data(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_EQ(zv::crc::check16(data), Check16Bitwise(data)) << length;
        EXPECT_EQ(zv::crc::crc32(data), Crc32Bitwise(data)) << length;
    }
}

}  // namespace
