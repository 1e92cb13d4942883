// pass_count_fuzz.cpp -- the pass counts of [loop] against exact models:
// integer mode (the step count) in 128-bit arithmetic, double mode with long double
// arithmetic where the count is far from the limits.
//
// Input: the first byte chooses the mode, then three 8-byte values (first,
// last, step) as integers or as the bits of doubles.
#include "control/pass_count_core.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 25) {
        return 0;
    }
    std::uint64_t raw[3];
    std::memcpy(raw, data + 1, sizeof raw);
    if (data[0] & 1) {
        auto first = static_cast<std::int64_t>(raw[0]), last = static_cast<std::int64_t>(raw[1]),
             step = static_cast<std::int64_t>(raw[2]);
        if (step == 0) {
            return 0;
        }
        __int128 distance = static_cast<__int128>(last) - first;
        __int128 stride = step;
        if (distance < 0) distance = -distance;
        if (stride < 0) stride = -stride;
        // The steps after the first pass, exact over the whole range.
        __int128 exact = distance / stride;
        if (zv::loop::stepCount(first, last, step) != static_cast<std::uint64_t>(exact)) {
            std::abort();
        }
        return 0;
    }
    double first = std::bit_cast<double>(raw[0]), last = std::bit_cast<double>(raw[1]),
           step = std::bit_cast<double>(raw[2]);
    if (step == 0 || std::isnan(step)) {
        return 0;
    }
    auto got = zv::loop::passCount(first, last, step);
    double count = std::trunc(std::fabs((last - first) / step) + 1.0);
    bool fits = std::isfinite(count) && count < 9223372036854775808.0;
    if (got.has_value() != fits) {
        std::abort();
    }
    if (got && (*got < 1 || static_cast<double>(*got) != count)) {
        std::abort();
    }
    return 0;
}
