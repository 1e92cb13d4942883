// Integer conversion and parity arithmetic of the expr functions.
#include "mathfunc/number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using zv::math::parity;
using zv::math::wrapToInt32;

TEST(WrapToInt32, TruncatesTowardZeroAndKeepsLow32Bits)
{
    struct Case {
        double in;
        std::int32_t out;
    } cases[] = {
        {0.0, 0},           {-0.0, 0},          {7.9, 7},
        {-7.9, -7},         {2147483647.0, 2147483647},
        {2147483648.0, -2147483647 - 1},        {4294967296.0, 0},
        {4294967297.5, 1},  {-2147483649.0, 2147483647},
        {1099511627775.0, -1},
        {9223372036854774784.0, -1024},  // 2^63 - 1024, the largest double below 2^63
        {-9223372036854775808.0, 0}, // exactly -2^63 is in range
    };
    for (const auto &c : cases) {
        EXPECT_EQ(wrapToInt32(c.in), c.out) << c.in;
    }
}

TEST(WrapToInt32, OutOfRangeBecomesZero)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (double v : {inf, -inf, std::nan(""), 9223372036854775808.0, -1e300, 1e300}) {
        EXPECT_EQ(wrapToInt32(v), 0) << v;
    }
}

TEST(Parity, SumWrapsIn32Bits)
{
    EXPECT_EQ(parity(3, 0), 1);
    EXPECT_EQ(parity(-3, 0), -1);
    EXPECT_EQ(parity(-4, 1), -1);
    EXPECT_EQ(parity(-3, 1), 0);
    EXPECT_EQ(parity(2147483647, 1), 0);  // wraps to -2^31
    EXPECT_EQ(parity(-2147483647 - 1, 0), 0);
    EXPECT_EQ(parity(-2147483647 - 1, 1), -1);
}
