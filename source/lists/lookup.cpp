/*
 * lookup.cpp --
 *
 *   The list commands that look something up without changing the list:
 *   decode, complete, linlist, lnext and lprev.  Results are the list's own
 *   element objects (or the argument objects); nothing is copied and no
 *   state is kept between calls.
 */
#include "internal/zovormel.h"
#include "lists/element_match.h"

#include <string_view>

using zv::lists::SameString;

/*
 * decode expr list ?defaultValue?
 *   Looks the key expr up in the flat key/value list and returns the value
 *   of its first occurrence.  Only keys (even positions) are compared.
 *   Without a match: defaultValue when exactly that one word follows the
 *   list, otherwise an empty result.
 */
int DecodeObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc < 3) {
        Tcl_WrongNumArgs(interp, 1, objv, "expr list ?defaultValue?");
        return TCL_ERROR;
    }
    Tcl_Size count;
    Tcl_Obj **elems;
    if (Tcl_ListObjGetElements(interp, objv[2], &count, &elems) != TCL_OK) {
        return TCL_ERROR;
    }
    if (count % 2 != 0) {
        SetErrorCode(interp, {"ZOVORMEL", "LIST", "ODD"});
        return SetErrorMessage(interp, "List must have an even number of elements");
    }
    std::string_view key = StringOf(objv[1]);
    for (Tcl_Size i = 0; i < count; i += 2) {
        if (SameString(elems[i], key)) {
            Tcl_SetObjResult(interp, elems[i + 1]);
            return TCL_OK;
        }
    }
    if (objc == 4) {
        Tcl_SetObjResult(interp, objv[3]);
    }
    return TCL_OK;
}

/*
 * complete expr list
 *   Returns the element of list that expr equals or, failing that, the one
 *   element that expr (not empty) abbreviates; otherwise fails with Tcl's
 *   "bad value"/"ambiguous value" message listing the elements.  Each call
 *   matches against its own list only: nothing is cached in the word, which
 *   may be the list object itself.
 */
int CompleteObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 3) {
        Tcl_WrongNumArgs(interp, 1, objv, "expr list");
        return TCL_ERROR;
    }
    Tcl_Size count;
    Tcl_Obj **elems;
    if (Tcl_ListObjGetElements(interp, objv[2], &count, &elems) != TCL_OK) {
        return TCL_ERROR;
    }
    Tcl_Size index;
    if (GetIndexFromNames(interp, objv[1], std::span<Tcl_Obj *const>(elems, static_cast<std::size_t>(count)),
                          "value", &index) != TCL_OK) {
        return TCL_ERROR;
    }
    Tcl_SetObjResult(interp, elems[index]);
    return TCL_OK;
}

/*
 * linlist list element
 *   1 when element is in list, 0 otherwise.
 */
int LinlistObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 3) {
        Tcl_WrongNumArgs(interp, 1, objv, "list element");
        return TCL_ERROR;
    }
    Tcl_Size count;
    Tcl_Obj **elems;
    if (Tcl_ListObjGetElements(interp, objv[1], &count, &elems) != TCL_OK) {
        return TCL_ERROR;
    }
    std::string_view wanted = StringOf(objv[2]);
    int found = 0;
    for (Tcl_Size i = count - 1; i >= 0; --i) {
        if (SameString(elems[i], wanted)) {
            found = 1;
            break;
        }
    }
    Tcl_SetObjResult(interp, Tcl_NewIntObj(found));
    return TCL_OK;
}

/*
 * lnext list element     (client data 1)
 * lprev list element     (client data 0)
 *   The element after (lnext) or before (lprev) the first occurrence of
 *   element; an empty result at the end (or start) of the list.  An element
 *   that is not in the list is an error.
 */
int LnextPrevObjCmd(ClientData clientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 3) {
        Tcl_WrongNumArgs(interp, 1, objv, "list element");
        return TCL_ERROR;
    }
    Tcl_Size count;
    Tcl_Obj **elems;
    if (Tcl_ListObjGetElements(interp, objv[1], &count, &elems) != TCL_OK) {
        return TCL_ERROR;
    }
    std::string_view wanted = StringOf(objv[2]);
    Tcl_Size position = 0;
    while (position < count && !SameString(elems[position], wanted)) {
        ++position;
    }
    if (position == count) {
        Tcl_ResetResult(interp);
        Tcl_AppendStringsToObj(Tcl_GetObjResult(interp), "element ", Tcl_GetString(objv[2]),
                               " not found in list", static_cast<char *>(nullptr));
        SetErrorCode(interp, {"ZOVORMEL", "LIST", "NOTFOUND", Tcl_GetString(objv[2])});
        return TCL_ERROR;
    }
    bool next = clientData != nullptr;
    if (next && position + 1 < count) {
        Tcl_SetObjResult(interp, elems[position + 1]);
    } else if (!next && position > 0) {
        Tcl_SetObjResult(interp, elems[position - 1]);
    }
    return TCL_OK;
}
