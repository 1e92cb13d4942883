// sorted_set_core.cpp -- byte-wise string order, keyed sort and de-duplication.
#include "lists/sorted_set_core.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <new>

namespace zv::sset {

int compare(std::string_view a, std::string_view b) noexcept
{
    std::size_t common = std::min(a.size(), b.size());
    if (common != 0) {
        int c = std::memcmp(a.data(), b.data(), common);
        if (c != 0) {
            return c;
        }
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

std::size_t commonStart(std::string_view a, std::string_view b, std::size_t limit) noexcept
{
    std::size_t i = 0;
    for (; i + 8 <= limit; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (x != y) {
            std::uint64_t differ = x ^ y;
            int bit = std::endian::native == std::endian::little ? std::countr_zero(differ)
                                                                   : std::countl_zero(differ);
            return i + static_cast<std::size_t>(bit / 8);
        }
    }
    while (i < limit && a[i] == b[i]) {
        ++i;
    }
    return i;
}

namespace {

// Below this many keys a bucket is sorted by insertion.
constexpr std::size_t kRadixMin = 32;

// compareKeys(a, b, tie) < 0, with the prefixes compared first.
bool KeyLess(const Key &a, const Key &b, const Tie &tie) noexcept
{
    if (a.prefix != b.prefix) {
        return a.prefix < b.prefix;
    }
    return compareKeys(a, b, tie) < 0;
}

void SortByComparison(Key *keys, std::size_t n, const Tie &tie) noexcept
{
    std::sort(keys, keys + n, [&tie](const Key &a, const Key &b) { return KeyLess(a, b, tie); });
}

// Insertion sort, for the few keys of a bucket (fewer than kRadixMin, so at
// most a fixed multiple of n comparisons).
void SortFew(Key *keys, std::size_t n, const Tie &tie) noexcept
{
    for (std::size_t i = 1; i < n; ++i) {
        Key key = keys[i];
        std::size_t j = i;
        for (; j > 0 && KeyLess(key, keys[j - 1], tie); --j) {
            keys[j] = keys[j - 1];
        }
        keys[j] = key;
    }
}

// Sorts the n keys at from, which agree on every prefix byte above byte
// (numbered from the least significant, 0, to the most, 7), into place at
// home: from itself, or the range of the same size at other.  The other
// range is scratch room otherwise.  Most significant digit first: a counting
// pass and a stable distribution by the byte into other, then each bucket by
// the next byte, back and forth between the two ranges, so that every level
// moves each key once.  A byte that all keys share moves nothing.  A bucket
// of few keys is sorted by insertion; keys whose eight prefix bytes are all
// equal are sorted by comparison (introsort: n log n), unless the keys show
// them all one string.
void RadixFrom(Key *from, Key *other, std::size_t n, int byte, bool fromIsHome,
               const Tie &tie) noexcept
{
    for (;;) {
        if (n < kRadixMin || byte < 0) {
            if (n < kRadixMin) {
                SortFew(from, n, tie);
            } else if (!std::all_of(from + 1, from + n,
                                    [from](const Key &k) { return sameByKeys(from[0], k); })) {
                SortByComparison(from, n, tie);
            }
            if (!fromIsHome) {
                std::copy(from, from + n, other);
            }
            return;
        }
        int shift = 8 * byte;
        std::uint32_t count[256] = {};
        unsigned low = 255, high = 0;
        for (std::size_t i = 0; i < n; ++i) {
            unsigned digit = (from[i].prefix >> shift) & 0xff;
            ++count[digit];
            low = std::min(low, digit);
            high = std::max(high, digit);
        }
        if (low == high) {
            --byte;
            continue;
        }
        // Only the digits that occur, low to high, get offsets and buckets.
        std::uint32_t offset[256];
        std::uint32_t sum = 0;
        for (unsigned b = low; b <= high; ++b) {
            offset[b] = sum;
            sum += count[b];
        }
        for (std::size_t i = 0; i < n; ++i) {
            other[offset[(from[i].prefix >> shift) & 0xff]++] = from[i];
        }
        // The keys are at other now: home is the range they left, or other
        // itself.
        std::size_t start = 0;
        for (unsigned b = low; b <= high; ++b) {
            std::uint32_t c = count[b];
            if (c == 1) {
                if (fromIsHome) {
                    from[start] = other[start];
                }
            } else if (c > 1) {
                RadixFrom(other + start, from + start, c, byte - 1, !fromIsHome, tie);
            }
            start += c;
        }
        return;
    }
}

// From this many keys on, the first digit is two bytes wide where the keys'
// values of those two bytes span no more than a few times as many values as
// there are keys (so that the counts cost no more than the keys).
constexpr std::size_t kWideMin = 2048;

// The first distribution of a long sort, by the two highest bytes in which
// the keys differ (one pass where single bytes would take two; words of
// letters, for one, use only a few hundred of the values of two bytes),
// into other; then each bucket as RadixFrom sorts it, back into keys.
// False, having done nothing, when the keys do not suit it.
bool WideFirst(Key *keys, Key *other, std::size_t n, const Tie &tie) noexcept
{
    std::uint64_t low = keys[0].prefix, high = low;
    for (std::size_t i = 1; i < n; ++i) {
        low = std::min(low, keys[i].prefix);
        high = std::max(high, keys[i].prefix);
    }
    if (low == high) {
        return false;
    }
    int top = 7 - std::countl_zero(low ^ high) / 8;  // the highest byte that differs
    if (top < 1) {
        return false;
    }
    int shift = 8 * (top - 1);
    std::uint32_t first = (low >> shift) & 0xffff, last = (high >> shift) & 0xffff;
    std::size_t range = last - first + 1;
    if (range > 4 * n) {
        return false;
    }
    std::unique_ptr<std::uint32_t[]> count(new (std::nothrow) std::uint32_t[range]());
    if (!count) {
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        ++count[((keys[i].prefix >> shift) & 0xffff) - first];
    }
    std::uint32_t sum = 0;
    for (std::size_t d = 0; d < range; ++d) {
        std::uint32_t c = count[d];
        count[d] = sum;
        sum += c;
    }
    for (std::size_t i = 0; i < n; ++i) {
        other[count[((keys[i].prefix >> shift) & 0xffff) - first]++] = keys[i];
    }
    // count[d] is now where bucket d ends.
    std::size_t start = 0;
    for (std::size_t d = 0; d < range; ++d) {
        std::size_t end = count[d], c = end - start;
        if (c == 1) {
            keys[start] = other[start];
        } else if (c > 1) {
            RadixFrom(other + start, keys + start, c, top - 2, false, tie);
        }
        start = end;
    }
    return true;
}

}  // namespace

void sortKeys(std::span<Key> keys, std::span<Key> scratch, const Tie &tie) noexcept
{
    std::size_t n = keys.size();
    if (n < kRadixMin || scratch.size() < n || n > 0xffffffffu) {
        SortByComparison(keys.data(), n, tie);
        return;
    }
    if (n >= kWideMin && WideFirst(keys.data(), scratch.data(), n, tie)) {
        return;
    }
    RadixFrom(keys.data(), scratch.data(), n, 7, true, tie);
}

std::uint32_t hashOfLong(std::string_view text, std::uint64_t h) noexcept
{
    std::size_t i = 8;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        h = hashMix(h) ^ word;
    }
    if (i < text.size()) {
        // The last (up to eight) bytes, read as one word that ends with the
        // text: the bytes before them hash again, which is harmless.
        std::uint64_t word;
        std::memcpy(&word, text.data() + text.size() - 8, 8);
        h = hashMix(h) ^ word;
    }
    return static_cast<std::uint32_t>(hashMix(h));
}

MemberTable::MemberTable(std::span<std::uint32_t> slots, const Key *keys) noexcept
    : slots_(slots), keys_(keys), mask_(slots.size() - 1)
{
    std::fill(slots.begin(), slots.end(), kAbsent);
}

std::size_t uniqueSorted(std::span<Key> keys, const Tie &tie) noexcept
{
    if (keys.empty()) {
        return 0;
    }
    // Each key is written to the next free place and kept there when it
    // differs from the one before it (equal strings are next to each other);
    // the keys decide that without a branch unless the tie is needed.
    std::size_t kept = 1;
    Key before = keys[0];
    for (std::size_t i = 1; i < keys.size(); ++i) {
        Key key = keys[i];
        bool samePrefix = key.prefix == before.prefix;
        bool same = samePrefix & (key.length == before.length) & (key.length <= 8);
        if (samePrefix & !same & (key.length > 8) & (before.length > 8)) [[unlikely]] {
            same = tie.compare(tie.context, before.item, key.item) == 0;
        }
        keys[kept] = key;
        kept += !same;
        before = key;
    }
    return kept;
}

}  // namespace zv::sset
