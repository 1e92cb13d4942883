// The name lookup rule behind [options] (and every word chosen from a set of
// names): exact beats prefix, first of equal names wins, a prefix must begin
// exactly one name, and the empty word abbreviates nothing.
#include "common/prefix_match_core.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

using zv::match::lookup;
using zv::match::Result;

namespace {
Result Look(std::vector<std::string_view> names, std::string_view word)
{
    return lookup(names, word);
}
}  // namespace

TEST(NameLookup, MatchesExactlyOrByUniquePrefix)
{
    struct Case {
        std::vector<std::string_view> names;
        std::string_view word;
        Result::Kind kind;
        int index;
    } cases[] = {
        {{"-a", "-ab"}, "-a", Result::Found, 0},       // exact beats prefix
        {{"-ab", "-a"}, "-a", Result::Found, 1},
        {{"-ab", "-b"}, "-a", Result::Found, 0},       // unique prefix
        {{"-x", "-y", "-x"}, "-x", Result::Found, 0},  // first of equal names
        {{"-ab", "-ac"}, "-a", Result::Ambiguous, -1},
        {{"-ab", "-b"}, "-", Result::Ambiguous, -1},
        {{"-ab", "x"}, "-", Result::Found, 0},
        {{"a", "b"}, "-", Result::NotFound, -1},
        {{"-A"}, "-a", Result::NotFound, -1},          // case-sensitive
        {{}, "x", Result::NotFound, -1},
        {{}, "", Result::NotFound, -1},
        {{"a"}, "", Result::NotFound, -1},             // the empty word is no abbreviation...
        {{"a", "b"}, "", Result::Ambiguous, -1},       // ...but Tcl calls it ambiguous
        {{"a", ""}, "", Result::Found, 1},             // an empty name matches it exactly
        {{"abc"}, "abcd", Result::NotFound, -1},
    };
    for (const auto &c : cases) {
        auto r = Look(c.names, c.word);
        EXPECT_EQ(r.kind, c.kind) << "word '" << c.word << "'";
        if (c.kind == Result::Found) {
            EXPECT_EQ(r.index, c.index) << "word '" << c.word << "'";
        }
    }
}

TEST(NameLookup, ComparesUpToTheFirstNul)
{
    using namespace std::string_view_literals;
    EXPECT_EQ(Look({"ab\0x"sv}, "ab"sv).kind, Result::Found);
    EXPECT_EQ(Look({"abc"sv}, "ab\0z"sv).kind, Result::Found);
}
