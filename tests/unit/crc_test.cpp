// Tests of the two cyclic redundancy checks: check values, table entries and
// agreement with bit-at-a-time models over random messages, through every
// implementation this processor runs.
#include "binary/checksum/crc_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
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

// One implementation of both checks, called for a whole message.
struct Implementation {
    const char *name;
    zv::crc::Check16Function continued16;
    zv::crc::Crc32Function continued32;

    std::uint16_t check16(std::span<const std::uint8_t> data) const { return continued16(0, data); }
    std::uint32_t crc32(std::span<const std::uint8_t> data) const { return continued32(0, data); }
};

std::uint16_t SelectedCheck16(std::uint16_t check, std::span<const std::uint8_t> data) noexcept
{
    return zv::crc::check16(check, data);
}
std::uint32_t SelectedCrc32(std::uint32_t crc, std::span<const std::uint8_t> data) noexcept
{
    return zv::crc::crc32(crc, data);
}

// The dispatching entry points, then every kernel this processor runs.
std::vector<Implementation> Implementations()
{
    std::vector<Implementation> all{{"selected", SelectedCheck16, SelectedCrc32}};
    for (const zv::crc::Kernel *kernel : zv::crc::kernels()) {
        if (kernel->runs()) {
            all.push_back({kernel->name, kernel->check16, kernel->crc32});
        }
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

TEST(Crc, ThisProcessorsFastestPathIsChosen)
{
    const zv::crc::Kernel *fastest = zv::crc::haveVector512()           ? &zv::crc::kVector512Kernel
                                     : zv::crc::haveVector256()         ? &zv::crc::kVector256Kernel
                                     : zv::crc::haveCarrylessMultiply() ? &zv::crc::kCarrylessMultiplyKernel
                                                                        : &zv::crc::kPortableKernel;
    EXPECT_EQ(&zv::crc::selected(), fastest);
    // A kernel that hands short messages on runs the one it hands them to.
    for (const zv::crc::Kernel *kernel : zv::crc::kernels()) {
        if (kernel->runs()) {
            EXPECT_TRUE(kernel->shorter->runs()) << kernel->name;
        }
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
    for (const auto &impl : Implementations()) {
        for (const auto &c : cases) {
            EXPECT_EQ(impl.check16(c.data), c.check16) << impl.name << ", length " << c.data.size();
            EXPECT_EQ(impl.crc32(c.data), c.crc32) << impl.name << ", length " << c.data.size();
        }
    }
}

// Every length from 0 to 1100 at every start offset from 0 to 15 (each
// remainder of the sixteen-byte loops and of the 64-, 128- and 256-byte
// steps of the folding loops, and the lengths at which the wide forms take
// over, at every alignment), then a few large buffers, through every
// implementation.
TEST(Crc, AgreesWithBitwiseModels)
{
    std::mt19937 rng(20240607);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> buffer(1 << 20);
    for (auto &b : buffer) {
        b = static_cast<std::uint8_t>(byte(rng));
    }
    const auto implementations = Implementations();
    for (std::size_t length = 0; length <= 1100; ++length) {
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

// A message checked in pieces, each piece continuing the check of the ones
// before, gives the check of the whole, for every implementation and for
// pieces of every size class (a piece shorter than a step of a fast loop
// goes through the tables, a longer one through the loop, with the check so
// far carried into it).
TEST(Crc, ContinuedChecksAgreeWithTheWhole)
{
    std::mt19937 rng(77);
    std::vector<std::uint8_t> buffer(70000);
    for (auto &b : buffer) {
        b = static_cast<std::uint8_t>(rng());
    }
    const std::uint16_t whole16 = Check16Bitwise(buffer);
    const std::uint32_t whole32 = Crc32Bitwise(buffer);
    const std::size_t pieceSizes[] = {1, 2, 15, 63, 64, 100, 255, 256, 511, 512, 1000, 4096, 30000};
    for (const auto &impl : Implementations()) {
        for (int trial = 0; trial < 20; ++trial) {
            std::uint16_t check16 = 0;
            std::uint32_t crc32 = 0;
            for (std::size_t offset = 0; offset < buffer.size();) {
                std::size_t piece = pieceSizes[rng() % std::size(pieceSizes)];
                piece = std::min(piece, buffer.size() - offset);
                std::span<const std::uint8_t> view(buffer.data() + offset, piece);
                check16 = impl.continued16(check16, view);
                crc32 = impl.continued32(crc32, view);
                offset += piece;
            }
            ASSERT_EQ(check16, whole16) << impl.name << ", trial " << trial;
            ASSERT_EQ(crc32, whole32) << impl.name << ", trial " << trial;
        }
        // An empty piece changes nothing, whatever the check so far.
        EXPECT_EQ(impl.continued16(0xBEEF, {}), 0xBEEF) << impl.name;
        EXPECT_EQ(impl.continued32(0xCBF43926u, {}), 0xCBF43926u) << impl.name;
    }
}

// Every fast implementation against the portable one on random messages
// of random lengths up to 64 KiB, continued from random checks.
TEST(Crc, FastImplementationsAgreeWithPortableOnRandomData)
{
    std::mt19937 rng(4099);
    std::vector<std::uint8_t> buffer(1 << 16);
    const auto implementations = Implementations();
    for (int round = 0; round < 300; ++round) {
        const std::size_t length = rng() % buffer.size();
        for (std::size_t i = 0; i < length; ++i) {
            buffer[i] = static_cast<std::uint8_t>(rng());
        }
        const auto check = static_cast<std::uint16_t>(rng());
        const std::uint32_t crc = rng();
        std::span<const std::uint8_t> view(buffer.data(), length);
        const std::uint16_t expect16 = zv::crc::check16Portable(check, view);
        const std::uint32_t expect32 = zv::crc::crc32Portable(crc, view);
        for (const auto &impl : implementations) {
            ASSERT_EQ(impl.continued16(check, view), expect16) << impl.name << ", length " << length;
            ASSERT_EQ(impl.continued32(crc, view), expect32) << impl.name << ", length " << length;
        }
    }
}

}  // namespace
