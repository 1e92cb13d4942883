// Tests of the name lookup rule shared by complete and options.
#include "common/prefix_match_core.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

using zv::match::lookup;
using zv::match::Result;

Result find(std::vector<std::string_view> names, std::string_view word)
{
    return lookup(names, word);
}

void expectFound(const Result &r, int index)
{
    EXPECT_EQ(r.kind, Result::Found);
    EXPECT_EQ(r.index, index);
}

TEST(PrefixMatch, ExactBeatsPrefix)
{
    expectFound(find({"applesauce", "apple"}, "apple"), 1);
    expectFound(find({"apple", "applesauce"}, "apple"), 0);
    expectFound(find({"ab", "a", "abc"}, "a"), 1);
}

TEST(PrefixMatch, UniquePrefix)
{
    expectFound(find({"apple", "banana"}, "ap"), 0);
    expectFound(find({"apple", "banana"}, "b"), 1);
    EXPECT_EQ(find({"apple", "banana"}, "apples").kind, Result::NotFound);
    EXPECT_EQ(find({"apple", "banana"}, "Apple").kind, Result::NotFound);
}

TEST(PrefixMatch, FirstOfEqualNames)
{
    expectFound(find({"x", "apple", "apple"}, "apple"), 1);
    expectFound(find({"", "a", ""}, ""), 0);
}

TEST(PrefixMatch, Ambiguity)
{
    EXPECT_EQ(find({"apple", "avocado"}, "a").kind, Result::Ambiguous);
    // Equal names count separately when the word only abbreviates them.
    EXPECT_EQ(find({"apple", "apple"}, "app").kind, Result::Ambiguous);
}

// The empty word equals an empty name, is never an abbreviation, and is
// ambiguous (as in Tcl's message) when there are several names.
TEST(PrefixMatch, EmptyWord)
{
    EXPECT_EQ(find({"apple"}, "").kind, Result::NotFound);
    EXPECT_EQ(find({"a", "b"}, "").kind, Result::Ambiguous);
    EXPECT_EQ(find({}, "").kind, Result::NotFound);
    expectFound(find({"a", ""}, ""), 1);
}

TEST(PrefixMatch, EmptyTable)
{
    EXPECT_EQ(find({}, "x").kind, Result::NotFound);
}

// Names are compared as C strings, as Tcl compares its tables.
TEST(PrefixMatch, BytesAfterNulAreNotLookedAt)
{
    using namespace std::string_view_literals;
    expectFound(find({"ab\0cd"sv}, "ab"sv), 0);
    expectFound(find({"abc"sv}, "ab\0zz"sv), 0);
}

}  // namespace

namespace {

// Names are seen one at a time; an equal name settles the lookup at once,
// an abbreviation does not (a later equal name still wins).
TEST(PrefixMatch, MatcherSeesNamesInTurn)
{
    zv::match::Matcher matcher("ap");
    EXPECT_FALSE(matcher.see("apple", 0));
    EXPECT_FALSE(matcher.see("banana", 1));
    EXPECT_EQ(matcher.result().kind, Result::Found);
    EXPECT_EQ(matcher.result().index, 0);
    EXPECT_TRUE(matcher.see("ap", 2));
    expectFound(matcher.result(), 2);

    zv::match::Matcher nul(std::string_view("a\0b", 3));
    EXPECT_TRUE(nul.see(std::string_view("a\0c", 3), 0));  // both read as "a"
    expectFound(nul.result(), 0);
}

}  // namespace
