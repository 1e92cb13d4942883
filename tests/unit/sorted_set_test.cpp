// Unit tests of the byte-order string sets: the order itself, sort keys and
// the keyed comparison against it, the sorts, de-duplication and the merge
// walk.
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

// The prefix is the first eight bytes, big-endian, zero padded, for every
// length below, at and above eight (the short lengths are put together from
// separate loads), also where the bytes are NUL or 0xff.
TEST(SortedSetOrder, PrefixIsTheFirstEightBytesBigEndian)
{
    for (char fill : {'\0', '\x01', 'a', '\x80', '\xff'}) {
        for (std::size_t length = 0; length <= 12; ++length) {
            std::string s;
            for (std::size_t i = 0; i < length; ++i) {
                s.push_back(static_cast<char>(fill + static_cast<char>(i * 37)));
            }
            std::uint64_t expected = 0;
            for (std::size_t i = 0; i < 8; ++i) {
                expected = (expected << 8) | (i < length ? static_cast<unsigned char>(s[i]) : 0u);
            }
            EXPECT_EQ(zv::sset::prefixOf(s), expected) << "length " << length;
            Key key = zv::sset::makeKey(s, 5);
            EXPECT_EQ(key.prefix, expected);
            EXPECT_EQ(key.length, length);
            EXPECT_EQ(key.item, 5u);
        }
    }
}

// The shared start of two strings, where they differ before, at and after
// each eight-byte step, and where the limit comes first.
TEST(SortedSetOrder, CommonStartOfTwoStrings)
{
    for (std::size_t length = 0; length <= 20; ++length) {
        std::string a(length, 'a');
        for (std::size_t at = 0; at < length; ++at) {
            std::string b = a;
            b[at] = '\x80';
            EXPECT_EQ(zv::sset::commonStart(a, b, length), at) << length << " " << at;
            EXPECT_EQ(zv::sset::commonStart(b, a, at), at);
            EXPECT_EQ(zv::sset::commonStart(a, b, at / 2), at / 2);
        }
        EXPECT_EQ(zv::sset::commonStart(a, a, length), length);
    }
    zv::sset::CommonStart common;
    EXPECT_FALSE(common.settled());
    for (const char *s : {"/usr/share/doc", "/usr/share/man", "/usr/share/", "/usr/share/x"}) {
        common.see(s);
    }
    EXPECT_EQ(common.length(), 11u);
    EXPECT_FALSE(common.settled());
    common.see("");
    EXPECT_EQ(common.length(), 0u);
    EXPECT_TRUE(common.settled());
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
    // Equal prefixes and different lengths, one of them at most eight
    // bytes: the shorter string is the start of the other.
    std::vector<std::string> padded{"ab", std::string("ab\0", 3), "abcdefgh", "abcdefghij"};
    Tables paddedTables{&padded, &padded};
    zv::sset::Tie paddedTie{CompareStrings, &paddedTables};
    auto paddedKeys = KeysOf(padded);
    EXPECT_LT(zv::sset::compareKeys(paddedKeys[0], paddedKeys[1], paddedTie), 0);
    EXPECT_GT(zv::sset::compareKeys(paddedKeys[1], paddedKeys[0], paddedTie), 0);
    EXPECT_LT(zv::sset::compareKeys(paddedKeys[2], paddedKeys[3], paddedTie), 0);
    EXPECT_EQ(paddedTables.calls, 0);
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
// below and above the radix threshold and the two-byte first digit's
// (whose keys here span all two-byte values: it is taken at 20000 keys and
// not at 5000), against std::sort and std::unique (std::string's
// operator< is the same unsigned byte order).
TEST(SortedSetSort, SortUniqueMatchesStd)
{
    std::mt19937 rng(11);
    for (bool radix : {false, true}) {
        for (std::size_t size : {0u, 1u, 2u, 17u, 31u, 32u, 33u, 63u, 64u, 65u, 1000u, 2047u, 2048u,
                                 5000u, 20000u}) {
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

std::vector<std::string> SortedByKeys(const std::vector<std::string> &strings)
{
    Tables tables{&strings, &strings};
    zv::sset::Tie tie{CompareStrings, &tables};
    auto keys = KeysOf(strings);
    std::vector<Key> scratch(keys.size());
    zv::sset::sortKeys(keys, scratch, tie);
    std::vector<std::string> got;
    for (const Key &k : keys) {
        got.push_back(strings[k.item]);
    }
    return got;
}

// Keys whose prefixes are all equal (long strings with a common start, and
// strings that differ only in trailing NUL bytes) are put in order by the
// full comparison, in every bucket size.
TEST(SortedSetSort, EqualPrefixesGoToTheTie)
{
    std::mt19937 rng(19);
    for (std::size_t size : {10u, 100u, 3000u}) {
        std::vector<std::string> strings;
        std::uniform_int_distribution<int> tail(0, 2000), nuls(0, 3);
        for (std::size_t i = 0; i < size; ++i) {
            strings.push_back(i % 3 == 0 ? std::string("abcdefgh") + std::to_string(tail(rng))
                                         : std::string("abcdefgh").substr(0, 5) +
                                               std::string(static_cast<std::size_t>(nuls(rng)), '\0'));
        }
        auto expected = strings;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(SortedByKeys(strings), expected) << size;
    }
}

// Long lists whose keys differ only in some of their bytes: the first
// distribution starts at the highest byte that differs, two bytes wide where
// their values are few enough, one byte wide otherwise.
TEST(SortedSetSort, FirstDigitWhereTheKeysDiffer)
{
    std::mt19937 rng(29);
    std::uniform_int_distribution<int> byte(0, 255), letter('a', 'z');
    struct Case {
        const char *name;
        std::string (*make)(std::mt19937 &, std::uniform_int_distribution<int> &,
                            std::uniform_int_distribution<int> &);
    } cases[] = {
        {"only the last prefix byte",
         [](std::mt19937 &r, auto &b, auto &) { return std::string("abcdefg") + char(b(r)); }},
        {"last byte and beyond",
         [](std::mt19937 &r, auto &b, auto &l) {
             return std::string("abcdefg") + char(b(r)) + char(l(r));
         }},
        {"two middle bytes of letters",
         [](std::mt19937 &r, auto &, auto &l) {
             return std::string("ab") + char(l(r)) + char(l(r)) + "efgh";
         }},
        {"all bytes",
         [](std::mt19937 &r, auto &b, auto &) {
             std::string s;
             for (int i = 0; i < 9; ++i) {
                 s.push_back(char(b(r)));
             }
             return s;
         }},
        {"one string", [](std::mt19937 &, auto &, auto &) { return std::string("same"); }},
        {"words",
         [](std::mt19937 &r, auto &, auto &l) {
             std::string s(1 + static_cast<std::size_t>(l(r) % 6), 'x');
             for (char &c : s) {
                 c = static_cast<char>(l(r));
             }
             return s;
         }},
    };
    for (const Case &c : cases) {
        for (std::size_t size : {2048u, 40000u}) {
            std::vector<std::string> strings;
            for (std::size_t i = 0; i < size; ++i) {
                strings.push_back(c.make(rng, byte, letter));
            }
            auto expected = strings;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(SortedByKeys(strings), expected) << c.name << ", " << size;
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
