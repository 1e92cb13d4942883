// The arithmetic of the expr functions: exact 64-bit rounding to a step,
// min/max, parity, the result typing and the octal hint of the messages.
#include "mathfunc/number_core.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <vector>

using zv::math::evaluate;
using zv::math::Function;
using zv::math::Number;
using zv::math::Status;

namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// The exact value of step * floor(x / step + k) in 128 bits, k = 0, 1/2 or
// "ceil": the definition the 64-bit core must meet, written differently.
std::optional<std::int64_t> Reference(Function f, std::int64_t x, std::int64_t step)
{
    // A step of 0 is defined to give 0 and must leave before the divisions below.
    if (step == 0) {
        return 0;
    }
    using I = __int128;
    // C++ division truncates towards zero, so the quotient is one too high when there is a
    // remainder and the signs differ. For -7 and 2, a / b is -3 with remainder -1, which gives -4.
    auto floorDiv = [](I a, I b) {
        I q = a / b;
        return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
    };
    I q;
    switch (f) {
    case Function::Floor2:
        q = floorDiv(x, step);
        break;
    case Function::Ceil2:
        // The ceiling is the negated floor of the negated quotient: 7 and 2 give -floorDiv(-7, 2)
        // = 4. x is widened before the minus sign because -kMin does not fit 64 bits.
        q = -floorDiv(-static_cast<I>(x), step);
        break;
    default:  // floor((2x + step) / (2 step))
        // Doubling both sides keeps the added half a whole number. For x = 5 and step = 2 this is
        // floor(12 / 4) = 3, so the value is 6; for step = -2 it is floor(8 / -4) = -2, so the
        // value is 4.
        q = floorDiv(2 * static_cast<I>(x) + step, 2 * static_cast<I>(step));
        break;
    }
    I value = q * step;
    // The product is exact in 128 bits, so the range check comes after it. Rounding kMax to step 2
    // gives 2^62 * 2 = 2^63, one above kMax, hence no value.
    if (value < kMin || value > kMax) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(value);
}

// Brings the core's outcome into the form Reference returns, so the two compare directly. An empty
// result may only mean TooLarge; another failure status, or a double result from integer
// arguments, is reported here as a test failure.
std::optional<std::int64_t> Core(Function f, std::int64_t x, std::int64_t step)
{
    auto outcome = zv::math::roundToStep(f, x, step);
    if (outcome.status != Status::Ok) {
        EXPECT_EQ(outcome.status, Status::TooLarge);
        return std::nullopt;
    }
    EXPECT_FALSE(outcome.value.isDouble);
    return outcome.value.integer;
}

// The random test picks from this array with i % 3, so a change in its length must be made there
// too.
constexpr Function kStepFunctions[] = {Function::Round2, Function::Floor2, Function::Ceil2};

}  // namespace

TEST(RoundToStep, IntegerTable)
{
    struct Case {
        Function f;
        std::int64_t x, step;
        std::optional<std::int64_t> out;
    } cases[] = {
        {Function::Round2, 7, 2, 8},
        {Function::Floor2, 7, 2, 6},
        {Function::Ceil2, 7, 2, 8},
        {Function::Floor2, -7, 2, -8},
        {Function::Ceil2, -7, 2, -6},
        {Function::Round2, 5, 2, 6},    // half-way goes up
        {Function::Round2, -5, 2, -4},
        {Function::Round2, 5, -2, 4},   // with a negative step, down
        {Function::Floor2, 7, -2, 8},
        {Function::Ceil2, 7, -2, 6},
        {Function::Round2, 5, 0, 0},
        {Function::Floor2, 5, 0, 0},
        {Function::Ceil2, kMin, 0, 0},
        {Function::Ceil2, 2147483647, 2, 2147483648},
        {Function::Round2, 9007199254740993, 1, 9007199254740993},
        {Function::Floor2, kMax, 1, kMax},
        {Function::Floor2, kMin, 1, kMin},
        {Function::Round2, kMin, -1, kMin},
        {Function::Floor2, kMax, 2, kMax - 1},
        {Function::Round2, kMax, 2, std::nullopt},  // 2^63
        {Function::Ceil2, kMax, 2, std::nullopt},
        {Function::Ceil2, kMin, 3, kMin + 2},
        {Function::Floor2, kMin, 3, std::nullopt},  // -2^63 - 1
        {Function::Round2, kMin, 3, std::nullopt},  // nearest is -2^63 - 1
        {Function::Round2, kMin + 1, 3, kMin + 2},
        {Function::Floor2, 5, kMin, std::nullopt},  // 2^63
        {Function::Ceil2, 5, kMin, 0},
        {Function::Round2, 5, kMin, 0},
        {Function::Floor2, kMin, kMin, kMin},
        {Function::Round2, kMin, kMax, kMin + 1},
        {Function::Floor2, kMin, kMax, std::nullopt},
        {Function::Ceil2, kMax, kMax, kMax},
        {Function::Round2, kMax, kMin, std::nullopt},  // x / step + 1/2 just above -1/2: 2^63
        {Function::Floor2, -1, kMin, 0},
        {Function::Ceil2, 1, kMax, kMax},
        {Function::Floor2, kMin, -1, kMin},
        {Function::Ceil2, kMax, -1, kMax},
    };
    // Both the core and the 128-bit reference are held to the written answers, so an error they
    // share cannot pass as agreement.
    for (const auto &c : cases) {
        EXPECT_EQ(Core(c.f, c.x, c.step), c.out) << int(c.f) << " " << c.x << " " << c.step;
        EXPECT_EQ(Reference(c.f, c.x, c.step), c.out) << int(c.f) << " " << c.x << " " << c.step;
    }
}

TEST(RoundToStep, IntegersAgreeWithExactArithmetic)
{
    // Each value serves as x and as step, in all pairs. Zero, both signs, the ends of the range
    // and their halves are where negating, doubling or multiplying would leave 64 bits.
    std::vector<std::int64_t> edges = {0, 1, -1, 2, -2, 3, -3, 7, -7, kMax, kMax - 1, kMax - 2, kMin, kMin + 1,
                                       kMin + 2, kMax / 2, kMax / 2 + 1, kMin / 2, kMin / 2 - 1,
                                       2147483647, -2147483648LL, 4294967296, 9007199254740993};
    for (auto f : kStepFunctions) {
        for (auto x : edges) {
            for (auto step : edges) {
                ASSERT_EQ(Core(f, x, step), Reference(f, x, step)) << int(f) << " " << x << " " << step;
            }
        }
    }
    // The fixed seed gives the same sequence on every run, so a failure can be repeated.
    std::mt19937_64 random(20261225);
    for (int i = 0; i < 200000; ++i) {
        auto x = static_cast<std::int64_t>(random());
        // The shift by 0 to 63 bits spreads the steps over all magnitudes; without it nearly all
        // would be huge. A shift of 63 leaves only 0 or -1, so the zero step turns up here as
        // well.
        auto step = static_cast<std::int64_t>(random()) >> (random() % 64);
        auto f = kStepFunctions[i % 3];
        ASSERT_EQ(Core(f, x, step), Reference(f, x, step)) << int(f) << " " << x << " " << step;
    }
}

// Where the double arithmetic is exact, the integer results are what the
// double formula gives.
TEST(RoundToStep, SmallIntegersAgreeWithTheDoubleFormula)
{
    for (auto f : kStepFunctions) {
        for (std::int64_t x = -300; x <= 300; ++x) {
            for (std::int64_t step = -40; step <= 40; ++step) {
                // Zero is left out because the two forms differ there: integers give 0, while
                // doubles give NaN, which cannot be cast to an integer.
                if (step == 0) {
                    continue;
                }
                // The casts choose the double overload. A result of -0.0, as a ceiling just below
                // zero can give, becomes plain 0 in the cast below.
                double expected = zv::math::roundToStep(f, static_cast<double>(x), static_cast<double>(step));
                ASSERT_EQ(Core(f, x, step), static_cast<std::int64_t>(expected)) << int(f) << " " << x << " " << step;
            }
        }
    }
}

TEST(RoundToStep, DoublesKeepTheirFormula)
{
    EXPECT_EQ(zv::math::roundToStep(Function::Round2, 2.5, 0.5), 2.5);
    EXPECT_EQ(zv::math::roundToStep(Function::Ceil2, 17.3, 0.5), 17.5);
    EXPECT_EQ(zv::math::roundToStep(Function::Round2, 7.0, 2.0), 8.0);
    // 5.0 / 0.0 is infinite, and infinity times the step 0.0 is NaN, unlike the 0 of the integer
    // form.
    EXPECT_TRUE(std::isnan(zv::math::roundToStep(Function::Floor2, 5.0, 0.0)));
    // One double argument makes a double result.
    Number args[] = {Number::ofInteger(9007199254740993), Number::ofDouble(1.0)};
    auto outcome = evaluate(Function::Round2, args);
    EXPECT_TRUE(outcome.value.isDouble);
    // The integer argument is 2^53 + 1, which a double cannot hold; it becomes 2^53 on conversion,
    // so the last digit changes from 3 to 2.
    EXPECT_EQ(outcome.value.real, 9007199254740992.0);
}

TEST(MinMax, IntegersExactDoublesTakeTheSecondWhenEqual)
{
    // As doubles these two would both round to 2^63 and look equal, so only a comparison in
    // integers tells them apart.
    Number big[] = {Number::ofInteger(kMax), Number::ofInteger(kMax - 1)};
    EXPECT_EQ(evaluate(Function::Max, big).value.integer, kMax);
    EXPECT_EQ(evaluate(Function::Min, big).value.integer, kMax - 1);
    EXPECT_FALSE(evaluate(Function::Min, big).value.isDouble);

    Number mixed[] = {Number::ofInteger(3), Number::ofDouble(2.0)};
    auto outcome = evaluate(Function::Max, mixed);
    EXPECT_TRUE(outcome.value.isDouble);
    // The larger argument was the integer 3, yet it comes back as a double because the other
    // argument is one.
    EXPECT_EQ(outcome.value.real, 3.0);

    // 0.0 and -0.0 compare equal, so the sign bit is what shows which one was returned: the
    // second, for both functions.
    Number zeros[] = {Number::ofDouble(0.0), Number::ofDouble(-0.0)};
    EXPECT_TRUE(std::signbit(evaluate(Function::Max, zeros).value.real));
    EXPECT_TRUE(std::signbit(evaluate(Function::Min, zeros).value.real));
}

TEST(Parity, ExactOverSixtyFourBits)
{
    // A true answer carries the sign of n: -3 is odd with -1 and -4 is even with -1, while 0
    // counts as even with 1. 3000000001 must give 1; cut to 32 signed bits it would be negative
    // and give -1.
    struct Case {
        std::int64_t n;
        std::int64_t odd, even;
    } cases[] = {
        {0, 0, 1},       {3, 1, 0},          {4, 0, 1},          {-3, -1, 0},
        {-4, 0, -1},     {2147483647, 1, 0}, {-2147483648LL, 0, -1},
        {3000000001, 1, 0},                  {4294967297, 1, 0}, {kMax, 1, 0},
        {kMin, 0, -1},   {kMin + 1, -1, 0},
    };
    for (const auto &c : cases) {
        Number n[] = {Number::ofInteger(c.n)};
        EXPECT_EQ(evaluate(Function::IsOdd, n).value.integer, c.odd) << c.n;
        EXPECT_EQ(evaluate(Function::IsEven, n).value.integer, c.even) << c.n;
    }
    // The value is whole, but parity goes by the argument's type, so a double is refused.
    Number real[] = {Number::ofDouble(3.0)};
    EXPECT_EQ(evaluate(Function::IsOdd, real).status, Status::NotAnInteger);
    EXPECT_EQ(evaluate(Function::IsEven, real).status, Status::NotAnInteger);
}

TEST(TypeTestsAndConstants, FollowTheArgumentsForm)
{
    // The same value in both forms shows that the type decides, not whether the number is whole.
    Number real[] = {Number::ofDouble(1.0)}, integer[] = {Number::ofInteger(1)};
    EXPECT_EQ(evaluate(Function::IsDouble, real).value.integer, 1);
    EXPECT_EQ(evaluate(Function::IsInt, real).value.integer, 0);
    EXPECT_EQ(evaluate(Function::IsDouble, integer).value.integer, 0);
    EXPECT_EQ(evaluate(Function::IsInt, integer).value.integer, 1);
    // The constants take no arguments, so a null pointer is passed. The comparison is exact, to
    // the last bit of the double.
    EXPECT_EQ(evaluate(Function::Pi, nullptr).value.real, 2 * std::acos(0.0));
    EXPECT_EQ(evaluate(Function::E, nullptr).value.real, std::exp(1.0));
}

TEST(BadOctal, AsTclChecksIt)
{
    // White space around the word and one sign are allowed, and the prefix 0o counts even with no
    // digit after it.
    for (const char *yes : {"08", " 08 ", "-09", "+08", "0o8", "0O9", "\t019\n", "0o"}) {
        EXPECT_TRUE(zv::math::looksLikeBadOctal(yes)) << yes;
    }
    // An 8 without a leading zero, other text after the number, and the prefixes 0x and 0b do not
    // count.
    for (const char *no : {"", "8", "08 x", "0x", "0b2", "1e", " ", "-", "o8", "0.8"}) {
        EXPECT_FALSE(zv::math::looksLikeBadOctal(no)) << no;
    }
}
