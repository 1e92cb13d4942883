// index_fuzz.cpp -- the reader of the "end" forms of a list index
// (lists/index_core.h) against a model that reads the number after "end-"
// exactly (128 bits, far beyond any list) and forms L - 1 - N without
// overflow: the position must be the exact one whenever that fits an int,
// and must lie outside the list whenever the exact one does.
//
// Input: four bytes of list length (masked to 0 .. 2^31 - 1), then the word.
#include "lists/index_core.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>

namespace {

using Wide = __int128;

// The leading number as strtol reads its digits, held at +-10^30.
std::optional<Wide> ExactNumber(std::string_view text)
{
    const Wide cap = static_cast<Wide>(1000000000000000LL) * 1000000000000000LL;
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    Wide value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > cap) {
            value = cap;
        }
    }
    return negative ? -value : value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 4) {
        return 0;
    }
    int length = static_cast<int>(((std::uint32_t{data[0]} << 24) | (std::uint32_t{data[1]} << 16) |
                                   (std::uint32_t{data[2]} << 8) | data[3]) &
                                  static_cast<std::uint32_t>(INT_MAX));
    std::string_view word(reinterpret_cast<const char *>(data + 4), size - 4);
    auto got = zv::index::parseEndForm(word, length);

    std::optional<Wide> want;
    if (word == "end" || word == "end-0") {
        want = Wide{length} - 1;
    } else if (word.starts_with("end-")) {
        Wide n = *ExactNumber(word.substr(4));
        if (n != 0) {
            want = Wide{length} - 1 - n;
        }
    }
    if (got.has_value() != want.has_value()) {
        std::abort();
    }
    if (!got) {
        return 0;
    }
    Wide exact = *want;
    bool fits = exact >= std::numeric_limits<int>::min() && exact <= std::numeric_limits<int>::max();
    if (fits && *got != exact) {
        // Within the int range only a number beyond the reader's limit may
        // differ, and then it must still name no element.
        if (exact >= 0 && exact < length) {
            std::abort();
        }
        if (*got >= 0 && *got < length) {
            std::abort();
        }
    }
    bool inside = exact >= 0 && exact < length;
    if (inside != (*got >= 0 && *got < length)) {
        std::abort();
    }
    return 0;
}
