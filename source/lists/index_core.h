// index_core.h -- the "end" forms of a list index word, read without Tcl.
//
// An index word is an integer (read by Tcl itself), "end", "end-0", or
// "end-" followed by text whose leading decimal number N is not 0; the last
// form names position L - 1 - N of a list of length L.  N is read as C's
// strtol would read its digits (leading white space, one optional sign,
// digits up to the first non-digit, trailing text ignored), but it never
// overflows: digits beyond the int range saturate, and L - 1 - N is formed
// in 64 bits and clamped to the int range.  A clamped position lies outside
// every list (below 0 or at least INT_MAX >= L), so an out-of-range word can
// never wrap around into the list.
#ifndef ZOVORMEL_LISTS_INDEX_CORE_H
#define ZOVORMEL_LISTS_INDEX_CORE_H

#include <cstdint>
#include <optional>
#include <string_view>

namespace zv::index {

// Magnitudes beyond this are held at it: far outside the int range, so
// L - 1 - N stays outside the list for every length, and far inside int64.
inline constexpr std::int64_t kNumberLimit = std::int64_t{1} << 40;

// The leading number of text, saturated to [-kNumberLimit, kNumberLimit];
// 0 when text has no digits after the white space and sign.
std::int64_t readLeadingNumber(std::string_view text) noexcept;

// length - 1 - n, clamped to [INT_MIN, INT_MAX].
int fromEnd(int length, std::int64_t n) noexcept;

// The position that an "end" form names in a list of the given length, or
// nothing when word is not one of the "end" forms ("end-", "end-00", "End",
// " end" and "end-x" are not).
std::optional<int> parseEndForm(std::string_view word, int length) noexcept;

}  // namespace zv::index

#endif
