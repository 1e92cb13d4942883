// Tests of the hex-dump line formatter.
#include "binary/hexdump/hexdump_core.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <random>
#include <utility>
#include <string>
#include <vector>

namespace {

std::string Line(std::uint64_t offset, const std::vector<std::uint8_t> &bytes)
{
    std::array<char, zv::hexdump::kMaxLineLength> out;
    out.fill('#');
    std::size_t length = zv::hexdump::FormatLine(offset, bytes, out);
    return {out.data(), length};
}

TEST(Hexdump, ShortLinePadsWithSpaces)
{
    EXPECT_EQ(Line(0, {0x41, 0x42, 0x0A}),
              "000000  41 42 0a" + std::string(41, ' ') + "AB." + std::string(13, ' '));
    EXPECT_EQ(Line(0, {}), "000000" + std::string(67, ' '));
}

TEST(Hexdump, FullLineColumns)
{
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 16; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(0x30 + i));
    }
    EXPECT_EQ(Line(0xabcdf0, bytes),
              "abcdf0  30 31 32 33 34 35 36 37 38 39 3a 3b 3c 3d 3e 3f  0123456789:;<=>?");
    // More than 16 bytes: only the first 16 are shown.
    bytes.push_back(0x41);
    EXPECT_EQ(Line(0, bytes).size(), 73u);
    EXPECT_EQ(Line(0, bytes).back(), '?');
}

TEST(Hexdump, PrintableRange)
{
    std::string text = Line(0, {0x00, 0x1F, 0x20, 0x7E, 0x7F, 0x80, 0xFF, 0x2E});
    EXPECT_EQ(text.substr(8, 24), "00 1f 20 7e 7f 80 ff 2e ");
    EXPECT_EQ(text.substr(57, 8), ".. ~....");
    // Each byte value on its own, at every column.
    for (int b = 0; b < 256; ++b) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(b % 16) + 1, 0x41);
        bytes.back() = static_cast<std::uint8_t>(b);
        std::string s = Line(0, bytes);
        std::size_t i = bytes.size() - 1;
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", b);
        EXPECT_EQ(s.substr(8 + 3 * i, 2), hex);
        EXPECT_EQ(s[57 + i], (b >= 0x20 && b <= 0x7E) ? static_cast<char>(b) : '.') << b;
    }
}

TEST(Hexdump, WideOffsetsKeepByteColumns)
{
    // Six digits up to 2^24 - 16, seven from 2^24, eight from 2^28; the byte
    // fields stay where they are and the line grows at its end.
    EXPECT_EQ(Line(0xFFFFF0, {0x61}), "fffff0  61" + std::string(47, ' ') + "a" + std::string(15, ' '));
    EXPECT_EQ(Line(0x1000000, {0x61}), "1000000 61" + std::string(47, ' ') + "a" + std::string(16, ' '));
    EXPECT_EQ(Line(0x10000000, {0x61}), "1000000061" + std::string(47, ' ') + "a" + std::string(17, ' '));
    EXPECT_EQ(Line(0xFFFFFFF0, {0x61}).substr(0, 10), "fffffff061");
    EXPECT_EQ(Line(0xFFFFFFF0, {0x61}).size(), 75u);
}

TEST(Hexdump, OffsetsFrom4GiBMoveTheFieldsRight)
{
    // Nine digits from 2^32: nothing wraps, and every field moves right by
    // the digits beyond eight.
    EXPECT_EQ(Line(0x100000000, {0x61, 0x0a}),
              "10000000061 0a" + std::string(44, ' ') + "a." + std::string(16, ' '));
    std::vector<std::uint8_t> full(16, 0x41);
    std::string nine = Line(0xFFFFFFFF0, full);
    EXPECT_EQ(nine.size(), 76u);
    EXPECT_EQ(nine.substr(0, 12), "ffffffff041 ");
    EXPECT_EQ(nine.substr(9 + 3 * 15, 3), "41 ");
    EXPECT_EQ(nine.substr(58, 16), std::string(16, 'A'));
    // The widest offset: sixteen digits, the longest line.
    std::string widest = Line(0xFFFFFFFFFFFFFFF0, full);
    EXPECT_EQ(widest.size(), zv::hexdump::kMaxLineLength);
    EXPECT_EQ(widest.substr(0, 18), "fffffffffffffff041");
    EXPECT_EQ(widest.substr(16 + 3 * 15, 2), "41");
    EXPECT_EQ(widest.substr(65, 16), std::string(16, 'A'));
    EXPECT_EQ(widest.substr(81), "  ");
    // Each width in turn: the first byte field right after the offset and
    // its space once the offset has eight digits or more.
    for (int digits = 8; digits <= 16; ++digits) {
        std::uint64_t offset = std::uint64_t{1} << (4 * (digits - 1));
        std::string line = Line(offset, {0xab});
        std::size_t shift = static_cast<std::size_t>(digits - 8);
        EXPECT_EQ(line.size(), 73u + static_cast<std::size_t>(digits - 6)) << digits;
        EXPECT_EQ(line.substr(static_cast<std::size_t>(digits), 2), "ab") << digits;
        EXPECT_EQ(line[57 + shift], '.') << digits;
    }
}

// Every whole-line kernel against FormatLine: every byte value at every
// column (16 lines cover each value once per column, rotated), random
// lines, and offsets with every digit value in every place up to 2^24 - 16.
TEST(Hexdump, LineKernelsAgreeWithFormatLine)
{
    std::vector<std::pair<std::uint32_t, std::array<std::uint8_t, 16>>> lines;
    for (int r = 0; r < 256; ++r) {
        std::array<std::uint8_t, 16> bytes;
        for (int i = 0; i < 16; ++i) {
            bytes[i] = static_cast<std::uint8_t>(r + 16 * i);
        }
        lines.push_back({static_cast<std::uint32_t>(16 * r), bytes});
    }
    std::mt19937 random(65);
    for (int k = 0; k < 2000; ++k) {
        std::array<std::uint8_t, 16> bytes;
        for (auto &b : bytes) b = static_cast<std::uint8_t>(random());
        lines.push_back({static_cast<std::uint32_t>(random()) % zv::hexdump::kSixDigitLimit & ~15u, bytes});
    }
    lines.push_back({zv::hexdump::kSixDigitLimit - 16, lines[0].second});
    lines.push_back({0xabcdef & ~15u, lines[1].second});
    for (const zv::hexdump::Kernel *kernel : zv::hexdump::kernels()) {
        if (!kernel->runs()) {
            continue;
        }
        for (const auto &[offset, bytes] : lines) {
            std::array<char, zv::hexdump::kMaxLineLength> out;
            out.fill('#');
            kernel->full(offset, bytes.data(), out.data());
            std::vector<std::uint8_t> v(bytes.begin(), bytes.end());
            ASSERT_EQ(std::string(out.data(), zv::hexdump::kLineLength), Line(offset, v))
                << kernel->name << " at " << offset;
            ASSERT_EQ(out[zv::hexdump::kLineLength], '#') << kernel->name;
        }
    }
}

}  // namespace
