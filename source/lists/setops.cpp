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

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

const char kSetSyntax[] = "list ?list ...?";

int NoMemory(Tcl_Interp *interp)
{
    return OutOfMemory(interp);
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

/* Reads the lists objv[0] to objv[count - 1] as the elements of the list
 * that Tcl_ConcatObj would join them into, without joining them, where it
 * would only line up their elements: when each is a list without a string
 * form, or has an empty string form (and adds nothing).  The elements of a
 * single such list are read in place; those of several are lined up in
 * gathered (pointers only: no reference is taken, the lists hold them).
 * False in every other case, where the lists have to be joined as text. */
bool ReadAsJoined(int count, Tcl_Obj *const objv[], Scratch<Tcl_Obj *> *gathered,
                  std::span<Tcl_Obj *const> *elemsPtr)
{
    const Tcl_ObjType *listType = Tcl_GetObjType("list");
    if (listType == nullptr) {
        return false;
    }
    std::size_t total = 0, lists = 0;
    std::span<Tcl_Obj *const> only;
    for (int i = 0; i < count; ++i) {
        Tcl_Obj *list = objv[i];
        if (list->bytes != nullptr) {
            if (list->length == 0) {
                continue;
            }
            return false;
        }
        std::span<Tcl_Obj *const> elems;
        if (list->typePtr != listType || SplitList(nullptr, list, &elems) != TCL_OK) {
            return false;
        }
        if (!elems.empty()) {
            only = elems;
            total += elems.size();
            ++lists;
        }
    }
    if (total > 0x7fffffffu) {
        return false;  // more than one list holds: Tcl_ConcatObj has its say
    }
    if (lists <= 1) {
        *elemsPtr = only;
        return true;
    }
    if (!gathered->allocate(total)) {
        return false;
    }
    std::size_t at = 0;
    for (int i = 0; i < count; ++i) {
        std::span<Tcl_Obj *const> elems;
        if (objv[i]->bytes == nullptr && SplitList(nullptr, objv[i], &elems) == TCL_OK) {
            std::copy(elems.begin(), elems.end(), gathered->data() + at);
            at += elems.size();
        }
    }
    *elemsPtr = {gathered->data(), total};
    return true;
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

/* The bytes that the strings of all elements of elems begin with, added to
 * what common has seen.  Once there are none, the rest is not read. */
void SeeCommonStart(std::span<Tcl_Obj *const> elems, zv::sset::CommonStart *common)
{
    for (std::size_t i = 0; i < elems.size() && !common->settled(); ++i) {
        common->see(StringOf(elems[i]));
    }
}

/* The sort keys of elems into keys, made from their strings after the first
 * skip bytes (which all of them share).  The objects and strings of
 * elements further on are fetched ahead: a list's objects and their strings
 * lie all over memory, and the loads then overlap instead of waiting for
 * one another. */
void BuildKeys(std::span<Tcl_Obj *const> elems, std::size_t skip, zv::sset::Key *keys)
{
    constexpr std::size_t kObjectsAhead = 16, kStringsAhead = 8;
    std::size_t n = elems.size(), i = 0;
    for (; i + kObjectsAhead < n; ++i) {
        __builtin_prefetch(elems[i + kObjectsAhead]);
        if (const char *bytes = elems[i + kStringsAhead]->bytes) {
            __builtin_prefetch(bytes + skip);
        }
        keys[i] = zv::sset::makeKey(StringOf(elems[i]).substr(skip), static_cast<std::uint32_t>(i));
    }
    for (; i < n; ++i) {
        keys[i] = zv::sset::makeKey(StringOf(elems[i]).substr(skip), static_cast<std::uint32_t>(i));
    }
}

/* Fills keys, which has room for twice as many keys as there are elements
 * (the second half is the sort's scratch room), with the elements' sort keys
 * (after the first skip bytes, which all of them share) in ascending order;
 * with unique set, one of each string.  Returns their number. */
std::size_t SortedKeys(std::span<Tcl_Obj *const> elems, std::size_t skip, zv::sset::Key *keys,
                       bool unique)
{
    std::size_t n = elems.size();
    BuildKeys(elems, skip, keys);
    ElementTie elementTie{elems.data(), elems.data()};
    zv::sset::Tie tie{CompareElements, &elementTie};
    std::span<zv::sset::Key> all(keys, n);
    zv::sset::sortKeys(all, {keys + n, n}, tie);
    return unique ? zv::sset::uniqueSorted(all, tie) : n;
}

/* Sets as the result the list of the elements that keys point to.  The list
 * is made from a first piece of them and grows by the following pieces, so
 * no array as long as the list is needed; each piece's objects are fetched
 * while it is gathered, before the list takes its references to them. */
int SetResultList(Tcl_Interp *interp, std::span<Tcl_Obj *const> elems,
                  std::span<const zv::sset::Key> keys)
{
    constexpr std::size_t kPiece = 256;
    Tcl_Obj *piece[kPiece];
    ObjRef result;
    for (std::size_t i = 0; i < keys.size(); i += kPiece) {
        std::size_t n = std::min(kPiece, keys.size() - i);
        for (std::size_t j = 0; j < n; ++j) {
            piece[j] = elems[keys[i + j].item];
            __builtin_prefetch(piece[j], 1);
        }
        if (!result) {
            result.reset(Tcl_NewListObj(static_cast<int>(n), piece));
        } else if (Tcl_ListObjReplace(nullptr, result.get(), static_cast<int>(i), 0,
                                      static_cast<int>(n), piece) != TCL_OK) {
            return NoMemory(interp);
        }
    }
    if (result) {
        Tcl_SetObjResult(interp, result.get());
    } else {
        Tcl_ResetResult(interp);
    }
    return TCL_OK;
}

}  // namespace

int CompareObjStrings(const void *first, const void *second)
{
    Tcl_Obj *a = *static_cast<Tcl_Obj *const *>(first), *b = *static_cast<Tcl_Obj *const *>(second);
    if (a == b) {
        return 0;  // one object (a list often holds the same one many times)
    }
    return zv::sset::compare(StringOf(a), StringOf(b));
}

/*
 * lunion list ?list ...?
 *   The sorted set of the elements of all lists.  The lists are joined as
 *   [concat] joins them before the joined text is read as one list, so a
 *   brace opened in one argument may be closed in the next.  Where the join
 *   would only line up the lists' elements (lists without a string form),
 *   they are read in place instead.
 */
int LunionObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc < 2) {
        Tcl_WrongNumArgs(interp, 1, objv, kSetSyntax);
        return TCL_ERROR;
    }
    ObjRef joined;
    Scratch<Tcl_Obj *> gathered;
    std::span<Tcl_Obj *const> elems;
    if (!ReadAsJoined(objc - 1, objv + 1, &gathered, &elems)) {
        joined.reset(Tcl_ConcatObj(objc - 1, objv + 1));
        if (SplitList(interp, joined.get(), &elems) != TCL_OK) {
            return TCL_ERROR;
        }
    }
    Scratch<zv::sset::Key> keys(2 * elems.size());
    if (!elems.empty() && keys.data() == nullptr) {
        return NoMemory(interp);
    }
    zv::sset::CommonStart common;
    SeeCommonStart(elems, &common);
    std::size_t count = SortedKeys(elems, common.length(), keys.data(), true);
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
    // changes only that argument's internal form, and reading an element's
    // string never changes a list's.  Every list is read first, left to
    // right, so that the first one that is not a list is the error, and the
    // keys of all of them fit in one block of memory.
    std::span<Tcl_Obj *const> elems, other;
    if (SplitList(interp, objv[1], &elems) != TCL_OK) {
        return TCL_ERROR;
    }
    // The keys of all lists are made after the bytes that all their strings
    // share, so that those of two lists compare as their strings do.
    zv::sset::CommonStart common;
    SeeCommonStart(elems, &common);
    std::size_t longest = 0;
    for (int i = 2; i < objc; ++i) {
        if (SplitList(interp, objv[i], &other) != TCL_OK) {
            return TCL_ERROR;
        }
        longest = std::max(longest, other.size());
        SeeCommonStart(other, &common);
    }
    std::size_t skip = common.length();
    // The running set (keys of the first list's elements) with room for the
    // next set behind it, then the keys of a further list and their sort's
    // scratch room.
    std::size_t n = elems.size();
    Scratch<zv::sset::Key> keys(2 * n + 2 * longest);
    if (n + longest != 0 && keys.data() == nullptr) {
        return NoMemory(interp);
    }
    std::size_t size = SortedKeys(elems, skip, keys.data(), true);
    zv::sset::Key *current = keys.data(), *next = keys.data() + n, *otherKeys = next + n;

    for (int i = 2; i < objc; ++i) {
        // The same elements as above: nothing since has changed a list.
        if (SplitList(interp, objv[i], &other) != TCL_OK || other.size() > longest) {
            return TCL_ERROR;
        }
        std::size_t otherCount = SortedKeys(other, skip, otherKeys, false);
        ElementTie elementTie{elems.data(), other.data()};
        zv::sset::Tie tie{CompareElements, &elementTie};
        size = zv::sset::mergeWalk<zv::sset::Key>(
            {current, size}, {otherKeys, otherCount}, mode,
            [&tie](const zv::sset::Key &a, const zv::sset::Key &b) {
                return zv::sset::compareKeys(a, b, tie);
            },
            next);
        std::swap(current, next);
    }
    return SetResultList(interp, elems, {current, size});
}
