// options_fuzz.cpp -- zv::options::parse against a model written from the
// rules of [options] one by one (a plain walk with its own name lookup), and
// the invariants of a plan: stores and leftovers within their room and in
// range, leftovers in increasing order, a plan without error takes every
// word once (as an option, a value or a leftover).
//
// Input: the first byte chooses the mode; then pieces separated by 0x01:
// specs until an empty piece, then the words.  A spec piece is
// "elements|values|allowed,allowed,..." in a compact form: its first byte
// gives the element count (0-4, 5 for not a list), the rest up to 0x02 is
// the name, then the values text ("*" or allowed values split at 0x03; 0x04
// alone marks values that are not a list).
#include "options/options_core.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace zv::options;

std::vector<std::string> Split(std::string_view text, char sep)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == sep) {
            out.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

// Tcl compares C strings: nothing after a NUL byte counts.
std::string_view C(std::string_view s)
{
    return s.substr(0, s.find('\0'));
}

// Tcl's lookup: an exact name first, else the one name the word begins.
int Lookup(const std::vector<std::string_view> &names, std::string_view word)
{
    word = C(word);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (C(names[i]) == word) {
            return static_cast<int>(i);
        }
    }
    int found = -1, n = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!word.empty() && C(names[i]).substr(0, word.size()) == word) {
            found = static_cast<int>(i);
            ++n;
        }
    }
    return n == 1 ? found : -1;
}

struct ModelStore {
    int spec;
    Store::What what;
    int index;
    bool operator==(const ModelStore &) const = default;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1) {
        return 0;
    }
    Mode mode = static_cast<Mode>(data[0] % 3);
    auto pieces = Split(std::string_view(reinterpret_cast<const char *>(data + 1), size - 1), '\x01');

    std::vector<Spec> specs;
    std::vector<std::string> nameText, valuesText;
    std::vector<std::vector<std::string>> allowedText;
    std::size_t p = 0;
    for (; p < pieces.size() && !pieces[p].empty() && specs.size() < 40; ++p) {
        std::string_view piece = pieces[p];
        Spec spec;
        int code = static_cast<unsigned char>(piece[0]) % 6;
        spec.elements = code == 5 ? kNotAList : code;
        piece.remove_prefix(1);
        auto cut = piece.find('\x02');
        nameText.emplace_back(piece.substr(0, cut));
        valuesText.emplace_back(cut == piece.npos ? "" : piece.substr(cut + 1));
        allowedText.push_back(Split(valuesText.back(), '\x03'));
        specs.push_back(spec);
    }
    std::vector<std::string> wordText(pieces.begin() + static_cast<std::ptrdiff_t>(std::min(p + 1, pieces.size())),
                                      pieces.end());
    std::vector<std::string_view> words(wordText.begin(), wordText.end());
    std::vector<std::string_view> names(nameText.begin(), nameText.end());
    std::vector<std::vector<std::string_view>> allowed;
    for (std::size_t k = 0; k < specs.size(); ++k) {
        specs[k].values = valuesText[k];
        allowed.emplace_back(allowedText[k].begin(), allowedText[k].end());
        if (specs[k].values != "*" && specs[k].values != "\x04") {
            specs[k].allowed = std::span<const std::string_view>(allowed[k]);
        }
    }

    std::vector<Store> stores(specs.size() + words.size() + 1);
    std::vector<zv::options::Position> leftovers(words.size() + 1);
    Plan plan = parse(mode, words, names, specs, {stores.data(), stores.size() - 1},
                      {leftovers.data(), leftovers.size() - 1});

    // The model.
    std::vector<ModelStore> want;
    std::vector<int> wantLeft;
    Error wantError = Error::None;
    int wantAt = -1;
    for (std::size_t k = 0; k < specs.size() && wantError == Error::None; ++k) {
        if (specs[k].elements == kNotAList) {
            wantError = Error::SpecNotAList, wantAt = static_cast<int>(k);
        } else if (specs[k].elements < 1 || specs[k].elements > 3) {
            wantError = Error::MalformedSpec, wantAt = static_cast<int>(k);
        } else if (specs[k].elements == 3) {
            want.push_back({static_cast<int>(k), Store::Default, 0});
        }
    }
    for (std::size_t i = 0; wantError == Error::None && i < words.size(); ++i) {
        auto w = words[i];
        if (mode == Mode::AllowArgs && (w.empty() || w[0] != '-')) {
            for (std::size_t j = i; j < words.size(); ++j) wantLeft.push_back(static_cast<int>(j));
            break;
        }
        if (mode != Mode::Strict && w == "--") {
            for (std::size_t j = i + 1; j < words.size(); ++j) wantLeft.push_back(static_cast<int>(j));
            break;
        }
        int k = Lookup(names, w);
        if (k < 0) {
            if (mode == Mode::NoComplain) {
                wantLeft.push_back(static_cast<int>(i));
                continue;
            }
            wantError = Error::BadOption, wantAt = static_cast<int>(i);
            break;
        }
        if (specs[k].elements == 1) {
            want.push_back({k, Store::Flag, 0});
            continue;
        }
        if (i + 1 == words.size()) {
            wantError = Error::MissingValue, wantAt = static_cast<int>(i);
            break;
        }
        ++i;
        if (specs[k].values == "*") {
            want.push_back({k, Store::Word, static_cast<int>(i)});
        } else if (!specs[k].allowed) {
            wantError = Error::ValuesNotAList, wantAt = static_cast<int>(i);
        } else {
            int j = Lookup(allowed[k], words[i]);
            if (j < 0) {
                wantError = Error::BadValue, wantAt = static_cast<int>(i);
            } else {
                want.push_back({k, Store::Allowed, j});
            }
        }
    }

    if (plan.error != wantError || (wantError != Error::None && plan.at != wantAt)) {
        std::abort();
    }
    if (plan.storeCount != want.size() || plan.leftoverCount != wantLeft.size()) {
        std::abort();
    }
    for (std::size_t s = 0; s < want.size(); ++s) {
        if (!(ModelStore{stores[s].spec, stores[s].what, static_cast<int>(stores[s].index)} == want[s])) {
            std::abort();
        }
    }
    for (std::size_t l = 0; l < wantLeft.size(); ++l) {
        if (leftovers[l] != wantLeft[l] || (l > 0 && leftovers[l] <= leftovers[l - 1])) {
            std::abort();
        }
    }
    return 0;
}
