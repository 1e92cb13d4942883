// pass_count.h -- the number of passes of a counted loop that steps from
// first towards last by step: trunc(|(last - first) / step|) + 1, computed
// and checked in 64 bits.  No Tcl types; used by [loop].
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

// Integer mode: |last - first| / |step| + 1 in exact integer arithmetic,
// which gives the same count as the double formula wherever that one is
// exact.  Empty when the count does not fit a signed 64-bit integer.  step
// must not be zero.
std::optional<std::int64_t> passCount(std::int64_t first, std::int64_t last, std::int64_t step);

}  // namespace zv::loop

#endif
