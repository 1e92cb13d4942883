// white_space_core.h -- the white space of Tcl's parsers: what separates the
// elements of a list and the words of a command (TclIsSpaceProc), and what
// the number parser skips around a number.
#ifndef ZOVORMEL_COMMON_WHITE_SPACE_CORE_H
#define ZOVORMEL_COMMON_WHITE_SPACE_CORE_H

namespace zv::text {

// Space, tab, newline, vertical tab, form feed and carriage return.
constexpr bool isSpace(char c) noexcept
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace zv::text

#endif
