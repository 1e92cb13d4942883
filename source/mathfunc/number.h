// number.h -- the integer conversion of the step-rounding and min/max
// functions: a double truncated toward zero to a 64-bit two's-complement
// integer, of which the low 32 bits are kept.  A value that is not a number,
// is infinite or lies outside the 64-bit range becomes the 64-bit value with
// only the sign bit set, whose low 32 bits are 0.
#ifndef ZOVORMEL_MATHFUNC_NUMBER_H
#define ZOVORMEL_MATHFUNC_NUMBER_H

#include <cstdint>

namespace zv::math {

constexpr std::int32_t wrapToInt32(double value) noexcept
{
    constexpr double kTwo63 = 9223372036854775808.0;
    std::int64_t wide = INT64_MIN;
    if (value >= -kTwo63 && value < kTwo63) {  // false for NaN
        wide = static_cast<std::int64_t>(value);
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide)));
}

// (n + bias) rem 2 in wrapping 32-bit arithmetic, remainder signed like n + bias.
constexpr std::int32_t parity(std::int32_t n, std::int32_t bias) noexcept
{
    auto sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(n) + static_cast<std::uint32_t>(bias));
    return sum % 2;
}

}  // namespace zv::math

#endif
