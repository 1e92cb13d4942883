/*
 * edit.cpp --
 *
 *   The list editing commands: ldelete, lextend, lshrink, lchange (which edit
 *   a working list and return it), lassign and lmirror (which only read
 *   their list).  A list argument that nobody else holds is edited in place;
 *   a shared one is duplicated before its first change.  Every failure comes
 *   before the first change, so nothing is ever left half-edited.
 */
#include "internal/zovormel.h"
#include "lists/element_match.h"
#include "lists/index.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

using zv::lists::SameString;

namespace {


/*
 * The object that an editing command changes.  It is the list argument
 * objv[1] itself when that object is not shared, and a duplicate, made when
 * the first change is about to happen, when it is.  An object that also
 * stands among the other words (a value that is to be inserted into the
 * list, say) is treated as shared too, so that the list never ends up
 * holding itself and the words' strings stay as they are while the list
 * changes.  A duplicate is released when the holder goes, unless the command
 * has made it its result by then.
 */
class WorkingList {
  public:
    WorkingList(int objc, Tcl_Obj *const objv[]) noexcept : current_(objv[1])
    {
        shared_ = Tcl_IsShared(current_);
        for (int i = 2; !shared_ && i < objc; ++i) {
            shared_ = objv[i] == current_;
        }
    }
    /* The list as it stands now, for reading. */
    Tcl_Obj *get() const noexcept { return current_; }
    /* The list, ready to be changed in place. */
    Tcl_Obj *writable() noexcept
    {
        if (shared_) {
            current_ = Tcl_DuplicateObj(current_);
            copy_.reset(current_);
            shared_ = false;
        }
        return current_;
    }
    /* True while a change would first have to copy the list. */
    bool shared() const noexcept { return shared_; }
    /* Takes fresh, a new list object, as the copy to be returned. */
    void adopt(Tcl_Obj *fresh) noexcept
    {
        current_ = fresh;
        copy_.reset(fresh);
        shared_ = false;
    }
    int setResult(Tcl_Interp *interp) const noexcept
    {
        Tcl_SetObjResult(interp, current_);
        return TCL_OK;
    }

  private:
    Tcl_Obj *current_;
    ObjRef copy_;
    bool shared_;
};

/* The string forms of count words starting at first, step apart. */
bool TakeStrings(Scratch<std::string_view> &out, Tcl_Obj *const *first, std::size_t count,
                 std::size_t step = 1) noexcept
{
    if (!out.allocate(count)) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = StringOf(first[i * step]);
    }
    return true;
}

/* Index of the first string in values equal to obj's string, or -1. */
int FindString(Tcl_Obj *obj, std::span<const std::string_view> values) noexcept
{
    std::string_view text = StringOf(obj);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] == text) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

/* True when obj's string is exactly text, which is not empty.  The
 * lengths and first bytes settle most comparisons without a call. */
inline bool SameNonEmpty(Tcl_Obj *obj, std::string_view text) noexcept
{
    std::string_view have = StringOf(obj);
    return have.size() == text.size() && have[0] == text[0] &&
           std::memcmp(have.data() + 1, text.data() + 1, text.size() - 1) == 0;
}

/*
 * lchange with one pair: every element whose string is from becomes to.
 * The objects and strings of elements further on are fetched ahead, since
 * a list's elements lie all over memory; the list is looked up again only
 * after a change (which may have made it a copy).
 */
int ChangeOne(Tcl_Interp *interp, WorkingList &work, Tcl_Obj *to, std::string_view from)
{
    constexpr Tcl_Size kObjectsAhead = 16, kStringsAhead = 8;
    Tcl_Size count;
    Tcl_Obj **elems;
    if (Tcl_ListObjGetElements(interp, work.get(), &count, &elems) != TCL_OK) {
        return TCL_ERROR;
    }
    for (Tcl_Size i = 0; i < count; ++i) {
        if (i + kObjectsAhead < count) {
            __builtin_prefetch(elems[i + kObjectsAhead]);
        }
        if (i + kStringsAhead < count) {
            if (const char *bytes = elems[i + kStringsAhead]->bytes) {
                __builtin_prefetch(bytes);
            }
        }
        Tcl_Obj *elem = elems[i];
        bool same = from.empty() ? StringOf(elem).empty() : SameNonEmpty(elem, from);
        if (!same) {
            continue;
        }
        Tcl_Obj *list = work.writable();
        if (Tcl_ListObjReplace(interp, list, i, 1, 1, &to) != TCL_OK ||
            Tcl_ListObjGetElements(interp, list, &count, &elems) != TCL_OK) {
            return TCL_ERROR;
        }
    }
    return work.setResult(interp);
}

/* Orders two list positions ascending, for qsort. */
int ComparePositions(const void *first, const void *second)
{
    Tcl_Size a = *static_cast<const Tcl_Size *>(first);
    Tcl_Size b = *static_cast<const Tcl_Size *>(second);
    return a < b ? -1 : (a > b ? 1 : 0);
}

/* Up to this many runs of neighbouring positions are cut out one run at a
 * time; more scattered deletions rebuild the element array in one step. */
constexpr std::size_t kRunsCutSeparately = 16;

/*
 * Removes the elements at positions (ascending, distinct, all inside the
 * list) from the working list.  Runs of neighbouring positions are cut from
 * the last to the first, so the positions below a cut stay valid.  Many
 * scattered positions are handled in one pass instead of one move of the
 * tail per deletion: the kept elements go into a new list when the argument
 * is shared (the copy a change would make anyway), and replace the whole
 * content of an unshared list in place.
 */
int DeletePositions(Tcl_Interp *interp, WorkingList &work, std::span<const Tcl_Size> positions)
{
    std::size_t runs = 0;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        runs += i == 0 || positions[i] != positions[i - 1] + 1;
    }
    if (runs <= kRunsCutSeparately) {
        Tcl_Obj *list = work.writable();
        std::size_t end = positions.size();
        while (end > 0) {
            std::size_t start = end - 1;
            while (start > 0 && positions[start - 1] + 1 == positions[start]) {
                --start;
            }
            if (Tcl_ListObjReplace(interp, list, positions[start], static_cast<Tcl_Size>(end - start), 0,
                                   nullptr) != TCL_OK) {
                return TCL_ERROR;
            }
            end = start;
        }
        return TCL_OK;
    }

    Tcl_Size count;
    Tcl_Obj **elems;
    if (Tcl_ListObjGetElements(interp, work.get(), &count, &elems) != TCL_OK) {
        return TCL_ERROR;
    }
    auto keptCount = static_cast<Tcl_Size>(static_cast<std::size_t>(count) - positions.size());
    if (work.shared()) {
        // Room for every kept element is reserved up front (Tcl 8.5 and
        // later take a count without elements as room to keep); the kept
        // runs between the deleted positions go in one call each.
        Tcl_Size room = TclFeatures().listRoom ? keptCount : 0;
        Tcl_Obj *fresh = Tcl_NewListObj(room, nullptr);
        work.adopt(fresh);
        Tcl_Size filled = 0, runStart = 0;
        for (std::size_t next = 0; next <= positions.size(); ++next) {
            Tcl_Size runEnd = next < positions.size() ? positions[next] : count;
            if (runEnd > runStart) {
                if (Tcl_ListObjReplace(interp, fresh, filled, 0, runEnd - runStart, elems + runStart) != TCL_OK) {
                    return TCL_ERROR;
                }
                filled += runEnd - runStart;
            }
            runStart = runEnd + 1;
        }
        return TCL_OK;
    }

    // Held here while the list lets go of its old content.
    HeldRefs<8> kept(static_cast<std::size_t>(keptCount));
    if (!kept.ready()) {
        return OutOfMemory(interp);
    }
    std::size_t next = 0;
    for (Tcl_Size i = 0; i < count; ++i) {
        if (next < positions.size() && positions[next] == i) {
            ++next;
            continue;
        }
        kept.hold(elems[i]);
    }
    return Tcl_ListObjReplace(interp, work.get(), 0, count, keptCount, kept.data());
}

/*
 * Tcl's own [lreverse] (Tcl 8.5 and later), which fills the new list's
 * element array directly, or reverses a list that nobody else holds in
 * place: nothing that the public interface offers an extension comes close.
 * Its procedure is taken once for the process from an interpreter of our
 * own, made for the purpose, where the command is certainly Tcl's (in the
 * caller's interpreter the name may have been given to something else).
 * Null when the running Tcl has no such command.
 */
[[gnu::noinline, gnu::cold]] Tcl_ObjCmdProc *FindTclsReverse() noexcept
{
    if (!TclFeatures().listReverse) {
        return nullptr;
    }
    Tcl_Interp *pristine = Tcl_CreateInterp();
    Tcl_CmdInfo info;
    Tcl_ObjCmdProc *found = nullptr;
    if (Tcl_GetCommandInfo(pristine, "::lreverse", &info) && info.isNativeObjectProc &&
        info.objClientData == nullptr) {
        found = info.objProc;
    }
    Tcl_DeleteInterp(pristine);
    return found;
}

inline Tcl_ObjCmdProc *TclsReverse() noexcept
{
    static Tcl_ObjCmdProc *const reverse = FindTclsReverse();
    return reverse;
}

/* [lmirror] where Tcl has no [lreverse] of its own. */
[[gnu::noinline]] int MirrorByPieces(Tcl_Interp *interp, Tcl_Obj *list)
{
    Tcl_Size count;
    Tcl_Obj **elems;
    if (Tcl_ListObjGetElements(interp, list, &count, &elems) != TCL_OK) {
        return TCL_ERROR;
    }
    // The new list is made with room for every element (Tcl 8.5 and later
    // take a count without elements as room to keep) and filled a piece at
    // a time: each piece of the elements is reversed into a small array of
    // this call's own (the array Tcl hands out belongs to the list and is
    // only read), then appended in one call.  No array as long as the list
    // is needed besides the new list's own.
    constexpr Tcl_Size kPiece = 256;
    LocalRoom<Tcl_Obj *, kPiece> pieceRoom(kPiece);
    Tcl_Obj **piece = pieceRoom.data();
    if (count <= kPiece) {
        std::reverse_copy(elems, elems + count, piece);
        Tcl_SetObjResult(interp, Tcl_NewListObj(count, piece));
        return TCL_OK;
    }
    Tcl_Size room = TclFeatures().listRoom ? count : 0;
    ObjRef mirrored(Tcl_NewListObj(room, nullptr));
    for (Tcl_Size filled = 0; filled < count; filled += kPiece) {
        Tcl_Size n = std::min(kPiece, count - filled);
        Tcl_Obj *const *from = elems + (count - filled - n);
        std::reverse_copy(from, from + n, piece);
        if (Tcl_ListObjReplace(interp, mirrored.get(), filled, 0, n, piece) != TCL_OK) {
            return TCL_ERROR;
        }
    }
    Tcl_SetObjResult(interp, mirrored.get());
    return TCL_OK;
}

}  // namespace

/*
 * ldelete list ?index ...?
 *   The list without the elements at the given indices (integers, "end",
 *   "end-N"), all read against the list as it was when the command started.
 *   Indices outside the list and repeated indices are dropped silently; a
 *   word of no index form is an error and nothing is deleted.
 */
int LdeleteObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc < 2) {
        Tcl_WrongNumArgs(interp, 1, objv, "list ?index ...?");
        return TCL_ERROR;
    }
    Scratch<Tcl_Size> indices(static_cast<std::size_t>(objc - 2));
    if (objc > 2 && indices.data() == nullptr) {
        return OutOfMemory(interp);
    }
    WorkingList work(objc, objv);
    Tcl_Size length;
    if (Tcl_ListObjLength(interp, work.get(), &length) != TCL_OK) {
        return TCL_ERROR;
    }
    for (int i = 2; i < objc; ++i) {
        if (ParseListIndex(interp, objv[i], length, &indices[static_cast<std::size_t>(i - 2)]) != TCL_OK) {
            return TCL_ERROR;
        }
    }
    if (indices.size() > 1) {
        std::qsort(indices.data(), indices.size(), sizeof(Tcl_Size), ComparePositions);
    }

    // Keep each distinct index inside the list once, still ascending.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < indices.size(); ++i) {
        Tcl_Size index = indices[i];
        if (index >= 0 && index < length && (kept == 0 || indices[kept - 1] != index)) {
            indices[kept++] = index;
        }
    }
    if (kept != 0 &&
        DeletePositions(interp, work, std::span<const Tcl_Size>(indices.data(), kept)) != TCL_OK) {
        return TCL_ERROR;
    }
    return work.setResult(interp);
}

/*
 * lextend list ?value ...?
 *   The list with each value appended that is not yet an element, tested
 *   against the list as it grows (a value given twice goes in once).
 *   Without values the list argument comes back as it is, unsplit.
 */
int LextendObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc < 2) {
        Tcl_WrongNumArgs(interp, 1, objv, "list ?value ...?");
        return TCL_ERROR;
    }
    WorkingList work(objc, objv);
    for (int i = 2; i < objc; ++i) {
        Tcl_Size count;
        Tcl_Obj **elems;
        if (Tcl_ListObjGetElements(interp, work.get(), &count, &elems) != TCL_OK) {
            return TCL_ERROR;
        }
        std::string_view value = StringOf(objv[i]);
        Tcl_Size j = 0;
        while (j < count && !SameString(elems[j], value)) {
            ++j;
        }
        if (j == count && Tcl_ListObjAppendElement(interp, work.writable(), objv[i]) != TCL_OK) {
            return TCL_ERROR;
        }
    }
    return work.setResult(interp);
}

/*
 * lshrink list ?value ...?
 *   The list without every element that equals one of the values.
 */
int LshrinkObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc < 2) {
        Tcl_WrongNumArgs(interp, 1, objv, "list ?value ...?");
        return TCL_ERROR;
    }
    WorkingList work(objc, objv);
    Tcl_Size count;
    Tcl_Obj **elems;
    if (Tcl_ListObjGetElements(interp, work.get(), &count, &elems) != TCL_OK) {
        return TCL_ERROR;
    }
    Scratch<std::string_view> values;
    if (!TakeStrings(values, objv + 2, static_cast<std::size_t>(objc - 2))) {
        return OutOfMemory(interp);
    }
    std::size_t found = 0;
    Scratch<Tcl_Size> positions;
    if (values.size() != 0) {
        for (Tcl_Size i = 0; i < count; ++i) {
            if (FindString(elems[i], values.span()) < 0) {
                continue;
            }
            if (positions.data() == nullptr && !positions.allocate(static_cast<std::size_t>(count - i))) {
                return OutOfMemory(interp);
            }
            positions[found++] = i;
        }
    }
    if (found != 0 &&
        DeletePositions(interp, work, std::span<const Tcl_Size>(positions.data(), found)) != TCL_OK) {
        return TCL_ERROR;
    }
    return work.setResult(interp);
}

/*
 * lchange list value1 value2 ?value1 value2 ...?
 *   The list with each element that equals a value1 replaced by that pair's
 *   value2 (the leftmost matching pair wins).  Each element is looked at
 *   once, as it was before the command, so replacements do not chain.
 */
int LchangeObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc < 2 || objc % 2 != 0) {
        Tcl_WrongNumArgs(interp, 1, objv, "list value1 value2 ?value1 value2 ...?");
        return TCL_ERROR;
    }
    WorkingList work(objc, objv);
    Tcl_Size count;
    Tcl_Obj **elems;
    if (Tcl_ListObjGetElements(interp, work.get(), &count, &elems) != TCL_OK) {
        return TCL_ERROR;
    }
    Scratch<std::string_view> from;
    if (!TakeStrings(from, objv + 2, static_cast<std::size_t>(objc - 2) / 2, 2)) {
        return OutOfMemory(interp);
    }
    if (from.size() == 1) {
        return ChangeOne(interp, work, objv[3], from[0]);
    }
    for (Tcl_Size i = 0; i < count && from.size() != 0; ++i) {
        int pair = FindString(elems[i], from.span());
        if (pair < 0) {
            continue;
        }
        Tcl_Obj *list = work.writable();
        if (Tcl_ListObjReplace(interp, list, i, 1, 1, &objv[3 + 2 * pair]) != TCL_OK ||
            Tcl_ListObjGetElements(interp, list, &count, &elems) != TCL_OK) {
            return TCL_ERROR;
        }
    }
    return work.setResult(interp);
}

/*
 * lassign list ?varName ...?
 *   Sets the variables, left to right, to the list's elements and returns
 *   the elements that no variable received.  Names beyond the element count
 *   are left untouched (neither set nor unset).  A failed assignment ends
 *   the command; the variables set before it keep their values.
 */
int LassignObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc < 2) {
        Tcl_WrongNumArgs(interp, 1, objv, "list ?varName ...?");
        return TCL_ERROR;
    }
    Tcl_Size count;
    Tcl_Obj **elems;
    if (Tcl_ListObjGetElements(interp, objv[1], &count, &elems) != TCL_OK) {
        return TCL_ERROR;
    }
    Tcl_Size assigned = count < objc - 2 ? count : objc - 2;

    // One copy of the list, held by nobody else, keeps every element alive:
    // setting a variable may free the argument's element array (a name word
    // that is the list object itself is turned into a variable name; a trace
    // may shimmer the list).  What no variable received is then what is left
    // of the copy once the assigned elements are cut from its front.
    ObjRef copy(Tcl_NewListObj(count, elems));
    Tcl_Obj **values;
    if (Tcl_ListObjGetElements(interp, copy.get(), &count, &values) != TCL_OK) {
        return TCL_ERROR;
    }
    for (Tcl_Size i = 0; i < assigned; ++i) {
        if (Tcl_ObjSetVar2(interp, objv[i + 2], nullptr, values[i], TCL_LEAVE_ERR_MSG) == nullptr) {
            return TCL_ERROR;
        }
    }
    if (assigned > 0 && Tcl_ListObjReplace(interp, copy.get(), 0, assigned, 0, nullptr) != TCL_OK) {
        return TCL_ERROR;
    }
    Tcl_SetObjResult(interp, copy.get());
    return TCL_OK;
}

/*
 * lmirror list
 *   A list holding the elements of list in reverse order.  The argument is
 *   not changed where anyone could see it: as Tcl's own [lreverse] does, a
 *   list that nobody else holds (and whose elements no other list shares) is
 *   reversed in place and returned.
 */
int LmirrorObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 2) {
        Tcl_WrongNumArgs(interp, 1, objv, "list");
        return TCL_ERROR;
    }
    if (Tcl_ObjCmdProc *reverse = TclsReverse()) {
        return reverse(nullptr, interp, objc, objv);
    }
    return MirrorByPieces(interp, objv[1]);
}
