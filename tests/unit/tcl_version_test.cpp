// Reading the running interpreter's Tcl version string.
#include "package/tcl_version_core.h"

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

// What the library can do, by its version and the headers compiled against.
TEST(TclFeatures, ByLibraryAndHeaders)
{
    using zv::version::featuresOf;
    using zv::version::number;
    auto f83 = featuresOf(number(8, 3), 8, true, true);
    EXPECT_FALSE(f83.wideIntegers || f83.valueRecordsWide || f83.attemptAlloc || f83.listRoom);
    auto f86 = featuresOf(number(8, 6), 8, true, true);
    EXPECT_TRUE(f86.wideIntegers && f86.valueRecordsWide && f86.attemptAlloc && f86.listRoom && f86.mathArgsCode &&
                f86.nonRecursive);
    EXPECT_FALSE(featuresOf(number(8, 5), 8, true, true).nonRecursive);
    EXPECT_FALSE(f86.strictBytes || f86.largeAlloc);
    // Built against 8.2 headers: no 64-bit calls, whatever the library,
    // but the records are laid out as the library lays them out.
    auto older = featuresOf(number(8, 6), 8, false, false);
    EXPECT_FALSE(older.wideIntegers || older.attemptAlloc || older.evalTokensStandard || older.nonRecursive);
    EXPECT_TRUE(older.valueRecordsWide);
    auto f90 = featuresOf(number(9, 0), 9, true, true);
    EXPECT_TRUE(f90.strictBytes && f90.largeAlloc && f90.wideIntegers && f90.mathArgsCode);
    EXPECT_EQ(f90.library, 900);
}

// What an interpreter gets registered, by the version it claims.
TEST(TclFeatures, RegistrationByClaim)
{
    using zv::version::number;
    using zv::version::registrationFor;
    auto r84 = registrationFor(number(8, 4), true);
    EXPECT_FALSE(r84.mathfuncCommands || r84.ownLassign || r84.builtinTryThrow || r84.nonRecursive);
    auto r85 = registrationFor(number(8, 5), true);
    EXPECT_TRUE(r85.mathfuncCommands && r85.ownLassign);
    EXPECT_FALSE(r85.builtinTryThrow || r85.nonRecursive);
    auto r90 = registrationFor(number(9, 0), true);
    EXPECT_TRUE(r90.mathfuncCommands && r90.ownLassign && r90.builtinTryThrow && r90.nonRecursive);
    // Headers without the non-recursive calls (8.2's) never register them.
    EXPECT_FALSE(registrationFor(number(8, 6), false).nonRecursive);
}
