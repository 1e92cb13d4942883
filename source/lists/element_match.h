/*
 * element_match.h --
 *
 *   How the list commands compare elements: exact, case-sensitive byte-wise
 *   equality of the string representations (no trimming, no numbers: 1 and
 *   01 differ).  The string of the word looked for is taken once and each
 *   element's string as the scan reaches it.
 */
#ifndef ZOVORMEL_LISTS_ELEMENT_MATCH_H
#define ZOVORMEL_LISTS_ELEMENT_MATCH_H

#include "internal/zovormel.h"

#include <string_view>

namespace zv::lists {

/* True when obj's string representation is exactly text. */
inline bool SameString(Tcl_Obj *obj, std::string_view text)
{
    return StringOf(obj) == text;
}

}  // namespace zv::lists

#endif
