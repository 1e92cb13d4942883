// Unit tests of zv::match::lookup: Tcl_GetIndexFromObj's rule with flags 0.
#include "internal/prefix_match.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

using zv::match::Result;

Result Look(std::vector<std::string_view> names, std::string_view word)
{
    return zv::match::lookup(names, word);
}

TEST(PrefixMatch, ExactBeatsPrefixAndFirstOfEqualWins)
{
    EXPECT_EQ(Look({"apple", "applesauce"}, "apple").index, 0);
    EXPECT_EQ(Look({"ab", "a", "a"}, "a").index, 1);
    EXPECT_EQ(Look({"count", "min", "max"}, "c").index, 0);
    EXPECT_EQ(Look({"count", "min", "max"}, "m").kind, Result::Ambiguous);
    EXPECT_EQ(Look({"apple", "apple"}, "app").kind, Result::Ambiguous);
    EXPECT_EQ(Look({"a", "b"}, "z").kind, Result::NotFound);
    EXPECT_EQ(Look({}, "z").kind, Result::NotFound);
}

// The empty word abbreviates every name: with two names or more Tcl calls it
// ambiguous ("ambiguous value """), with one it is a bad value, and it never
// selects a name; it matches an empty name exactly.
TEST(PrefixMatch, EmptyWord)
{
    EXPECT_EQ(Look({"a", "b"}, "").kind, Result::Ambiguous);
    EXPECT_EQ(Look({";", "\xba"}, "").kind, Result::Ambiguous);
    EXPECT_EQ(Look({"apple"}, "").kind, Result::NotFound);
    EXPECT_EQ(Look({}, "").kind, Result::NotFound);
    EXPECT_EQ(Look({"a", "", "b"}, "").index, 1);
}

}  // namespace
