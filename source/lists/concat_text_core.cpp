// concat_text_core.cpp -- see concat_text_core.h.
#include "lists/concat_text_core.h"

#include "common/white_space_core.h"

namespace zv::concat {

namespace {

using zv::text::isSpace;

// Whether the backslashes that end text are an odd number, so that the last
// of them is not escaped by the one before it.
bool EndsInOpenBackslash(std::string_view text) noexcept
{
    std::size_t run = 0;
    while (run < text.size() && text[text.size() - 1 - run] == '\\') {
        ++run;
    }
    return run % 2 == 1;
}

}  // namespace

std::string_view trimmed(std::string_view text) noexcept
{
    std::size_t start = 0, end = text.size();
    while (start < end && isSpace(text[start])) {
        ++start;
    }
    std::size_t kept = end;
    while (kept > start && isSpace(text[kept - 1])) {
        --kept;
    }
    if (kept < end && kept > start && text[kept - 1] == '\\') {
        ++kept;  // the white space after a final backslash stays
    }
    return text.substr(start, kept - start);
}

bool runsOn(std::string_view text) noexcept
{
    if (text.empty()) {
        return false;
    }
    if (text.back() == '\\') {
        return EndsInOpenBackslash(text);
    }
    if (text.back() == '\n' && text.size() >= 2 && text[text.size() - 2] == '\\') {
        return EndsInOpenBackslash(text.substr(0, text.size() - 1));
    }
    return false;
}

}  // namespace zv::concat
