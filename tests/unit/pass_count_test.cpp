// Pass counts of [loop], in both modes, including the counts that leave the
// 32-bit range and those that do not fit 64 bits.
#include "control/pass_count.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using zv::loop::passCount;

namespace {
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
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

TEST(PassCountInteger, Exact)
{
    EXPECT_EQ(passCount(std::int64_t{1}, 10, 1), 10);
    EXPECT_EQ(passCount(std::int64_t{0}, 10, 3), 4);
    EXPECT_EQ(passCount(std::int64_t{10}, 1, -2), 5);
    EXPECT_EQ(passCount(std::int64_t{5}, 5, -1), 1);
    EXPECT_EQ(passCount(std::int64_t{0}, 4294967295, 1073741824), 4);
    EXPECT_EQ(passCount(std::int64_t{-4294967295}, 4294967295, 1), 8589934591);
    EXPECT_EQ(passCount(std::int64_t{-4294967295}, 4294967295, -4294967295), 3);
}

TEST(PassCountInteger, SixtyFourBitLimits)
{
    EXPECT_EQ(passCount(std::int64_t{0}, kMax - 1, 1), kMax);
    EXPECT_FALSE(passCount(std::int64_t{0}, kMax, 1));
    EXPECT_FALSE(passCount(kMin, kMax, 1));
    EXPECT_EQ(passCount(kMin, kMax, kMin), 2);
    EXPECT_EQ(passCount(kMax, kMin, kMin), 2);
    EXPECT_EQ(passCount(kMin, kMax, kMax), 3);
}
