// sorted_set.h -- string sets kept as sorted arrays, ordered by unsigned
// byte-wise comparison (a string sorts before every longer string that
// begins with it; "B" before "a", "10" before "9", bytes 0x80 and up after
// ASCII).  Plain C++: the caller hands in the string forms of its elements
// as sort keys and gets back its own positions, in order.
#ifndef ZOVORMEL_SORTED_SET_H
#define ZOVORMEL_SORTED_SET_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zv::sset {

// Negative, 0 or positive as a sorts before, equal to or after b.
int compare(std::string_view a, std::string_view b) noexcept;

// A string's sort key: its first eight bytes as a big-endian number (zero
// padded) and its length; item is the caller's position of the string.
// Keys settle most comparisons by themselves; the rest go to a Tie.
struct Key {
    std::uint64_t prefix;
    std::uint32_t length;
    std::uint32_t item;
};

Key makeKey(std::string_view text, std::uint32_t item) noexcept;

// The full comparison of the strings behind two keys whose prefixes are
// equal: compare(context, a.item, b.item) orders like compare() above.
struct Tie {
    int (*compare)(const void *context, std::uint32_t first, std::uint32_t second);
    const void *context;
};

// The order of compare(), on keys.
int compareKeys(const Key &a, const Key &b, const Tie &tie) noexcept;

// Sorts ascending; equal strings end up next to each other in an
// unspecified order.  With scratch room for as many keys the prefixes are
// radix-sorted (linear time); without it the keys are sorted by comparison.
void sortKeys(std::span<Key> keys, std::span<Key> scratch, const Tie &tie) noexcept;

// Moves the first key of each run of equal strings to the front, in order,
// and returns how many there are.  The keys must be sorted.
std::size_t uniqueSorted(std::span<Key> keys, const Tie &tie) noexcept;

enum class Merge { Intersect, Difference };

// One linear walk over r (sorted, no repeats) and l (sorted, repeats
// allowed), writing to out the members of r that occur in l (Intersect) or
// occur nowhere in l (Difference), in r's order.  out needs room for
// r.size() entries and may not overlap r.  cmp(x, y) orders like compare().
// Returns the number written.
template <class T, class Cmp>
std::size_t mergeWalk(std::span<const T> r, std::span<const T> l, Merge mode, Cmp cmp, T *out)
{
    std::size_t a = 0, b = 0, n = 0;
    while (a < r.size() && b < l.size()) {
        int c = cmp(r[a], l[b]);
        if (c == 0) {
            if (mode == Merge::Intersect) {
                out[n++] = r[a];
            }
            ++a;
            ++b;
        } else if (c < 0) {
            if (mode == Merge::Difference) {
                out[n++] = r[a];
            }
            ++a;
        } else {
            ++b;
        }
    }
    if (mode == Merge::Difference) {
        while (a < r.size()) {
            out[n++] = r[a++];
        }
    }
    return n;
}

}  // namespace zv::sset

#endif
