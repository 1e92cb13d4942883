// sorted_set.cpp -- byte-wise string order, keyed sort and de-duplication.
#include "lists/sorted_set.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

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

Key makeKey(std::string_view text, std::uint32_t item) noexcept
{
    std::uint64_t prefix = 0;
    if (text.size() >= 8) {
        std::memcpy(&prefix, text.data(), 8);
    } else if (!text.empty()) {
        std::memcpy(&prefix, text.data(), text.size());
    }
    if constexpr (std::endian::native == std::endian::little) {
        prefix = __builtin_bswap64(prefix);
    }
    return Key{prefix, static_cast<std::uint32_t>(text.size()), item};
}

namespace {

// Equal prefixes and equal lengths of at most eight bytes: the same string.
// (A zero pad byte of a short string may equal a real NUL byte of a longer
// one, so differing lengths always need the strings.)
bool SameByKeys(const Key &a, const Key &b) noexcept
{
    return a.prefix == b.prefix && a.length == b.length && a.length <= 8;
}

}  // namespace

int compareKeys(const Key &a, const Key &b, const Tie &tie) noexcept
{
    if (a.prefix != b.prefix) {
        return a.prefix < b.prefix ? -1 : 1;
    }
    if (SameByKeys(a, b)) {
        return 0;
    }
    return tie.compare(tie.context, a.item, b.item);
}

void sortKeys(std::span<Key> keys, std::span<Key> scratch, const Tie &tie) noexcept
{
    auto less = [&tie](const Key &a, const Key &b) { return compareKeys(a, b, tie) < 0; };
    std::size_t n = keys.size();
    if (n < 64 || scratch.size() < n) {
        std::sort(keys.begin(), keys.end(), less);
        return;
    }

    // Least-significant-digit radix sort on the eight prefix bytes, one
    // stable counting pass per byte position; positions where every key
    // has the same byte (the zero padding of short strings, a common first
    // letter) are skipped.
    std::size_t counts[8][256] = {};
    for (const Key &k : keys) {
        for (int byte = 0; byte < 8; ++byte) {
            ++counts[byte][(k.prefix >> (8 * byte)) & 0xff];
        }
    }
    Key *from = keys.data(), *to = scratch.data();
    for (int byte = 0; byte < 8; ++byte) {
        std::size_t *count = counts[byte];
        if (count[(from[0].prefix >> (8 * byte)) & 0xff] == n) {
            continue;
        }
        std::size_t offset[256];
        std::size_t sum = 0;
        for (int b = 0; b < 256; ++b) {
            offset[b] = sum;
            sum += count[b];
        }
        for (std::size_t i = 0; i < n; ++i) {
            to[offset[(from[i].prefix >> (8 * byte)) & 0xff]++] = from[i];
        }
        std::swap(from, to);
    }
    if (from != keys.data()) {
        std::copy(from, from + n, keys.data());
    }

    // Runs of equal prefixes are put in order by the whole strings, unless
    // the keys already show them equal (a repeated short string).
    for (std::size_t start = 0; start < n;) {
        std::size_t end = start + 1;
        bool allSame = true;
        while (end < n && keys[end].prefix == keys[start].prefix) {
            allSame = allSame && SameByKeys(keys[start], keys[end]);
            ++end;
        }
        if (!allSame) {
            std::sort(keys.begin() + static_cast<std::ptrdiff_t>(start),
                      keys.begin() + static_cast<std::ptrdiff_t>(end), less);
        }
        start = end;
    }
}

std::size_t uniqueSorted(std::span<Key> keys, const Tie &tie) noexcept
{
    if (keys.empty()) {
        return 0;
    }
    std::size_t kept = 1;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (compareKeys(keys[kept - 1], keys[i], tie) != 0) {
            keys[kept++] = keys[i];
        }
    }
    return kept;
}

}  // namespace zv::sset
