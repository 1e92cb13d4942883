// Unit tests of the byte-order string sets: the order itself, the keyed
// comparison against it, both sorts, de-duplication and the merge walk.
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

// Ties between keys of two string tables (the same table when sorting).
struct Tables {
    const std::vector<std::string> *first;
    const std::vector<std::string> *second;
    mutable int calls = 0;
};

int CompareStrings(const void *context, std::uint32_t a, std::uint32_t b)
{
    auto *t = static_cast<const Tables *>(context);
    ++t->calls;
    return compare((*t->first)[a], (*t->second)[b]);
}

std::vector<Key> KeysOf(const std::vector<std::string> &strings)
{
    std::vector<Key> keys;
    for (std::size_t i = 0; i < strings.size(); ++i) {
        keys.push_back(zv::sset::makeKey(strings[i], static_cast<std::uint32_t>(i)));
    }
    return keys;
}

TEST(SortedSetOrder, UnsignedBytewiseWithPrefixesFirst)
{
    struct Case {
        std::string a, b;
        int sign;
    } cases[] = {
        {"", "", 0},
        {"", "a", -1},
        {"B", "a", -1},
        {"10", "9", -1},
        {"abc", "abd", -1},
        {"abc", "ab", 1},
        {"z", "\xc3\xa9", -1},
        {"a\x7f", "a\xc0\x80", -1},
        {std::string("a\0", 2), "a", 1},
        {std::string("a\0", 2), std::string("a\0", 2), 0},
        {"abcdefgh", "abcdefghi", -1},
        {"abcdefghij", "abcdefghik", -1},
        {"abcdefghij", "abcdefghij", 0},
        {"abcdefgh\xff", "abcdefgh\x01", 1},
    };
    for (const auto &c : cases) {
        std::vector<std::string> table{c.a, c.b};
        Tables tables{&table, &table};
        zv::sset::Tie tie{CompareStrings, &tables};
        Key ka = zv::sset::makeKey(c.a, 0), kb = zv::sset::makeKey(c.b, 1);
        EXPECT_EQ(Sign(compare(c.a, c.b)), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(Sign(compare(c.b, c.a)), -c.sign) << c.b << " vs " << c.a;
        EXPECT_EQ(Sign(zv::sset::compareKeys(ka, kb, tie)), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(Sign(zv::sset::compareKeys(kb, ka, tie)), -c.sign) << c.b << " vs " << c.a;
    }
}

TEST(SortedSetOrder, ShortRepeatsNeedNoTie)
{
    std::vector<std::string> table{"abc", "abc", "abcdefgh", "abcdefgh", "abcdefghi", "abcdefghi"};
    Tables tables{&table, &table};
    zv::sset::Tie tie{CompareStrings, &tables};
    auto keys = KeysOf(table);
    EXPECT_EQ(zv::sset::compareKeys(keys[0], keys[1], tie), 0);
    EXPECT_EQ(zv::sset::compareKeys(keys[2], keys[3], tie), 0);
    EXPECT_EQ(tables.calls, 0);
    EXPECT_EQ(zv::sset::compareKeys(keys[4], keys[5], tie), 0);
    EXPECT_EQ(tables.calls, 1);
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
    Tables tables{&strings, &strings};
    zv::sset::Tie tie{CompareStrings, &tables};
    auto keys = KeysOf(strings);
    for (const Key &a : keys) {
        for (const Key &b : keys) {
            ASSERT_EQ(Sign(zv::sset::compareKeys(a, b, tie)),
                      Sign(compare(strings[a.item], strings[b.item])));
        }
    }
}

// Both sorts (by comparison without scratch room, radix with it), on sizes
// below and above the radix threshold, against std::sort and std::unique
// (std::string's operator< is the same unsigned byte order).
TEST(SortedSetSort, SortUniqueMatchesStd)
{
    std::mt19937 rng(11);
    for (bool radix : {false, true}) {
        for (std::size_t size : {0u, 1u, 2u, 17u, 63u, 64u, 65u, 1000u, 20000u}) {
            auto strings = RandomStrings(rng, size);
            // Some long strings that share their first eight bytes.
            for (std::size_t i = 0; i < size / 4; ++i) {
                strings[i] = "prefix:" + strings[i];
            }
            Tables tables{&strings, &strings};
            zv::sset::Tie tie{CompareStrings, &tables};
            auto keys = KeysOf(strings);
            std::vector<Key> scratch(radix ? size : 0);
            zv::sset::sortKeys(keys, scratch, tie);
            for (std::size_t i = 1; i < keys.size(); ++i) {
                ASSERT_LE(compare(strings[keys[i - 1].item], strings[keys[i].item]), 0)
                    << "radix " << radix << " size " << size << " at " << i;
            }
            keys.resize(zv::sset::uniqueSorted(keys, tie));

            auto expected = strings;
            std::sort(expected.begin(), expected.end());
            expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
            ASSERT_EQ(keys.size(), expected.size());
            for (std::size_t i = 0; i < keys.size(); ++i) {
                ASSERT_EQ(strings[keys[i].item], expected[i]);
            }
        }
    }
}

TEST(SortedSetSort, RadixOnWordsWithManyRepeats)
{
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> letter('a', 'z'), length(1, 6), pick(0, 499);
    std::vector<std::string> vocabulary;
    for (int i = 0; i < 500; ++i) {
        std::string w;
        for (int n = length(rng); n > 0; --n) {
            w.push_back(static_cast<char>(letter(rng)));
        }
        vocabulary.push_back(w);
    }
    std::vector<std::string> strings;
    for (int i = 0; i < 5000; ++i) {
        strings.push_back(vocabulary[pick(rng)]);
    }
    Tables tables{&strings, &strings};
    zv::sset::Tie tie{CompareStrings, &tables};
    auto keys = KeysOf(strings);
    std::vector<Key> scratch(keys.size());
    zv::sset::sortKeys(keys, scratch, tie);
    keys.resize(zv::sset::uniqueSorted(keys, tie));
    std::sort(vocabulary.begin(), vocabulary.end());
    vocabulary.erase(std::unique(vocabulary.begin(), vocabulary.end()), vocabulary.end());
    std::vector<std::string> got;
    for (const Key &k : keys) {
        got.push_back(strings[k.item]);
    }
    std::vector<std::string> used = strings;
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    EXPECT_EQ(got, used);
    EXPECT_EQ(tables.calls, 0);  // short words: the keys decide everything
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

// The merge on keys of two different tables, against std's set algorithms.
TEST(SortedSetMerge, KeysOfTwoListsAgainstStdAlgorithms)
{
    std::mt19937 rng(23);
    for (int round = 0; round < 50; ++round) {
        auto r = RandomStrings(rng, 80), l = RandomStrings(rng, 80);
        Tables rr{&r, &r}, ll{&l, &l}, rl{&r, &l};
        zv::sset::Tie rTie{CompareStrings, &rr}, lTie{CompareStrings, &ll}, rlTie{CompareStrings, &rl};
        auto rKeys = KeysOf(r), lKeys = KeysOf(l);
        std::vector<Key> scratch(80);
        zv::sset::sortKeys(rKeys, scratch, rTie);
        rKeys.resize(zv::sset::uniqueSorted(rKeys, rTie));
        zv::sset::sortKeys(lKeys, scratch, lTie);
        auto cmp = [&rlTie](const Key &a, const Key &b) { return zv::sset::compareKeys(a, b, rlTie); };

        auto rSet = r, lSorted = l;
        std::sort(rSet.begin(), rSet.end());
        rSet.erase(std::unique(rSet.begin(), rSet.end()), rSet.end());
        std::sort(lSorted.begin(), lSorted.end());
        for (Merge mode : {Merge::Intersect, Merge::Difference}) {
            std::vector<std::string> expected;
            if (mode == Merge::Intersect) {
                std::set_intersection(rSet.begin(), rSet.end(), lSorted.begin(), lSorted.end(),
                                      std::back_inserter(expected));
            } else {
                std::set_difference(rSet.begin(), rSet.end(), lSorted.begin(), lSorted.end(),
                                    std::back_inserter(expected));
            }
            std::vector<Key> out(rKeys.size());
            out.resize(zv::sset::mergeWalk<Key>(rKeys, lKeys, mode, cmp, out.data()));
            std::vector<std::string> got;
            for (const Key &k : out) {
                got.push_back(r[k.item]);
            }
            EXPECT_EQ(got, expected);
        }
    }
}

}  // namespace
