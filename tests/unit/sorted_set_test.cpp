// Unit tests of the byte-order string sets: the order itself, the keyed
// comparison against it, sorting, de-duplication and the merge walk.
#include "lists/sorted_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using zv::sset::compare;
using zv::sset::Key;
using zv::sset::Merge;

int Sign(int v)
{
    return (v > 0) - (v < 0);
}

TEST(SortedSetOrder, UnsignedBytewiseWithPrefixesFirst)
{
    struct Case {
        std::string a, b;
        int sign;
    } cases[] = {
        {"", "", 0},          {"", "a", -1},          {"B", "a", -1},
        {"10", "9", -1},      {"abc", "abd", -1},     {"abc", "ab", 1},
        {"z", "\xc3\xa9", -1}, {"a\x7f", "a\xc0\x80", -1},
        {std::string("a\0", 2), "a", 1}, {std::string("a\0", 2), std::string("a\0", 2), 0},
        {"abcdefgh", "abcdefghi", -1}, {"abcdefghij", "abcdefghik", -1},
        {"abcdefgh\xff", "abcdefgh\x01", 1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Sign(compare(c.a, c.b)), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(Sign(compare(c.b, c.a)), -c.sign) << c.b << " vs " << c.a;
        Key ka = zv::sset::makeKey(c.a, 0), kb = zv::sset::makeKey(c.b, 1);
        EXPECT_EQ(Sign(zv::sset::compareKeys(ka, kb)), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(Sign(zv::sset::compareKeys(kb, ka)), -c.sign) << c.b << " vs " << c.a;
    }
}

// Random strings over a small alphabet that includes NUL and high bytes,
// of lengths around the eight-byte prefix, so that every branch of the keyed
// comparison is taken.
std::vector<std::string> RandomStrings(std::mt19937 &rng, std::size_t count)
{
    const char alphabet[] = {'\0', '\x01', 'a', 'b', '\x7f', '\x80', '\xff'};
    std::uniform_int_distribution<int> length(0, 12), pick(0, sizeof alphabet - 1);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < count; ++i) {
        std::string s;
        for (int n = length(rng); n > 0; --n) {
            s.push_back(alphabet[pick(rng)]);
        }
        out.push_back(s);
    }
    return out;
}

TEST(SortedSetOrder, KeysAgreeWithCompareOnRandomStrings)
{
    std::mt19937 rng(7);
    auto strings = RandomStrings(rng, 400);
    for (const auto &a : strings) {
        for (const auto &b : strings) {
            ASSERT_EQ(Sign(zv::sset::compareKeys(zv::sset::makeKey(a, 0), zv::sset::makeKey(b, 0))),
                      Sign(compare(a, b)));
        }
    }
}

TEST(SortedSetSort, SortUniqueMatchesStdSet)
{
    std::mt19937 rng(11);
    for (std::size_t size : {0u, 1u, 2u, 17u, 1000u}) {
        auto strings = RandomStrings(rng, size);
        std::vector<Key> keys;
        for (std::size_t i = 0; i < strings.size(); ++i) {
            keys.push_back(zv::sset::makeKey(strings[i], static_cast<std::uint32_t>(i)));
        }
        zv::sset::sortKeys(keys);
        for (std::size_t i = 1; i < keys.size(); ++i) {
            ASSERT_LE(zv::sset::compareKeys(keys[i - 1], keys[i]), 0);
        }
        keys.resize(zv::sset::uniqueSorted(keys));

        // std::string's operator< is the same unsigned byte order.
        auto expected = strings;
        std::sort(expected.begin(), expected.end());
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        ASSERT_EQ(keys.size(), expected.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(strings[keys[i].item], expected[i]);
        }
    }
}

std::vector<std::string> Walk(std::vector<std::string> r, std::vector<std::string> l, Merge mode)
{
    std::vector<std::string> out(r.size());
    auto cmp = [](const std::string &a, const std::string &b) { return compare(a, b); };
    out.resize(zv::sset::mergeWalk<std::string>(r, l, mode, cmp, out.data()));
    return out;
}

TEST(SortedSetMerge, IntersectAndDifference)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(Walk({"a", "b", "c"}, {"b", "c", "d"}, Merge::Intersect), (V{"b", "c"}));
    EXPECT_EQ(Walk({"a", "b", "c"}, {"b", "c", "d"}, Merge::Difference), (V{"a"}));
    // Repeats in the further list are passed over.
    EXPECT_EQ(Walk({"a", "c"}, {"a", "a", "a", "b", "b", "c", "c"}, Merge::Intersect), (V{"a", "c"}));
    EXPECT_EQ(Walk({"a", "b", "d"}, {"a", "a", "c", "c"}, Merge::Difference), (V{"b", "d"}));
    EXPECT_EQ(Walk({"a", "b"}, {}, Merge::Intersect), V{});
    EXPECT_EQ(Walk({"a", "b"}, {}, Merge::Difference), (V{"a", "b"}));
    EXPECT_EQ(Walk({}, {"a"}, Merge::Intersect), V{});
    EXPECT_EQ(Walk({}, {"a"}, Merge::Difference), V{});
    EXPECT_EQ(Walk({"A"}, {"a"}, Merge::Intersect), V{});
    EXPECT_EQ(Walk({"x", "y"}, {"a", "b", "z"}, Merge::Difference), (V{"x", "y"}));
}

TEST(SortedSetMerge, RandomAgainstStdAlgorithms)
{
    std::mt19937 rng(23);
    auto cmp = [](const std::string &a, const std::string &b) { return compare(a, b); };
    for (int round = 0; round < 50; ++round) {
        auto r = RandomStrings(rng, 60), l = RandomStrings(rng, 60);
        std::sort(r.begin(), r.end());
        r.erase(std::unique(r.begin(), r.end()), r.end());
        std::sort(l.begin(), l.end());
        std::vector<std::string> inter, diff, out(r.size());
        std::set_intersection(r.begin(), r.end(), l.begin(), l.end(), std::back_inserter(inter));
        std::set_difference(r.begin(), r.end(), l.begin(), l.end(), std::back_inserter(diff));
        // set_intersection keeps one copy per r element since r has none repeated.
        out.resize(zv::sset::mergeWalk<std::string>(r, l, Merge::Intersect, cmp, out.data()));
        EXPECT_EQ(out, inter);
        out.assign(r.size(), "");
        out.resize(zv::sset::mergeWalk<std::string>(r, l, Merge::Difference, cmp, out.data()));
        EXPECT_EQ(out, diff);
    }
}

}  // namespace
