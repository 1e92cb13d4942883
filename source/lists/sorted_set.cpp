// sorted_set.cpp -- byte-wise string order, keyed sort and de-duplication.
#include "lists/sorted_set.h"

#include <algorithm>
#include <cstring>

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
    unsigned char head[8] = {};
    if (!text.empty()) {
        std::memcpy(head, text.data(), std::min<std::size_t>(text.size(), 8));
    }
    std::uint64_t prefix = 0;
    for (unsigned char byte : head) {
        prefix = prefix << 8 | byte;
    }
    return Key{prefix, text.data(), static_cast<std::uint32_t>(text.size()), item};
}

int compareKeys(const Key &a, const Key &b) noexcept
{
    if (a.prefix != b.prefix) {
        return a.prefix < b.prefix ? -1 : 1;
    }
    // The first min(8, shorter length) bytes are equal (a zero pad byte of
    // a short string may equal a real NUL byte of a longer one; the lengths
    // settle that case below).
    std::uint32_t common = std::min(a.length, b.length);
    if (common > 8) {
        int c = std::memcmp(a.bytes + 8, b.bytes + 8, common - 8);
        if (c != 0) {
            return c;
        }
    }
    return a.length < b.length ? -1 : a.length > b.length ? 1 : 0;
}

void sortKeys(std::span<Key> keys) noexcept
{
    std::sort(keys.begin(), keys.end(),
              [](const Key &a, const Key &b) { return compareKeys(a, b) < 0; });
}

std::size_t uniqueSorted(std::span<Key> keys) noexcept
{
    if (keys.empty()) {
        return 0;
    }
    std::size_t kept = 1;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (compareKeys(keys[kept - 1], keys[i]) != 0) {
            keys[kept++] = keys[i];
        }
    }
    return kept;
}

}  // namespace zv::sset
