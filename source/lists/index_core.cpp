// index_core.cpp -- see index_core.h.
#include "lists/index_core.h"

#include "common/white_space_core.h"

#include <algorithm>
#include <limits>

namespace zv::index {

namespace {
using zv::text::isSpace;
constexpr bool isDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}
}  // namespace

std::int64_t readLeadingNumber(std::string_view text) noexcept
{
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        // Only one sign is taken: in "+-3" the digit loop stops at once on the '-' and the result
        // is 0.
        negative = text[i] == '-';
        ++i;
    }
    std::int64_t value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        // value <= kNumberLimit before the step, so value * 10 + 9 cannot
        // overflow 64 bits; once past the limit it stays there.
        value = std::min(value * 10 + (text[i] - '0'), kNumberLimit);
    }
    return negative ? -value : value;
}

std::int64_t fromEnd(std::int64_t length, std::int64_t n, std::int64_t sizeMax) noexcept
{
    n = std::clamp(n, -kNumberLimit, kNumberLimit);
    std::int64_t position;
    // length - 1 is at least -1, so subtracting up to kNumberLimit stays above the 64-bit minimum;
    // only the upper end needs a substitute.
    if (__builtin_sub_overflow(length - 1, n, &position)) {
        position = std::numeric_limits<std::int64_t>::max();  // only n < 0 can overflow
    }
    return std::clamp<std::int64_t>(position, -sizeMax - 1, sizeMax);
}

std::optional<std::int64_t> parseEndForm(std::string_view word, std::int64_t length, std::int64_t sizeMax) noexcept
{
    // "end-0" is matched whole here because the zero test below refuses other words whose number
    // reads as 0, such as "end-00".
    if (word == "end" || word == "end-0") {
        return fromEnd(length, 0, sizeMax);
    }
    if (!word.starts_with("end-")) {
        return std::nullopt;
    }
    // The rest may carry its own sign: with length 5, "end-2" gives 4 - 2 = 2, while "end--2"
    // gives 4 + 2 = 6, beyond the list.
    std::int64_t n = readLeadingNumber(word.substr(4));
    if (n == 0) {
        return std::nullopt;
    }
    return fromEnd(length, n, sizeMax);
}

}  // namespace zv::index
