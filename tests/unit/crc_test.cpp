// Tests of the two cyclic redundancy checks: check values, table entries and
// agreement with bit-at-a-time models over random messages, through every
// implementation this processor runs.
#include "binary/crc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <span>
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

// One implementation of both checks.
struct Implementation {
    const char *name;
    zv::crc::Check16Function check16;
    zv::crc::Crc32Function crc32;
};

// The dispatching entry points, then every implementation this processor
// runs.
std::vector<Implementation> Implementations()
{
    std::vector<Implementation> all{{"selected", zv::crc::check16, zv::crc::crc32},
                                    {"portable", zv::crc::check16Portable, zv::crc::crc32Portable}};
    if (zv::crc::haveCarrylessMultiply()) {
        all.push_back({"carry-less multiply", zv::crc::check16CarrylessMultiply, zv::crc::crc32CarrylessMultiply});
    }
    return all;
}

TEST(Crc, TableEntries)
{
    EXPECT_EQ(zv::crc::kTables16[0][0], 0);
    EXPECT_EQ(zv::crc::kTables16[0][1], 0x1021);
    EXPECT_EQ(zv::crc::kTables16[0][255], 0x1ef0);
    EXPECT_EQ(zv::crc::kTables32[0][0], 0u);
    EXPECT_EQ(zv::crc::kTables32[0][1], 0x77073096u);
    EXPECT_EQ(zv::crc::kTables32[0][128], 0xEDB88320u);
    // Each 16-bit entry of slice k is the remainder of i * x^(16 + 8k): the
    // byte followed by k + 2 zero bytes.
    for (std::size_t k = 0; k < zv::crc::kSlices; ++k) {
        for (unsigned i = 0; i < 256; ++i) {
            std::vector<std::uint8_t> message(k + 3, 0);
            message[0] = static_cast<std::uint8_t>(i);
            ASSERT_EQ(zv::crc::kTables16[k][i], Check16Bitwise(message)) << k << " " << i;
        }
    }
}

TEST(Crc, ThisProcessorsFastPathIsChosen)
{
    const bool fast = zv::crc::haveCarrylessMultiply();
    EXPECT_EQ(zv::crc::selectedCheck16() == zv::crc::check16CarrylessMultiply, fast);
    EXPECT_EQ(zv::crc::selectedCrc32() == zv::crc::crc32CarrylessMultiply, fast);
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
    for (const auto &impl : Implementations()) {
        for (const auto &c : cases) {
            EXPECT_EQ(impl.check16(c.data), c.check16) << impl.name << ", length " << c.data.size();
            EXPECT_EQ(impl.crc32(c.data), c.crc32) << impl.name << ", length " << c.data.size();
        }
    }
}

// Every length from 0 to 300 at every start offset from 0 to 15 (each
// remainder of the sixteen-byte and 64-byte loops, at every alignment), then
// a few large buffers, through every implementation.
TEST(Crc, AgreesWithBitwiseModels)
{
    std::mt19937 rng(20240607);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> buffer(1 << 20);
    for (auto &b : buffer) {
        b = static_cast<std::uint8_t>(byte(rng));
    }
    const auto implementations = Implementations();
    for (std::size_t length = 0; length <= 300; ++length) {
        for (std::size_t start = 0; start < 16; ++start) {
            std::vector<std::uint8_t> data(buffer.begin() + static_cast<std::ptrdiff_t>(start),
                                           buffer.begin() + static_cast<std::ptrdiff_t>(start + length));
            const std::uint16_t check16 = Check16Bitwise(data);
            const std::uint32_t crc32 = Crc32Bitwise(data);
            std::span<const std::uint8_t> view(buffer.data() + start, length);
            for (const auto &impl : implementations) {
                ASSERT_EQ(impl.check16(view), check16) << impl.name << ", length " << length << ", start " << start;
                ASSERT_EQ(impl.crc32(view), crc32) << impl.name << ", length " << length << ", start " << start;
            }
        }
    }
    for (std::size_t length : {std::size_t{4099}, std::size_t{65536}, buffer.size() - 3}) {
        std::vector<std::uint8_t> data(buffer.begin() + 3, buffer.begin() + 3 + static_cast<std::ptrdiff_t>(length));
        const std::uint16_t check16 = Check16Bitwise(data);
        const std::uint32_t crc32 = Crc32Bitwise(data);
        for (const auto &impl : implementations) {
            EXPECT_EQ(impl.check16(data), check16) << impl.name << ", length " << length;
            EXPECT_EQ(impl.crc32(data), crc32) << impl.name << ", length " << length;
        }
    }
}

}  // namespace
