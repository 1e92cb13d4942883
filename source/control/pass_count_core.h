// pass_count_core.h -- the number of passes of a counted loop that steps from
// first towards last by step: trunc(|(last - first) / step|) + 1.  No Tcl
// types; used by [loop].
#ifndef ZOVORMEL_CONTROL_PASS_COUNT_H
#define ZOVORMEL_CONTROL_PASS_COUNT_H

#include <cstdint>
#include <optional>

namespace zv::loop {

// Double mode: the truncation towards zero of |(last - first) / step| + 1.0
// in double precision.  Empty when that is not finite or does not fit a
// signed 64-bit integer (a NaN or infinite bound, an overflow of
// last - first, or simply too many passes).  step must not be zero.
std::optional<std::int64_t> passCount(double first, double last, double step);

// Integer mode: the number of steps after the first pass, |last - first| /
// |step|, in exact unsigned arithmetic; the loop makes one pass more than
// that.  Defined for every pair of signed 64-bit bounds and every step but
// zero (the count of steps never exceeds 2^64 - 1, which the full range by 1
// gives).  The sign of the step does not enter.
std::uint64_t stepCount(std::int64_t first, std::int64_t last, std::int64_t step) noexcept;

}  // namespace zv::loop

#endif
