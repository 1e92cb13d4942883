// Reading the running interpreter's Tcl version string.
#include "package/tcl_version.h"

#include <gtest/gtest.h>

using zv::version::parse;

TEST(TclVersion, ReleasesPatchLevelsAndPreReleases)
{
    struct Case {
        const char *text;
        // The number is major times 100 plus minor: "8.6.13" gives 8 * 100 + 6 = 806. Patch levels
        // and a/b suffixes do not change it, and an absent minor counts as 0.
        int number;
    } cases[] = {
        {"8.6.13", 806}, {"8.6", 806},   {"8.5", 805},   {"8.4b1", 804}, {"8.4a2", 804},
        {"8.3.5", 803},  {"9.0", 900},   {"9.0.1", 900}, {"8", 800},     {"8a1", 800},
        {"8.10", 810},   {"08.05", 805}, {"8.6b1.2", 806},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(parse(c.text), c.number) << c.text;
    }
}

TEST(TclVersion, AnythingElseIsZero)
{
    for (const char *text : {"", "x", "8.", ".5", "8..6", "8.x", "8.6.", "8.6b", "8.6c1", "8.6.13 ",
                             " 8.6", "-8.6", "8,6", "100.0", "8.100", "99999999999999999999.1"}) {
        EXPECT_EQ(parse(text), 0) << '"' << text << '"';
    }
    // The explicit length keeps the NUL in the view; without it the view would end at "8.6" and
    // give 806.
    EXPECT_EQ(parse(std::string_view("8.6\0", 4)), 0);
    EXPECT_EQ(parse("99.99"), 9999);
}

// This compiles only while parse can run in a constant expression.
static_assert(parse("8.6.13") == 806 && parse("garbage") == 0);
