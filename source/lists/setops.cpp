/*
 * setops.cpp --
 *
 *   lunion, linter and lminus: lists treated as sets of strings, returned as
 *   sorted lists without repeats.  Elements are ordered by unsigned
 *   byte-wise comparison of their string forms (CompareObjStrings).  Every
 *   sort works on an array of sort keys that belongs to the command alone,
 *   so the arguments' own lists are never reordered, also where a joined
 *   list shares its element array with an argument.  Results hold the
 *   arguments' own element objects.
 */
#include "internal/zovormel.h"
#include "lists/setops.h"
#include "lists/sorted_set.h"

#include <string_view>

namespace {

const char kSetSyntax[] = "list ?list ...?";

std::string_view StringOf(Tcl_Obj *obj)
{
    // The string form, read from the object where it is already there (as
    // Tcl's own commands do), which spares a call per element.
    if (obj->bytes != nullptr) {
        return {obj->bytes, static_cast<std::size_t>(obj->length)};
    }
    int length;
    const char *bytes = Tcl_GetStringFromObj(obj, &length);
    return {bytes, static_cast<std::size_t>(length)};
}

int NoMemory(Tcl_Interp *interp)
{
    return SetErrorMessage(interp, "not enough memory");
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

/* The full comparison behind two sort keys with equal prefixes, for keys of
 * the elements of first and of second (the same list when sorting, two
 * lists when merging). */
struct ElementTie {
    Tcl_Obj *const *first;
    Tcl_Obj *const *second;
};

int CompareElements(const void *context, std::uint32_t a, std::uint32_t b)
{
    auto *tie = static_cast<const ElementTie *>(context);
    return CompareObjStrings(&tie->first[a], &tie->second[b]);
}

/* Fills keys, which has room for twice as many keys as there are elements
 * (the second half is the sort's scratch room), with the elements' sort keys
 * in ascending order; with unique set, one of each string.  Returns their
 * number. */
std::size_t SortedKeys(std::span<Tcl_Obj *const> elems, zv::sset::Key *keys, bool unique)
{
    std::size_t n = elems.size();
    for (std::size_t i = 0; i < n; ++i) {
        keys[i] = zv::sset::makeKey(StringOf(elems[i]), static_cast<std::uint32_t>(i));
    }
    ElementTie elementTie{elems.data(), elems.data()};
    zv::sset::Tie tie{CompareElements, &elementTie};
    std::span<zv::sset::Key> all(keys, n);
    zv::sset::sortKeys(all, {keys + n, n}, tie);
    return unique ? zv::sset::uniqueSorted(all, tie) : n;
}

/* Sets as the result the list of the elements that keys point to. */
int SetResultList(Tcl_Interp *interp, std::span<Tcl_Obj *const> elems,
                  std::span<const zv::sset::Key> keys)
{
    Scratch<Tcl_Obj *> members(keys.size());
    if (!keys.empty() && members.data() == nullptr) {
        return NoMemory(interp);
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        members[i] = elems[keys[i].item];
    }
    Tcl_SetObjResult(interp, Tcl_NewListObj(static_cast<int>(keys.size()), members.data()));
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
    Scratch<zv::sset::Key> keys(2 * elems.size());
    if (!elems.empty() && keys.data() == nullptr) {
        return NoMemory(interp);
    }
    std::size_t count = SortedKeys(elems, keys.data(), true);
    // The new list takes its own references before the joined list goes.
    return SetResultList(interp, elems, {keys.data(), count});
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

    // The lists are read in place, as Tcl's own list commands read them
    // (their list forms are kept for later use), and never reordered: only
    // private arrays of keys are sorted.  Nothing here runs a script, so the
    // first list's elements, which the running set refers to, stay held by
    // that list until the result takes them; reading a later list as a list
    // changes only that argument's internal form.
    std::span<Tcl_Obj *const> elems;
    if (SplitList(interp, objv[1], &elems) != TCL_OK) {
        return TCL_ERROR;
    }
    // The running set: keys of the first list's elements, with room for the
    // next set behind them.
    Scratch<zv::sset::Key> setKeys(2 * elems.size());
    if (!elems.empty() && setKeys.data() == nullptr) {
        return NoMemory(interp);
    }
    std::size_t size = SortedKeys(elems, setKeys.data(), true);
    zv::sset::Key *current = setKeys.data(), *next = setKeys.data() + elems.size();

    Scratch<zv::sset::Key> otherKeys;
    for (int i = 2; i < objc; ++i) {
        std::span<Tcl_Obj *const> other;
        if (SplitList(interp, objv[i], &other) != TCL_OK) {
            return TCL_ERROR;
        }
        if (otherKeys.size() < 2 * other.size() && !otherKeys.allocate(2 * other.size())) {
            return NoMemory(interp);
        }
        std::size_t otherCount = SortedKeys(other, otherKeys.data(), false);
        ElementTie elementTie{elems.data(), other.data()};
        zv::sset::Tie tie{CompareElements, &elementTie};
        size = zv::sset::mergeWalk<zv::sset::Key>(
            {current, size}, {otherKeys.data(), otherCount}, mode,
            [&tie](const zv::sset::Key &a, const zv::sset::Key &b) {
                return zv::sset::compareKeys(a, b, tie);
            },
            next);
        std::swap(current, next);
    }
    return SetResultList(interp, elems, {current, size});
}
