/*
 * name_lookup.cpp --
 *
 *   GetIndexFromNames: Tcl_GetIndexFromObj's matching rule and messages for
 *   tables that a command builds afresh on each call (list elements, option
 *   names).  Tcl_GetIndexFromObj itself would cache the table's address and
 *   the index inside the word object, and a later table at the same address
 *   would then be answered from that stale cache; this matcher keeps nothing.
 */
#include "common/prefix_match_core.h"
#include "internal/zovormel.h"

#include <string_view>

int GetIndexFromNames(Tcl_Interp *interp, Tcl_Obj *word, std::span<Tcl_Obj *const> names,
                      const char *entity, Tcl_Size *indexPtr)
{
    Tcl_Size wordLength;
    const char *wordBytes = Tcl_GetStringFromObj(word, &wordLength);
    std::string_view key(wordBytes, static_cast<std::size_t>(wordLength));

    // One pass over the names, in place: nothing is allocated.
    zv::match::Matcher matcher(key);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (matcher.see(StringOf(names[i]), static_cast<std::ptrdiff_t>(i))) {
            break;
        }
    }
    auto result = matcher.result();
    if (result.kind == zv::match::Result::Found) {
        *indexPtr = static_cast<Tcl_Size>(result.index);
        return TCL_OK;
    }

    // The message, built as Tcl builds it: leading empty names are skipped
    // (a table of nothing else has "no valid options"), so are empty names in
    // the middle, and the last one is always named after "or".
    Tcl_Obj *message = Tcl_NewObj();
    const char *keyString = Tcl_GetString(word);
    Tcl_AppendStringsToObj(message,
                           result.kind == zv::match::Result::Ambiguous ? "ambiguous " : "bad ",
                           entity, " \"", keyString, static_cast<char *>(nullptr));
    std::size_t first = 0;
    while (first < names.size() && *Tcl_GetString(names[first]) == '\0') {
        ++first;
    }
    if (first == names.size()) {
        Tcl_AppendStringsToObj(message, "\": no valid options", static_cast<char *>(nullptr));
    } else {
        Tcl_AppendStringsToObj(message, "\": must be ", Tcl_GetString(names[first]),
                               static_cast<char *>(nullptr));
        int count = 0;
        for (std::size_t i = first + 1; i < names.size(); ++i) {
            const char *name = Tcl_GetString(names[i]);
            if (i + 1 == names.size()) {
                Tcl_AppendStringsToObj(message, count > 0 ? "," : "", " or ", name,
                                       static_cast<char *>(nullptr));
            } else if (*name != '\0') {
                Tcl_AppendStringsToObj(message, ", ", name, static_cast<char *>(nullptr));
                ++count;
            }
        }
    }
    Tcl_SetObjResult(interp, message);
    SetErrorCode(interp, {"TCL", "LOOKUP", "INDEX", entity, keyString});
    return TCL_ERROR;
}
