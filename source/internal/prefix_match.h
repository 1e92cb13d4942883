// prefix_match.h -- the name lookup rule of Tcl_GetIndexFromObj (flags 0),
// as a plain function over byte strings: an exact match wins, the first of
// equal names is taken, otherwise the word must be a non-empty prefix of
// exactly one name (the empty word never is, and is "ambiguous" against
// several names, as Tcl reports it).
#ifndef ZOVORMEL_PREFIX_MATCH_H
#define ZOVORMEL_PREFIX_MATCH_H

#include <span>
#include <string_view>

namespace zv::match {

struct Result {
    enum Kind { Found, NotFound, Ambiguous } kind;
    int index;  // meaningful when kind == Found
};

// Tcl compares names as C strings: bytes after a NUL are not looked at.
// Tcl's own strings never hold a raw NUL (it is stored as C0 80), so callers
// pass the full byte strings; the rule is kept here for exactness.
Result lookup(std::span<const std::string_view> names, std::string_view word) noexcept;

}  // namespace zv::match

#endif
