// set_lookup_fuzz.cpp -- the member table of the sorted set commands
// against std::map, their sort and de-duplication against std::set, and
// the [concat] trimming of a text against a transcription of
// Tcl_ConcatObj's.
//
// Input: pieces separated by the byte 0x01.  The first byte chooses how
// many of them (from the second piece on) are the members' list; the rest
// are looked up.  Every piece is also trimmed.
#include "lists/concat_text_core.h"
#include "lists/sorted_set_core.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using zv::sset::Key;

struct Lists {
    const std::vector<std::string> *first;
    const std::vector<std::string> *second;
};

int Compare(const void *context, std::uint32_t a, std::uint32_t b)
{
    auto *lists = static_cast<const Lists *>(context);
    return zv::sset::compare((*lists->first)[a], (*lists->second)[b]);
}

// Tcl_ConcatObj's trimming of one text (Tcl 8.6).
std::string_view ModelTrim(std::string_view text)
{
    auto space = [](char c) { return c == ' ' || c == '\f' || c == '\v' || c == '\r' || c == '\t' || c == '\n'; };
    std::size_t left = 0;
    while (left < text.size() && space(text[left])) {
        ++left;
    }
    text.remove_prefix(left);
    std::size_t trim = 0;
    while (trim < text.size() && space(text[text.size() - 1 - trim])) {
        ++trim;
    }
    if (trim != 0 && trim < text.size() && text[text.size() - trim - 1] == '\\') {
        --trim;
    }
    return text.substr(0, text.size() - trim);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    std::vector<std::string> pieces(1);
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0x01) {
            pieces.emplace_back();
        } else {
            pieces.back().push_back(static_cast<char>(data[i]));
        }
    }
    for (const auto &piece : pieces) {
        if (zv::concat::trimmed(piece) != ModelTrim(piece)) {
            std::abort();
        }
    }
    std::size_t split = data[0] % (pieces.size() + 1);
    std::vector<std::string> r(pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(split));
    std::vector<std::string> l(pieces.begin() + static_cast<std::ptrdiff_t>(split), pieces.end());

    // The members' list sorted without repeats.
    Lists rr{&r, &r}, rl{&r, &l};
    zv::sset::Tie sortTie{Compare, &rr}, lookTie{Compare, &rl};
    std::vector<Key> keys, scratch(r.size());
    for (std::size_t i = 0; i < r.size(); ++i) {
        keys.push_back(zv::sset::makeKey(r[i], static_cast<std::uint32_t>(i)));
    }
    zv::sset::sortKeys(keys, scratch, sortTie);
    keys.resize(zv::sset::uniqueSorted(keys, sortTie));
    std::set<std::string> model(r.begin(), r.end());
    if (keys.size() != model.size()) {
        std::abort();
    }
    std::size_t at = 0;
    for (const auto &text : model) {
        if (r[keys[at++].item] != text) {
            std::abort();
        }
    }

    // The members in a table (as full as it may be), each other piece
    // looked up there.
    std::vector<std::uint32_t> room(zv::sset::MemberTable::slotsFor(keys.size()));
    zv::sset::MemberTable table(room, keys.data());
    std::map<std::string, std::uint32_t> place;
    for (std::size_t p = 0; p < keys.size(); ++p) {
        const std::string &text = r[keys[p].item];
        table.put(static_cast<std::uint32_t>(p), zv::sset::hashOf(text, keys[p]));
        place[text] = static_cast<std::uint32_t>(p);
    }
    for (std::size_t i = 0; i < l.size(); ++i) {
        Key key = zv::sset::makeKey(l[i], static_cast<std::uint32_t>(i));
        std::uint32_t found = table.find(key, zv::sset::hashOf(l[i], key), lookTie);
        auto want = place.find(l[i]);
        if (want == place.end() ? found != zv::sset::MemberTable::kAbsent : found != want->second) {
            std::abort();
        }
    }
    return 0;
}
