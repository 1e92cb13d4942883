// concat_text_core.h -- how [concat] (Tcl_ConcatObj) joins texts, seen from one
// text: what of it is joined, and whether its last list element may run on
// into the text joined after it.  Plain C++ over byte strings.
//
// Tcl_ConcatObj trims each text of leading and trailing white space (space,
// \t, \n, \v, \f, \r), except that one white-space character is kept after
// a final backslash (it may be escaped), and joins the non-empty ones with
// single spaces.  The joined text then reads as the lists of the texts one
// after another, unless a text's last element takes the joining space: a
// backslash that is not itself escaped escapes the space, and a backslash
// before a newline swallows the newline, the space and the white space
// after it, and the element goes on into the next text.  A text that is not
// a complete list may also be completed by what follows (a brace opened in
// one text and closed in the next); that is for the list parser to say.
#ifndef ZOVORMEL_CONCAT_TEXT_H
#define ZOVORMEL_CONCAT_TEXT_H

#include <string_view>

namespace zv::concat {

// The part of text that Tcl_ConcatObj joins (empty: the text adds nothing).
std::string_view trimmed(std::string_view text) noexcept;

// Whether a trimmed text, followed by a space and another text, ends inside
// a backslash sequence that takes the space: it ends in a backslash that is
// not escaped, or in such a backslash and a newline.
bool runsOn(std::string_view trimmedText) noexcept;

}  // namespace zv::concat

#endif
