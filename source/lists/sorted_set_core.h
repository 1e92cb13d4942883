// sorted_set_core.h -- string sets kept as sorted arrays, ordered by unsigned
// byte-wise comparison (a string sorts before every longer string that
// begins with it; "B" before "a", "10" before "9", bytes 0x80 and up after
// ASCII).  Plain C++: the caller hands in the string forms of its elements
// as sort keys and gets back its own positions, in order.
#ifndef ZOVORMEL_SORTED_SET_H
#define ZOVORMEL_SORTED_SET_H

#include "binary/common/byteorder_core.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace zv::sset {

// Negative, 0 or positive as a sorts before, equal to or after b.
int compare(std::string_view a, std::string_view b) noexcept;

// The number of leading bytes in which a and b agree, up to limit (which is
// at most the length of either).
std::size_t commonStart(std::string_view a, std::string_view b, std::size_t limit) noexcept;

// Strings that all begin with the same bytes are sorted by keys made from
// the rest of them (makeKey(text.substr(common))): the order is the same,
// and the keys then hold the bytes where the strings differ.  A list's
// shared start is found as the strings go by, and mostly ends at once (at
// the first two strings that differ in their first byte).
class CommonStart {
  public:
    void see(std::string_view text) noexcept
    {
        if (!seen_) {
            first_ = text;
            common_ = text.size();
            seen_ = true;
        } else {
            common_ = commonStart(first_, text, std::min(common_, text.size()));
        }
    }
    // True once nothing more can come of it: no shared bytes.
    bool settled() const noexcept { return seen_ && common_ == 0; }
    std::size_t length() const noexcept { return common_; }

  private:
    std::string_view first_;
    std::size_t common_ = 0;
    bool seen_ = false;
};

// A string's sort key: its first eight bytes as a big-endian number (zero
// padded) and its length; item is the caller's position of the string.
// Keys settle most comparisons by themselves; the rest go to a Tie.
struct Key {
    std::uint64_t prefix;
    std::uint32_t length;
    std::uint32_t item;
};

// The first eight bytes of text as a big-endian number, zero padded.  Reads
// only the bytes of text: a string of four to seven bytes is put together
// from two overlapping four-byte loads, a shorter one from single bytes, and
// which of the two is taken is chosen without a branch (string lengths in a
// list vary at random).
inline std::uint64_t prefixOf(std::string_view text) noexcept
{
    static constexpr unsigned char kZeros[4] = {};
    auto *p = reinterpret_cast<const unsigned char *>(text.data());
    std::size_t n = text.size();
    if (n >= 8) {
        return byteorder::LoadBigEndian64(p);
    }
    if (n == 0) {
        return 0;
    }
    bool four = n >= 4;
    const unsigned char *head = four ? p : kZeros, *tail = four ? p + n - 4 : kZeros;
    std::uint64_t fromWords = (std::uint64_t{byteorder::LoadBigEndian32(head)} << 32) |
                              (std::uint64_t{byteorder::LoadBigEndian32(tail)} << (8 * (8 - n)));
    std::uint64_t fromBytes = (std::uint64_t{p[0]} << 56) |
                              (std::uint64_t{p[n / 2]} << (56 - 8 * (n / 2))) |
                              (std::uint64_t{p[n - 1]} << (64 - 8 * n));
    return four ? fromWords : fromBytes;
}

// Lengths from this one on are all held as this one: every key of them goes
// to the Tie, which compares the whole strings (only lengths up to eight
// settle a comparison or an equality by themselves), and the values above
// it stay free for the marks of callers and tables.
inline constexpr std::uint32_t kLongLength = 0xfffffff0u;

// The sort key of text, for the caller's item.  Strings of 4 GiB and more
// keep their order and identity: their length is held at kLongLength.
inline Key makeKey(std::string_view text, std::uint32_t item) noexcept
{
    auto length = static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), kLongLength));
    return Key{prefixOf(text), length, item};
}

// The full comparison of the strings behind two keys whose prefixes are
// equal: compare(context, a.item, b.item) orders like compare() above.
struct Tie {
    int (*compare)(const void *context, std::uint32_t first, std::uint32_t second);
    const void *context;
};

// Equal prefixes and equal lengths of at most eight bytes: the same string.
// (A zero pad byte of a short string may equal a real NUL byte of a longer
// one, so differing lengths need a closer look.)
inline bool sameByKeys(const Key &a, const Key &b) noexcept
{
    return a.prefix == b.prefix && a.length == b.length && a.length <= 8;
}

// The order of compare(), on keys.  With equal prefixes a string of at most
// eight bytes is the start of the other string (the rest of which is NUL
// bytes up to the eighth), so the shorter one sorts first; only two strings
// longer than eight bytes need the tie.  Written so that the keys alone
// decide without a branch.
inline int compareKeys(const Key &a, const Key &b, const Tie &tie) noexcept
{
    int byPrefix = (a.prefix > b.prefix) - (a.prefix < b.prefix);
    std::uint32_t la = a.length < 9 ? a.length : 9, lb = b.length < 9 ? b.length : 9;
    int byLength = (la > lb) - (la < lb);
    if ((byPrefix | byLength) == 0 && la == 9) [[unlikely]] {
        return tie.compare(tie.context, a.item, b.item);
    }
    return byPrefix != 0 ? byPrefix : byLength;
}

// Sorts ascending; equal strings end up next to each other in an
// unspecified order.  With scratch room for as many keys the prefixes are
// radix-sorted, most significant byte first (two bytes at once on long
// lists whose keys suit it), with each bucket of few keys sorted by
// insertion and keys whose prefixes are all equal by comparison (unless
// their keys show them all one string); without scratch room the keys are
// sorted by comparison.  Either way at most n log n comparisons, times a
// constant.
void sortKeys(std::span<Key> keys, std::span<Key> scratch, const Tie &tie) noexcept;

// Moves the first key of each run of equal strings to the front, in order,
// and returns how many there are.  The keys must be sorted.
std::size_t uniqueSorted(std::span<Key> keys, const Tie &tie) noexcept;

// Whether the strings behind two keys are the same string.
inline bool sameString(const Key &a, const Key &b, const Tie &tie) noexcept
{
    if (a.prefix != b.prefix || a.length != b.length) {
        return false;
    }
    return a.length <= 8 || tie.compare(tie.context, a.item, b.item) == 0;
}

// A hash of the string text, whose key (makeKey(text, ...)) is key: of the
// key and of the bytes after its first eight.  A key of at most eight bytes
// is the whole string: text is not read then, and may be left empty.
inline std::uint64_t hashMix(std::uint64_t x) noexcept
{
    x ^= x >> 32;
    x *= 0xd6e8feb86659fd93u;
    x ^= x >> 32;
    x *= 0xd6e8feb86659fd93u;
    x ^= x >> 32;
    return x;
}
// hashOf for text of more than eight bytes, from h, the hash of its key.
std::uint32_t hashOfLong(std::string_view text, std::uint64_t h) noexcept;
inline std::uint32_t hashOf(std::string_view text, const Key &key) noexcept
{
    std::uint64_t h = key.prefix ^ (std::uint64_t{key.length} * 0x9e3779b97f4a7c15u);
    if (text.size() > 8) [[unlikely]] {
        return hashOfLong(text, h);
    }
    return static_cast<std::uint32_t>(hashMix(h));
}

// Distinct strings in a hash table (open addressing, linear probing) of
// their numbers, so that each string of another list is looked up among
// them in constant time, mostly from its key alone.  The strings' keys are
// the caller's, by number (keys[number]); each slot holds a number only,
// four bytes where a key takes sixteen.  The slots come from the caller,
// slotsFor(n) of them for at most n strings put in (findOrPut puts in only
// strings not yet there).  The tie of find() and findOrPut() compares the
// string of the item of a key put in with that of the item looked up.
class MemberTable {
  public:
    static constexpr std::uint32_t kAbsent = 0xffffffffu;

    MemberTable(std::span<std::uint32_t> slots, const Key *keys) noexcept;

    // The slots a table of up to count strings takes: a power of two, at
    // least twice count, so that every probe sequence is short.
    static constexpr std::size_t slotsFor(std::size_t count) noexcept
    {
        std::size_t slots = 1;
        while (slots < 2 * count) {
            slots *= 2;
        }
        return slots;
    }

    // Puts in string number, whose hash is hash; it must differ from every
    // string put in before.
    void put(std::uint32_t number, std::uint32_t hash) noexcept
    {
        std::size_t at = hash & mask_;
        while (slots_[at] != kAbsent) {
            at = (at + 1) & mask_;
        }
        slots_[at] = number;
    }
    // The number of the string behind key when the same string was put in
    // before; otherwise puts it in as number and returns kAbsent (the
    // caller then stores key as keys[number], before the next call).
    std::uint32_t findOrPut(const Key &key, std::uint32_t number, std::uint32_t hash, const Tie &tie) noexcept
    {
        for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
            std::uint32_t slot = slots_[at];
            if (slot == kAbsent) {
                slots_[at] = number;
                return kAbsent;
            }
            if (sameString(keys_[slot], key, tie)) {
                return slot;
            }
        }
    }
    // The number of the string behind key, or kAbsent.
    std::uint32_t find(const Key &key, std::uint32_t hash, const Tie &tie) const noexcept
    {
        for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
            std::uint32_t slot = slots_[at];
            if (slot == kAbsent) {
                return kAbsent;
            }
            if (sameString(keys_[slot], key, tie)) {
                return slot;
            }
        }
    }
    // Where a string of this hash is looked for first, and the key found
    // there (or null): to fetch them ahead, the slot before its key.
    const std::uint32_t *slotFor(std::uint32_t hash) const noexcept { return &slots_[hash & mask_]; }
    const Key *firstKeyFor(std::uint32_t hash) const noexcept
    {
        std::uint32_t slot = slots_[hash & mask_];
        return slot == kAbsent ? nullptr : &keys_[slot];
    }

  private:
    std::span<std::uint32_t> slots_;
    const Key *keys_;
    std::size_t mask_;
};

// The marks that linter and lminus put on the members of a set (the
// distinct strings of their first list, numbered from 0) as each further
// list is read in turn, and the members that the marks keep.  linter keeps
// a member that every list read so far holds: its mark counts the lists in
// a row, from the first, that held it.  lminus keeps a member that none of
// them holds: its mark is set by the first list that does.  A list may hold
// a member any number of times.  Each list is read as
//     auto list = marks.startList();  list.see(member) ...;  marks.endList(list);
class MemberMarks {
  public:
    // One mark per member, in room of the caller's; all members are kept
    // before the first list.
    MemberMarks(std::span<std::uint32_t> marks, bool intersect) noexcept
        : marks_(marks), left_(marks.size()), intersect_(intersect)
    {
        std::fill(marks_.begin(), marks_.end(), 0u);
    }

    // The marking by one list, taken when the list is started and handed
    // back when it is done (a value of plain fields, which a compiler keeps
    // in registers while the list is read).
    struct ListMarking {
        std::uint32_t *marks;
        std::uint32_t counted;  // the mark of a member that counts when seen
        std::uint32_t next;     // its mark after that
        std::size_t found = 0;  // members that counted

        // The list holds member.  Without a branch: whether a member counts
        // (its first time in this list, or not) follows no pattern.
        void see(std::uint32_t member) noexcept
        {
            std::uint32_t mark = marks[member];
            std::uint32_t counts = mark == counted;
            marks[member] = mark ^ ((mark ^ next) & (0u - counts));
            found += counts;
        }
    };
    ListMarking startList() const noexcept
    {
        const auto lists = static_cast<std::uint32_t>(lists_);
        return ListMarking{marks_.data(), intersect_ ? lists : 0u, lists + 1};
    }
    void endList(const ListMarking &list) noexcept
    {
        left_ = intersect_ ? list.found : left_ - list.found;
        ++lists_;
    }
    // The members kept after the lists read so far: once none is, no list
    // can bring one back.
    std::size_t left() const noexcept { return left_; }
    std::size_t members() const noexcept { return marks_.size(); }
    bool kept(std::uint32_t member) const noexcept
    {
        return marks_[member] == (intersect_ ? static_cast<std::uint32_t>(lists_) : 0u);
    }
    // Moves the entries of the kept members (items[m] is member m's) to the
    // front of items, in member order, and returns their number.
    template <class T>
    std::size_t keepLeft(std::span<T> items) const noexcept
    {
        std::size_t kept = 0;
        if (left_ == 0) {
            return 0;
        }
        const std::uint32_t keep = intersect_ ? static_cast<std::uint32_t>(lists_) : 0u;
        for (std::size_t m = 0; m < marks_.size(); ++m) {
            items[kept] = items[m];
            kept += marks_[m] == keep;
        }
        return kept;
    }

  private:
    std::span<std::uint32_t> marks_;
    std::size_t left_;
    std::size_t lists_ = 0;  // lists read (fewer than 2^32: Tcl's word counts)
    bool intersect_;
};

}  // namespace zv::sset

#endif
