// pass_count_core.cpp -- pass counts of counted loops (see pass_count_core.h).
#include "control/pass_count_core.h"

#include <cmath>

namespace zv::loop {

std::optional<std::int64_t> passCount(double first, double last, double step)
{
    double count = std::fabs((last - first) / step) + 1.0;
    // 2^63 is the first double that no longer fits; the negated test also
    // turns NaN away.
    constexpr double kLimit = 9223372036854775808.0;
    if (!(count < kLimit)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(count);
}

std::uint64_t stepCount(std::int64_t first, std::int64_t last, std::int64_t step) noexcept
{
    // Distances and magnitudes in unsigned arithmetic, so that neither
    // last - first nor |INT64_MIN| can overflow.
    auto ufirst = static_cast<std::uint64_t>(first);
    auto ulast = static_cast<std::uint64_t>(last);
    std::uint64_t distance = last >= first ? ulast - ufirst : ufirst - ulast;
    auto ustep = static_cast<std::uint64_t>(step);
    std::uint64_t magnitude = step < 0 ? std::uint64_t{0} - ustep : ustep;
    return distance / magnitude;
}

}  // namespace zv::loop
