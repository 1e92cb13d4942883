/*
 * hexdump_core.cpp --
 *
 *   The hex-dump line formatter of hexdump_core.h.
 */
#include "binary/hexdump_core.h"

#include <algorithm>

namespace zv::hexdump {

namespace {
constexpr char kDigits[] = "0123456789abcdef";
constexpr std::size_t kHexColumn = 8;
constexpr std::size_t kTextColumn = 57;
}  // namespace

std::size_t FormatLine(std::uint64_t offset, std::span<const std::uint8_t> bytes,
                       std::span<char, kMaxLineLength> out) noexcept
{
    // The offset in at least six digits, as many as it needs (up to 16).
    std::size_t digits = 6;
    while (digits < 16 && (offset >> (4 * digits)) != 0) {
        ++digits;
    }
    // Up to eight digits the byte fields keep their columns; each digit
    // beyond eight moves them right by one.
    const std::size_t shift = digits > 8 ? digits - 8 : 0;
    const std::size_t length = kLineLength + (digits - 6);
    std::fill_n(out.data(), length, ' ');
    for (std::size_t d = 0; d < digits; ++d) {
        out[digits - 1 - d] = kDigits[(offset >> (4 * d)) & 0xFu];
    }

    std::size_t count = std::min(bytes.size(), kBytesPerLine);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t b = bytes[i];
        out[shift + kHexColumn + 3 * i] = kDigits[b >> 4];
        out[shift + kHexColumn + 3 * i + 1] = kDigits[b & 0xFu];
        out[shift + kTextColumn + i] = (b >= 0x20 && b <= 0x7E) ? static_cast<char>(b) : '.';
    }
    return length;
}

}  // namespace zv::hexdump
