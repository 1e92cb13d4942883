// prefix_match.cpp -- see prefix_match.h.
#include "internal/prefix_match.h"

namespace zv::match {

namespace {
std::string_view untilNul(std::string_view s) noexcept
{
    auto nul = s.find('\0');
    return nul == std::string_view::npos ? s : s.substr(0, nul);
}
}  // namespace

Result lookup(std::span<const std::string_view> names, std::string_view word) noexcept
{
    word = untilNul(word);
    int abbreviations = 0;
    int candidate = -1;
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto name = untilNul(names[i]);
        if (name == word) {
            return {Result::Found, static_cast<int>(i)};
        }
        if (name.starts_with(word)) {
            ++abbreviations;
            candidate = static_cast<int>(i);
        }
    }
    // The empty word is a prefix of every name but never an abbreviation;
    // like any word it is reported as ambiguous when it prefixes several.
    if (abbreviations > 1) {
        return {Result::Ambiguous, -1};
    }
    if (word.empty() || abbreviations == 0) {
        return {Result::NotFound, -1};
    }
    return {Result::Found, candidate};
}

}  // namespace zv::match
