/*
 * hexdump_core.cpp --
 *
 *   The hex-dump line formatter of hexdump_core.h.  A line starts as a copy
 *   of a blank one; each byte then takes its two digits from a table of all
 *   256 pairs and its character column from a table of what each byte shows
 *   as, so a byte costs a few loads and stores and no branch.
 */
#include "binary/hexdump/hexdump_core.h"

#include "binary/common/cpu_core.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace zv::hexdump {

namespace {
constexpr char kDigits[] = "0123456789abcdef";
constexpr std::size_t kHexColumn = 8;
constexpr std::size_t kTextColumn = 57;

/* Two lowercase hex digits of each byte value. */
constexpr auto kHexPairs = [] {
    std::array<std::array<char, 2>, 256> pairs{};
    for (std::size_t b = 0; b < 256; ++b) {
        pairs[b] = {kDigits[b >> 4], kDigits[b & 0xFu]};
    }
    return pairs;
}();

/* What each byte value shows as in the character columns. */
constexpr auto kShown = [] {
    std::array<char, 256> shown{};
    for (std::size_t b = 0; b < 256; ++b) {
        shown[b] = (b >= 0x20 && b <= 0x7E) ? static_cast<char>(b) : '.';
    }
    return shown;
}();

constexpr auto kBlank = [] {
    std::array<char, kMaxLineLength> blank{};
    blank.fill(' ');
    return blank;
}();

static_assert(kHexPairs[0xa5][0] == 'a' && kHexPairs[0xa5][1] == '5');
static_assert(kShown[0x1F] == '.' && kShown[0x20] == ' ' && kShown[0x7E] == '~' && kShown[0x7F] == '.');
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
    std::memcpy(out.data(), kBlank.data(), kMaxLineLength);
    for (std::size_t d = 0; d < digits; ++d) {
        out[digits - 1 - d] = kDigits[(offset >> (4 * d)) & 0xFu];
    }

    std::size_t count = std::min(bytes.size(), kBytesPerLine);
    char *hex = out.data() + shift + kHexColumn;
    char *text = out.data() + shift + kTextColumn;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t b = bytes[i];
        std::memcpy(hex + 3 * i, kHexPairs[b].data(), 2);
        text[i] = kShown[b];
    }
    return length;
}

void FormatFullLinePortable(std::uint32_t offset, const std::uint8_t *bytes, char *out) noexcept
{
    std::array<char, kMaxLineLength> line;
    FormatLine(offset, {bytes, kBytesPerLine}, line);
    std::memcpy(out, line.data(), kLineLength);
}

const Kernel kPortableKernel{"portable", cpu::Everywhere, FormatFullLinePortable};
const Kernel kSsse3Kernel{"SSSE3", haveSsse3, FormatFullLineSsse3};

namespace {

constexpr const Kernel *kAll[] = {&kSsse3Kernel, &kPortableKernel};

}  // namespace

std::span<const Kernel *const> kernels() noexcept
{
    return kAll;
}

const Kernel &selected() noexcept
{
    static const Kernel &chosen = cpu::FirstRunnable(kernels());
    return chosen;
}

}  // namespace zv::hexdump
