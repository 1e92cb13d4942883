// sorted_set_fuzz.cpp -- zv::sset::sortKeys and uniqueSorted against
// std::sort and std::unique over std::string_view's own byte order, with
// and without scratch room; also compare() against the model.
//
// Input: the first byte chooses whether scratch room is given; the rest is
// split into strings at each byte 0xFF, so that NUL bytes inside strings
// (which Tcl keeps as C0 80, but the core must order exactly anyway) are
// fuzzed too.
#include "lists/sorted_set_core.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

int Model(std::string_view a, std::string_view b)
{
    // Unsigned bytes, a string before every longer one that begins with it:
    // char_traits<char>::compare compares as unsigned char.
    int c = a.compare(b);
    return (c > 0) - (c < 0);
}

int CompareItems(const void *context, std::uint32_t first, std::uint32_t second)
{
    auto *strings = static_cast<const std::vector<std::string_view> *>(context);
    return zv::sset::compare((*strings)[first], (*strings)[second]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1) {
        return 0;
    }
    bool withScratch = data[0] & 1;
    std::string_view text(reinterpret_cast<const char *>(data + 1), size - 1);
    std::vector<std::string_view> strings;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || static_cast<unsigned char>(text[i]) == 0xFF) {
            strings.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    for (std::size_t i = 1; i < strings.size(); ++i) {
        int got = zv::sset::compare(strings[i - 1], strings[i]);
        if ((got > 0) - (got < 0) != Model(strings[i - 1], strings[i])) {
            std::abort();
        }
    }

    std::vector<zv::sset::Key> keys, scratch(withScratch ? strings.size() : 0);
    for (std::size_t i = 0; i < strings.size(); ++i) {
        keys.push_back(zv::sset::makeKey(strings[i], static_cast<std::uint32_t>(i)));
    }
    zv::sset::Tie tie{CompareItems, &strings};
    zv::sset::sortKeys(keys, scratch, tie);

    std::vector<std::string_view> want = strings;
    std::sort(want.begin(), want.end());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (strings[keys[i].item] != want[i]) {
            std::abort();
        }
    }
    std::size_t unique = zv::sset::uniqueSorted(keys, tie);
    want.erase(std::unique(want.begin(), want.end()), want.end());
    if (unique != want.size()) {
        std::abort();
    }
    for (std::size_t i = 0; i < unique; ++i) {
        if (strings[keys[i].item] != want[i]) {
            std::abort();
        }
    }
    return 0;
}
