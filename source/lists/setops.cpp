/*
 * setops.cpp --
 *
 *   lunion, linter and lminus: lists treated as sets of strings, returned as
 *   sorted lists without repeats.  Elements are ordered by unsigned
 *   byte-wise comparison of their string forms.  Every sort works on an
 *   array of element pointers that belongs to the command alone, so the
 *   arguments' own lists are never reordered, even where a duplicate shares
 *   its element array with an argument.  Results hold the arguments' own
 *   element objects.
 */
#include "internal/zovormel.h"
#include "lists/setops.h"
#include "lists/sorted_set.h"

#include <string_view>

namespace {

const char kSetSyntax[] = "list ?list ...?";

std::string_view StringOf(Tcl_Obj *obj)
{
    int length;
    const char *bytes = Tcl_GetStringFromObj(obj, &length);
    return {bytes, static_cast<std::size_t>(length)};
}

int NoMemory(Tcl_Interp *interp)
{
    return SetErrorMessage(interp, "not enough memory");
}

/* Writes the elements to sorted in ascending order (one of each string when
 * unique is set) and their number to *countPtr.  sorted has room for all
 * elements.  Returns false when the sort keys cannot be allocated. */
bool SortElements(std::span<Tcl_Obj *const> elems, bool unique, Tcl_Obj **sorted,
                  std::size_t *countPtr)
{
    Scratch<zv::sset::Key> keys(elems.size());
    if (!elems.empty() && keys.data() == nullptr) {
        return false;
    }
    for (std::size_t i = 0; i < elems.size(); ++i) {
        keys[i] = zv::sset::makeKey(StringOf(elems[i]), static_cast<std::uint32_t>(i));
    }
    zv::sset::sortKeys(keys.span());
    std::size_t count = unique ? zv::sset::uniqueSorted(keys.span()) : keys.size();
    for (std::size_t i = 0; i < count; ++i) {
        sorted[i] = elems[keys[i].item];
    }
    *countPtr = count;
    return true;
}

/* The elements of list, or TCL_ERROR with Tcl's message. */
int SplitList(Tcl_Interp *interp, Tcl_Obj *list, std::span<Tcl_Obj *const> *elemsPtr)
{
    int count;
    Tcl_Obj **elems;
    if (Tcl_ListObjGetElements(interp, list, &count, &elems) != TCL_OK) {
        return TCL_ERROR;
    }
    *elemsPtr = {elems, static_cast<std::size_t>(count)};
    return TCL_OK;
}

}  // namespace

int CompareObjStrings(const void *first, const void *second)
{
    return zv::sset::compare(StringOf(*static_cast<Tcl_Obj *const *>(first)),
                             StringOf(*static_cast<Tcl_Obj *const *>(second)));
}

/*
 * lunion list ?list ...?
 *   The sorted set of the elements of all lists.  The lists are joined as
 *   [concat] joins them before the joined text is read as one list, so a
 *   brace opened in one argument may be closed in the next.
 */
int LunionObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc < 2) {
        Tcl_WrongNumArgs(interp, 1, objv, kSetSyntax);
        return TCL_ERROR;
    }
    ObjRef joined(Tcl_ConcatObj(objc - 1, objv + 1));
    std::span<Tcl_Obj *const> elems;
    if (SplitList(interp, joined.get(), &elems) != TCL_OK) {
        return TCL_ERROR;
    }
    Scratch<Tcl_Obj *> sorted(elems.size());
    std::size_t count = 0;
    if ((!elems.empty() && sorted.data() == nullptr) ||
        !SortElements(elems, true, sorted.data(), &count)) {
        return NoMemory(interp);
    }
    // The new list takes its own references before the joined list goes.
    Tcl_SetObjResult(interp, Tcl_NewListObj(static_cast<int>(count), sorted.data()));
    return TCL_OK;
}

/*
 * linter list ?list ...?   (client data 1)
 * lminus list ?list ...?   (client data 0)
 *   The sorted set of the elements of the first list that occur in every
 *   further list (linter) or in none of them (lminus).  The first list is
 *   sorted without repeats once; each further list is sorted and merged into
 *   the running set in one linear walk.  Every list is read, even once the
 *   running set is empty, so a malformed list anywhere is an error.
 */
int LinterMinusObjCmd(ClientData clientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc < 2) {
        Tcl_WrongNumArgs(interp, 1, objv, kSetSyntax);
        return TCL_ERROR;
    }
    auto mode = clientData != nullptr ? zv::sset::Merge::Intersect : zv::sset::Merge::Difference;

    // The running set holds elements of this duplicate of the first list,
    // which keeps them alive until the result list takes them.
    ObjRef first(Tcl_DuplicateObj(objv[1]));
    std::span<Tcl_Obj *const> elems;
    if (SplitList(interp, first.get(), &elems) != TCL_OK) {
        return TCL_ERROR;
    }
    Scratch<Tcl_Obj *> setA(elems.size()), setB(elems.size());
    std::size_t size = 0;
    if ((!elems.empty() && (setA.data() == nullptr || setB.data() == nullptr)) ||
        !SortElements(elems, true, setA.data(), &size)) {
        return NoMemory(interp);
    }
    Tcl_Obj **current = setA.data(), **next = setB.data();

    Scratch<Tcl_Obj *> other;
    for (int i = 2; i < objc; ++i) {
        ObjRef list(Tcl_DuplicateObj(objv[i]));
        std::span<Tcl_Obj *const> otherElems;
        if (SplitList(interp, list.get(), &otherElems) != TCL_OK) {
            return TCL_ERROR;
        }
        if (other.size() < otherElems.size() && !other.allocate(otherElems.size())) {
            return NoMemory(interp);
        }
        std::size_t otherCount = 0;
        if (!SortElements(otherElems, false, other.data(), &otherCount)) {
            return NoMemory(interp);
        }
        size = zv::sset::mergeWalk<Tcl_Obj *>(
            {current, size}, {other.data(), otherCount}, mode,
            [](Tcl_Obj *a, Tcl_Obj *b) { return CompareObjStrings(&a, &b); }, next);
        std::swap(current, next);
    }
    Tcl_SetObjResult(interp, Tcl_NewListObj(static_cast<int>(size), current));
    return TCL_OK;
}
