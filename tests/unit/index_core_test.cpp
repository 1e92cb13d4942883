// Tests of the "end" index forms and of the number reader behind them.
#include "lists/index_core.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using zv::index::fromEnd;
using zv::index::kNumberLimit;
using zv::index::parseEndForm;
using zv::index::readLeadingNumber;

TEST(IndexEndForm, PositionsInAListOfFive)
{
    struct Case {
        const char *word;
        int position;
    } cases[] = {
        {"end", 4},       {"end-0", 4},  {"end-4", 0},   {"end-5", -1},  {"end-2abc", 2},
        {"end- 2", 2},    {"end-+2", 2}, {"end--1", 5},  {"end--2", 6},  {"end-\t\n\v\f\r 1", 3},
        {"end-0001", 3},
    };
    for (const auto &c : cases) {
        auto position = parseEndForm(c.word, 5);
        ASSERT_TRUE(position.has_value()) << c.word;
        EXPECT_EQ(*position, c.position) << c.word;
    }
}

TEST(IndexEndForm, WordsThatAreNoIndex)
{
    for (const char *word : {"end-", "end-x", "end-00", "end--0", "end-0x1", "End", "END", " end",
                             "end ", "en", "", "end+1", "end-+", "end- ", "ende"}) {
        EXPECT_FALSE(parseEndForm(word, 5).has_value()) << '"' << word << '"';
    }
}

TEST(IndexEndForm, EmptyList)
{
    EXPECT_EQ(parseEndForm("end", 0), -1);
    EXPECT_EQ(parseEndForm("end-0", 0), -1);
    EXPECT_EQ(parseEndForm("end-1", 0), -2);
    EXPECT_EQ(parseEndForm("end--1", 0), 0);
}

TEST(IndexNumber, ReadsLikeStrtol)
{
    EXPECT_EQ(readLeadingNumber("42"), 42);
    EXPECT_EQ(readLeadingNumber("  -17xyz"), -17);
    EXPECT_EQ(readLeadingNumber("+8"), 8);
    EXPECT_EQ(readLeadingNumber(""), 0);
    EXPECT_EQ(readLeadingNumber("x1"), 0);
    EXPECT_EQ(readLeadingNumber("--1"), 0);
    EXPECT_EQ(readLeadingNumber("- 1"), 0);
    EXPECT_EQ(readLeadingNumber("2147483647"), INT_MAX);
    EXPECT_EQ(readLeadingNumber("2147483648"), 2147483648LL);
}

// Digits far beyond any integer type saturate instead of wrapping, and
// leading zeros do not eat into the digits that count.
TEST(IndexNumber, SaturatesInsteadOfOverflowing)
{
    std::string huge(400, '9');
    EXPECT_EQ(readLeadingNumber(huge), kNumberLimit);
    EXPECT_EQ(readLeadingNumber("-" + huge), -kNumberLimit);
    EXPECT_EQ(readLeadingNumber("18446744073709551617"), kNumberLimit);  // 2^64 + 1
    EXPECT_EQ(readLeadingNumber(std::string(300, '0') + "7"), 7);
}

// L - 1 - N is clamped to the int range, so a huge N never wraps around into
// the list: the position stays outside 0 .. L-1 for every length.
TEST(IndexNumber, PositionFromEndNeverWraps)
{
    EXPECT_EQ(fromEnd(5, 2), 2);
    EXPECT_EQ(fromEnd(0, 0), -1);
    EXPECT_EQ(fromEnd(INT_MAX, 0), INT_MAX - 1);
    EXPECT_EQ(fromEnd(INT_MAX, INT_MIN), INT_MAX);
    EXPECT_EQ(fromEnd(0, INT_MAX), INT_MIN);
    EXPECT_EQ(fromEnd(0, -kNumberLimit), INT_MAX);
    EXPECT_EQ(fromEnd(INT_MAX, kNumberLimit), INT_MIN);
    EXPECT_EQ(fromEnd(5, INT64_MAX), INT_MIN);
    EXPECT_EQ(fromEnd(5, INT64_MIN), INT_MAX);

    std::string huge = "end-" + std::string(50, '9');
    EXPECT_EQ(parseEndForm(huge, 5), INT_MIN);
    EXPECT_EQ(parseEndForm("end--" + std::string(50, '9'), 5), INT_MAX);
    EXPECT_EQ(parseEndForm("end-4294967296", 5), INT_MIN);  // 2^32 does not read as 0
    EXPECT_EQ(parseEndForm("end--4294967295", 5), INT_MAX); // nor as +1
}

// With 64-bit sizes (Tcl 9) positions past 2^31 are exact, and the clamp is
// to the 64-bit range.
TEST(IndexNumber, SixtyFourBitSizes)
{
    constexpr std::int64_t big = (std::int64_t{1} << 32) + 7;
    EXPECT_EQ(parseEndForm("end", big, INT64_MAX), big - 1);
    EXPECT_EQ(parseEndForm("end-4294967296", big, INT64_MAX), 6);
    EXPECT_EQ(parseEndForm("end-4294967296", 5, INT64_MAX), 5 - 1 - 4294967296LL);
    EXPECT_EQ(fromEnd(INT64_MAX, -kNumberLimit, INT64_MAX), INT64_MAX);
    EXPECT_EQ(fromEnd(0, kNumberLimit, INT64_MAX), -1 - kNumberLimit);
    EXPECT_LT(*parseEndForm("end-" + std::string(50, '9'), big, INT64_MAX), 0);
}

}  // namespace
