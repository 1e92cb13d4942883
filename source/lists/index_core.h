// index_core.h -- the "end" forms of a list index word, read without Tcl.
//
// An index word is an integer (read by Tcl itself), "end", "end-0", or
// "end-" followed by text whose leading decimal number N is not 0; the last
// form names position L - 1 - N of a list of length L.  N is read as C's
// strtol would read its digits (leading white space, one optional sign,
// digits up to the first non-digit, trailing text ignored), but it never
// overflows: digits beyond kNumberLimit saturate, and L - 1 - N is formed
// in 64 bits and clamped to the range of the caller's size type (int in
// Tcl 8, 64 bits in Tcl 9), given by its largest value sizeMax.  A clamped
// position lies outside every list (below 0, or at least sizeMax >= L), so
// an out-of-range word can never wrap around into the list.
#ifndef ZOVORMEL_LISTS_INDEX_CORE_H
#define ZOVORMEL_LISTS_INDEX_CORE_H

#include <climits>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zv::index {

// Magnitudes beyond this are held at it: far beyond the length of any list
// (2^59 elements), so L - 1 - N stays outside the list for every length, and
// ten times it still fits 64 bits.
inline constexpr std::int64_t kNumberLimit = std::int64_t{1} << 59;

// The leading number of text, saturated to [-kNumberLimit, kNumberLimit];
// 0 when text has no digits after the white space and sign.
std::int64_t readLeadingNumber(std::string_view text) noexcept;

// length - 1 - n, clamped to [-sizeMax - 1, sizeMax]; 0 <= length <= sizeMax.
std::int64_t fromEnd(std::int64_t length, std::int64_t n, std::int64_t sizeMax = INT_MAX) noexcept;

// The position that an "end" form names in a list of the given length, or
// nothing when word is not one of the "end" forms ("end-", "end-00", "End",
// " end" and "end-x" are not).
std::optional<std::int64_t> parseEndForm(std::string_view word, std::int64_t length,
                                         std::int64_t sizeMax = INT_MAX) noexcept;

}  // namespace zv::index

#endif
