// Unit tests of the byte-order string sets: the order itself, sort keys and
// the keyed comparison against it, the sorts, de-duplication and the hash
// table of members.
#include "lists/sorted_set_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using zv::sset::compare;
using zv::sset::Key;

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

// The members of r (its distinct strings) in a table, and the strings of
// l looked up there; lookups against std::set membership.
struct Lookups {
    std::vector<std::uint32_t> found;  // the r position found for each l string
};

Lookups LookUp(const std::vector<std::string> &r, const std::vector<std::string> &l, std::size_t slotCount)
{
    Tables rl{&r, &l};
    zv::sset::Tie tie{CompareStrings, &rl};
    std::vector<Key> keys;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < r.size(); ++i) {
        if (seen.insert(r[i]).second) {
            keys.push_back(zv::sset::makeKey(r[i], static_cast<std::uint32_t>(i)));
        }
    }
    std::vector<std::uint32_t> slots(slotCount);
    zv::sset::MemberTable table(slots, keys.data());
    for (std::size_t m = 0; m < keys.size(); ++m) {
        table.put(static_cast<std::uint32_t>(m), zv::sset::hashOf(r[keys[m].item], keys[m]));
    }
    Lookups out;
    for (std::size_t i = 0; i < l.size(); ++i) {
        Key key = zv::sset::makeKey(l[i], static_cast<std::uint32_t>(i));
        std::uint32_t found = table.find(key, zv::sset::hashOf(l[i], key), tie);
        out.found.push_back(found == zv::sset::MemberTable::kAbsent ? found : keys.at(found).item);
    }
    return out;
}

void ExpectLookups(const std::vector<std::string> &r, const std::vector<std::string> &l,
                   std::size_t slotCount)
{
    auto got = LookUp(r, l, slotCount);
    for (std::size_t i = 0; i < l.size(); ++i) {
        auto first = std::find(r.begin(), r.end(), l[i]);
        if (first == r.end()) {
            EXPECT_EQ(got.found[i], zv::sset::MemberTable::kAbsent) << i;
        } else {
            EXPECT_EQ(got.found[i], static_cast<std::uint32_t>(first - r.begin())) << i;
        }
    }
}

TEST(SortedSetTable, FindsExactlyTheMembers)
{
    std::mt19937 rng(23);
    for (int round = 0; round < 50; ++round) {
        auto r = RandomStrings(rng, 80), l = RandomStrings(rng, 80);
        l.insert(l.end(), r.begin(), r.begin() + 20);
        std::set<std::string> distinct(r.begin(), r.end());
        ExpectLookups(r, l, zv::sset::MemberTable::slotsFor(distinct.size()));
    }
    // Empty strings and strings that differ from a member only by a
    // trailing NUL or its length.
    using namespace std::string_literals;
    ExpectLookups({"", "a", "a\0"s, "abcdefgh"}, {"", "a\0"s, "a\0\0"s, "abcdefgh\0"s, "abcdefg", "a"}, 8);
}

// Strings of more than eight bytes with the same key (first eight bytes
// and length) are told apart by the tie, and their hashes differ: the table
// does not degrade into one chain.
TEST(SortedSetTable, LongStringsWithEqualKeys)
{
    std::vector<std::string> r, l;
    for (int i = 0; i < 500; ++i) {
        r.push_back("/usr/share/" + std::to_string(10000 + i));
        l.push_back("/usr/share/" + std::to_string(10000 + 2 * i));
    }
    ExpectLookups(r, l, 1024);

    std::set<std::uint32_t> hashes;
    for (const auto &text : r) {
        hashes.insert(zv::sset::hashOf(text, zv::sset::makeKey(text, 0)) & 1023);
    }
    EXPECT_GT(hashes.size(), 250u);
}

// A string of 4 GiB and more keeps a length above eight in its key (a
// 32-bit length would wrap: 2^32 + 8 bytes would look like the 8-byte
// string with the same first bytes, the same string by its key alone).
TEST(SortedSetOrder, LengthsFrom4GiBStayLong)
{
    if constexpr (sizeof(std::size_t) > 4) {
        // makeKey reads the first eight bytes only.
        static const char bytes[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
        const std::string_view huge(bytes, (std::size_t{1} << 32) + 8);
        const auto key = zv::sset::makeKey(huge, 0);
        const auto eight = zv::sset::makeKey("abcdefgh", 1);
        EXPECT_EQ(key.length, zv::sset::kLongLength);
        EXPECT_FALSE(zv::sset::sameByKeys(key, eight));
        auto never = [](const void *, std::uint32_t, std::uint32_t) -> int {
            ADD_FAILURE() << "the keys decide alone";
            return 0;
        };
        zv::sset::Tie tie{never, nullptr};
        EXPECT_GT(zv::sset::compareKeys(key, eight, tie), 0);
        EXPECT_LT(zv::sset::compareKeys(eight, key, tie), 0);
    }
}

// At its fullest (members in half the slots), a string that is not there
// still ends its probe at an empty slot.
TEST(SortedSetTable, HalfFull)
{
    std::vector<std::string> r;
    for (int i = 0; i < 8; ++i) {
        r.push_back(std::string(1, static_cast<char>('a' + i)));
    }
    ExpectLookups(r, {"a", "h", "z", "", "hh"}, 16);
}

// The members that linter and lminus keep, list by list: the members each
// list holds are given by number, repeats and all.
std::vector<std::uint32_t> Kept(std::size_t members, bool intersect,
                                const std::vector<std::vector<std::uint32_t>> &lists,
                                std::vector<std::size_t> *leftAfter = nullptr)
{
    std::vector<std::uint32_t> room(members, 7);  // the marks start from any value
    zv::sset::MemberMarks marks(room, intersect);
    for (const auto &list : lists) {
        auto marking = marks.startList();
        for (std::uint32_t m : list) {
            marking.see(m);
        }
        marks.endList(marking);
        if (leftAfter != nullptr) {
            leftAfter->push_back(marks.left());
        }
    }
    std::vector<std::uint32_t> items(members);
    for (std::uint32_t m = 0; m < members; ++m) {
        items[m] = m;
        EXPECT_EQ(marks.kept(m), std::find_if(lists.begin(), lists.end(), [&](const auto &list) {
                                     return (std::find(list.begin(), list.end(), m) != list.end()) != intersect;
                                 }) == lists.end())
            << "member " << m;
    }
    items.resize(marks.keepLeft(std::span<std::uint32_t>(items)));
    return items;
}

TEST(SortedSetMarks, KeepTheMembersOfEveryListOrOfNone)
{
    using Lists = std::vector<std::vector<std::uint32_t>>;
    struct Case {
        const char *what;
        std::size_t members;
        bool intersect;
        Lists lists;
        std::vector<std::uint32_t> kept;
        std::vector<std::size_t> left;
    } cases[] = {
        {"inter, no list", 3, true, {}, {0, 1, 2}, {}},
        {"minus, no list", 3, false, {}, {0, 1, 2}, {}},
        {"inter, one list", 4, true, {{2, 0}}, {0, 2}, {2}},
        {"minus, one list", 4, false, {{2, 0}}, {1, 3}, {2}},
        {"inter, repeats count once", 3, true, {{1, 1, 1}, {1, 2}}, {1}, {1, 1}},
        {"minus, repeats count once", 3, false, {{1, 1, 1}, {1, 2}}, {0}, {2, 1}},
        // A member missing from one list is not brought back by the next,
        // however often that one holds it.
        {"inter, a gap is final", 3, true, {{0, 1}, {1}, {0, 0, 1}}, {1}, {2, 1, 1}},
        {"inter, empty list", 3, true, {{0, 1, 2}, {}, {0}}, {}, {3, 0, 0}},
        {"minus, every member held", 2, false, {{1}, {0}, {0, 1}}, {}, {1, 0, 0}},
        {"no members", 0, true, {{}, {}}, {}, {0, 0}},
    };
    for (const auto &c : cases) {
        std::vector<std::size_t> left;
        EXPECT_EQ(Kept(c.members, c.intersect, c.lists, &left), c.kept) << c.what;
        EXPECT_EQ(left, c.left) << c.what;
    }
}

TEST(SortedSetMarks, AgreeWithSetsOnRandomLists)
{
    std::mt19937 random(2207);
    for (int round = 0; round < 300; ++round) {
        std::size_t members = random() % 12;
        bool intersect = random() % 2;
        std::vector<std::vector<std::uint32_t>> lists(random() % 5);
        std::set<std::uint32_t> model;
        for (std::uint32_t m = 0; m < members; ++m) {
            model.insert(m);
        }
        for (auto &list : lists) {
            std::set<std::uint32_t> held;
            for (std::size_t k = random() % 10; members != 0 && k != 0; --k) {
                list.push_back(static_cast<std::uint32_t>(random() % members));
                held.insert(list.back());
            }
            std::set<std::uint32_t> next;
            for (std::uint32_t m : model) {
                if (held.contains(m) == intersect) {
                    next.insert(m);
                }
            }
            model = next;
        }
        EXPECT_EQ(Kept(members, intersect, lists), std::vector<std::uint32_t>(model.begin(), model.end()));
    }
}

}  // namespace
