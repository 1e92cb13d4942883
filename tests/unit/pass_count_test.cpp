// Pass counts of [loop]: the double formula, including counts that leave the
// 32-bit range and those that do not fit 64 bits, and the exact integer
// count of steps over the whole signed 64-bit range.
#include "control/pass_count_core.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using zv::loop::passCount;
using zv::loop::stepCount;

namespace {
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::uint64_t kAll = std::numeric_limits<std::uint64_t>::max();
}  // namespace

TEST(PassCountDouble, WorkedExamples)
{
    EXPECT_EQ(passCount(1.0, 10.0, 1.0), 10);
    EXPECT_EQ(passCount(0.0, 10.0, 3.0), 4);
    EXPECT_EQ(passCount(10.0, 0.0, -2.5), 5);
    EXPECT_EQ(passCount(10.0, 1.0, -2.0), 5);
    EXPECT_EQ(passCount(1.5, 4.0, 1.0), 3);
    EXPECT_EQ(passCount(5.0, 5.0, -1.0), 1);
    EXPECT_EQ(passCount(0.0, 0.3, 0.1), 3);  // 0.3 / 0.1 lies just below 3
    EXPECT_EQ(passCount(0.0, 1.0, 0.1), 11);
}

TEST(PassCountDouble, BeyondThirtyTwoBits)
{
    EXPECT_EQ(passCount(0.0, 3e9, 1.0), 3000000001);
    EXPECT_EQ(passCount(-2147483648.0, 2147483648.0, 1.0), 4294967297);
    // Above 2^53 the "+ 1" of the double formula is lost to rounding.
    EXPECT_EQ(passCount(0.0, 1e18, 1.0), 1000000000000000000);
    // The largest double below 2^63 still fits.
    EXPECT_EQ(passCount(0.0, 9223372036854774784.0, 1.0), 9223372036854774784);
}

TEST(PassCountDouble, OutOfRange)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(passCount(0.0, 9223372036854775808.0, 1.0));  // 2^63 + 1 passes
    EXPECT_FALSE(passCount(0.0, 1e19, 1.0));
    EXPECT_FALSE(passCount(0.0, inf, 1.0));
    EXPECT_FALSE(passCount(-inf, 0.0, 1.0));
    EXPECT_FALSE(passCount(inf, inf, 1.0));      // inf - inf is NaN
    EXPECT_FALSE(passCount(-1e308, 1e308, 1.0));  // last - first overflows
    EXPECT_FALSE(passCount(0.0, nan, 1.0));
    EXPECT_FALSE(passCount(0.0, 1.0, 1e-300));
    EXPECT_EQ(passCount(0.0, 1.0, inf), 1);
}

TEST(StepCount, Exact)
{
    EXPECT_EQ(stepCount(1, 10, 1), 9u);
    EXPECT_EQ(stepCount(0, 10, 3), 3u);
    EXPECT_EQ(stepCount(10, 1, -2), 4u);
    EXPECT_EQ(stepCount(5, 5, -1), 0u);
    EXPECT_EQ(stepCount(0, 4294967295, 1073741824), 3u);
    EXPECT_EQ(stepCount(-4294967295, 4294967295, 1), 8589934590u);
    EXPECT_EQ(stepCount(-4294967295, 4294967295, -4294967295), 2u);
    // Where a double holds neither the bounds nor the distance exactly.
    EXPECT_EQ(stepCount(9007199254740993, 9007199254740995, 1), 2u);
}

TEST(StepCount, SixtyFourBitEdges)
{
    EXPECT_EQ(stepCount(kMax - 1, kMax, 1), 1u);
    EXPECT_EQ(stepCount(kMin, kMin + 1, 1), 1u);
    EXPECT_EQ(stepCount(0, kMax, 1), static_cast<std::uint64_t>(kMax));
    EXPECT_EQ(stepCount(kMin, kMax, 1), kAll);  // the whole range: 2^64 passes
    EXPECT_EQ(stepCount(kMax, kMin, -1), kAll);
    EXPECT_EQ(stepCount(kMin, kMax, kMin), 1u);
    EXPECT_EQ(stepCount(kMax, kMin, kMin), 1u);
    EXPECT_EQ(stepCount(kMin, kMax, kMax), 2u);
    EXPECT_EQ(stepCount(kMin, 0, kMin), 1u);
    EXPECT_EQ(stepCount(kMax, kMax, kMin), 0u);
}
