// prefix_match_fuzz.cpp -- zv::match::lookup against a transcription of the
// matching loop of Tcl_GetIndexFromObj over NUL-terminated strings.
//
// Input: pieces separated by the byte 0x01; the first piece is the word,
// the others (at most 32) are the names.
#include "common/prefix_match_core.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

zv::match::Result Model(const std::vector<std::string> &names, const std::string &word)
{
    const char *key = word.c_str();
    int numAbbrev = 0;
    int index = -1;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const char *p1 = key;
        const char *p2 = names[i].c_str();
        for (; *p1 == *p2; ++p1, ++p2) {
            if (*p1 == '\0') {
                return {zv::match::Result::Found, static_cast<int>(i)};
            }
        }
        if (*p1 == '\0') {
            ++numAbbrev;
            index = static_cast<int>(i);
        }
    }
    if (key[0] == '\0' || numAbbrev != 1) {
        // Tcl calls the word ambiguous whenever it abbreviates several names.
        return {numAbbrev > 1 ? zv::match::Result::Ambiguous : zv::match::Result::NotFound, -1};
    }
    return {zv::match::Result::Found, index};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::vector<std::string> pieces(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0x01) {
            if (pieces.size() > 32) {
                break;
            }
            pieces.emplace_back();
        } else {
            pieces.back().push_back(static_cast<char>(data[i]));
        }
    }
    std::string word = pieces.front();
    std::vector<std::string> names(pieces.begin() + 1, pieces.end());
    std::vector<std::string_view> views(names.begin(), names.end());

    auto got = zv::match::lookup(views, word);
    auto want = Model(names, word);
    if (got.kind != want.kind || (got.kind == zv::match::Result::Found && got.index != want.index)) {
        std::abort();
    }
    return 0;
}
