/*
 * index.cpp --
 *
 *   ParseListIndex: reads a list index word ("3", "end", "end-0", "end-N")
 *   against a list length.  The "end" forms are read by the plain core in
 *   index_core.cpp.
 */
#include "internal/zovormel.h"
#include "lists/index.h"
#include "lists/index_core.h"

#include <string_view>

/*
 * Stores the index that word names in a list of the given length and
 * returns TCL_OK, or returns TCL_ERROR with the bad-index message as the
 * whole result.  No range is checked: positions below 0 or at or beyond the
 * length are returned as they are.  The word is only read, though Tcl may
 * give it an integer internal representation.
 */
int ParseListIndex(Tcl_Interp *interp, Tcl_Obj *word, Tcl_Size length, Tcl_Size *indexPtr)
{
    // The integer attempt's own message would only be thrown away: an index
    // word that is no integer is looked at again as an "end" form below.
#if TCL_MAJOR_VERSION >= 9
    // Any 64-bit integer, as Tcl 9's own index words take it.
    Tcl_WideInt value;
    if (Tcl_GetWideIntFromObj(nullptr, word, &value) == TCL_OK) {
        *indexPtr = static_cast<Tcl_Size>(value);
        return TCL_OK;
    }
#else
    int value;
    if (Tcl_GetIntFromObj(nullptr, word, &value) == TCL_OK) {
        *indexPtr = value;
        return TCL_OK;
    }
#endif
    Tcl_Size size;
    const char *text = Tcl_GetStringFromObj(word, &size);
    auto index = zv::index::parseEndForm(std::string_view(text, static_cast<std::size_t>(size)), length,
                                         TCL_SIZE_MAX);
    if (index) {
        *indexPtr = static_cast<Tcl_Size>(*index);
        return TCL_OK;
    }
    Tcl_ResetResult(interp);
    Tcl_AppendStringsToObj(Tcl_GetObjResult(interp), "bad index ", text,
                           ": must be integer or end?-integer?", static_cast<char *>(nullptr));
    SetErrorCode(interp, {"TCL", "VALUE", "INDEX"});
    return TCL_ERROR;
}
