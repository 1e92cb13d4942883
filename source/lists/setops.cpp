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
#include "lists/concat_text_core.h"
#include "lists/setops.h"
#include "lists/sorted_set_core.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

const char kSetSyntax[] = "list ?list ...?";

/* The most elements a set is made of: a list's limit, and the 32-bit item
 * numbers of the sort keys (whose top value marks an absent member). */
constexpr std::size_t kMostElements =
    std::min<std::size_t>(static_cast<std::size_t>(TCL_SIZE_MAX), 0xfffffffeu);

/* The elements of list, or TCL_ERROR with Tcl's message. */
int SplitList(Tcl_Interp *interp, Tcl_Obj *list, std::span<Tcl_Obj *const> *elemsPtr)
{
    Tcl_Size count;
    Tcl_Obj **elems;
    if (Tcl_ListObjGetElements(interp, list, &count, &elems) != TCL_OK) {
        return TCL_ERROR;
    }
    *elemsPtr = {elems, static_cast<std::size_t>(count)};
    return TCL_OK;
}

/* The lists that the elements of [concat]'s joined text come from, in
 * order, into pieces: each list argument that reads as the same elements
 * in place (a list whose text does not run on into the next one's), and
 * for each run of arguments that must be joined as text, their joined text
 * (held by held).  Arguments that add nothing are left out.  Their number
 * goes to *countPtr.  TCL_ERROR with Tcl's message when the joined text is
 * not a list. */
int JoinedPieces(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[], Tcl_Obj **pieces,
                 std::size_t *countPtr, HeldRefs<8> *held)
{
    // Looked up once: Tcl_GetObjType takes Tcl's global mutex.
    static const Tcl_ObjType *const listType = Tcl_GetObjType("list");
    std::span<Tcl_Obj *const> elems;
    std::size_t count = 0;
    int i = 0;
    while (i < objc) {
        Tcl_Obj *list = objv[i];
        if (list->bytes == nullptr && listType != nullptr && list->typePtr == listType) {
            // Its text would be made from its elements: it reads as them.
            pieces[count++] = list;
            ++i;
            continue;
        }
        std::string_view text = zv::concat::trimmed(StringOf(list));
        if (text.empty()) {
            ++i;
            continue;
        }
        if (!zv::concat::runsOn(text) && SplitList(nullptr, list, &elems) == TCL_OK) {
            pieces[count++] = list;
            ++i;
            continue;
        }
        // A run of arguments joined as text, from this one to the first one
        // after which the joined text is a list that ends there.  Trying
        // costs a join and a parse; after a failed try the next waits until
        // the run has doubled in size, so that all tries together cost no
        // more than a few joins of the whole run.
        std::size_t size = 0, tried = 0;
        for (int k = i; k < objc; ++k) {
            std::string_view kText = StringOf(objv[k]);
            size += kText.size();
            bool last = k + 1 == objc;
            kText = zv::concat::trimmed(kText);
            // (The first argument alone has been read already.)
            if (!last && (k == i || kText.empty() || zv::concat::runsOn(kText) || size < 2 * tried)) {
                continue;
            }
            ObjRef joined(Tcl_ConcatObj(k - i + 1, objv + i));
            if (SplitList(last ? interp : nullptr, joined.get(), &elems) == TCL_OK) {
                held->hold(joined.get());
                pieces[count++] = joined.get();
                i = k + 1;
                break;
            }
            if (last) {
                return TCL_ERROR;
            }
            tried = size;
        }
    }
    *countPtr = count;
    return TCL_OK;
}

/* The elements of the lists that [concat] would join objv[0] to
 * objv[objc - 1] into: those of a single list in place, those of several
 * lined up in gathered (pointers only: the lists and held hold them). */
int ReadAsJoined(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[], HeldRefs<8> *held,
                 Scratch<Tcl_Obj *> *gathered, std::span<Tcl_Obj *const> *elemsPtr)
{
    LocalRoom<Tcl_Obj *, 8> pieceRoom(static_cast<std::size_t>(objc));
    Tcl_Obj **pieces = pieceRoom.data();
    if (pieces == nullptr || !held->ready()) {
        return OutOfMemory(interp);
    }
    std::size_t count;
    if (JoinedPieces(interp, objc, objv, pieces, &count, held) != TCL_OK) {
        return TCL_ERROR;
    }
    // The pieces are lists now; reading them again only looks their
    // elements up (nothing since has changed a list).
    std::size_t total = 0, filled = 0;
    std::span<Tcl_Obj *const> elems, only;
    for (std::size_t p = 0; p < count; ++p) {
        if (SplitList(interp, pieces[p], &elems) != TCL_OK) {
            return TCL_ERROR;
        }
        if (!elems.empty()) {
            only = elems;
            total += elems.size();
            ++filled;
        }
    }
    if (total > kMostElements) {
        return OutOfMemory(interp);
    }
    if (filled <= 1) {
        *elemsPtr = only;
        return TCL_OK;
    }
    if (!gathered->allocate(total)) {
        return OutOfMemory(interp);
    }
    std::size_t at = 0;
    for (std::size_t p = 0; p < count; ++p) {
        SplitList(nullptr, pieces[p], &elems);
        std::copy(elems.begin(), elems.end(), gathered->data() + at);
        at += elems.size();
    }
    *elemsPtr = {gathered->data(), total};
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

/* The full comparison behind a member key (whose item is its place among
 * the sorted keys of the first list's elements) and the key of an element
 * of another list. */
struct MemberTie {
    Tcl_Obj *const *first;
    const zv::sset::Key *sorted;
    Tcl_Obj *const *second;
};

int CompareMember(const void *context, std::uint32_t member, std::uint32_t b)
{
    auto *tie = static_cast<const MemberTie *>(context);
    return CompareObjStrings(&tie->first[tie->sorted[member].item], &tie->second[b]);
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
            result.reset(Tcl_NewListObj(static_cast<Tcl_Size>(n), piece));
        } else if (Tcl_ListObjReplace(nullptr, result.get(), static_cast<Tcl_Size>(i), 0,
                                      static_cast<Tcl_Size>(n), piece) != TCL_OK) {
            return OutOfMemory(interp);
        }
    }
    if (result) {
        Tcl_SetObjResult(interp, result.get());
    } else {
        Tcl_ResetResult(interp);
    }
    return TCL_OK;
}

/* A batch of the keys and hashes of strings of a list after their first
 * skip bytes (which the strings must all have, else they get the length
 * kForeign), with the objects and strings further on fetched ahead (see
 * BuildKeys). */
class KeyedBatch {
  public:
    static constexpr std::size_t kSize = 32;
    static constexpr std::uint32_t kForeign = 0xffffffffu;

    /* Fills the batch from element start of elems on and returns its size.
     * first holds the skip bytes that the strings must begin with (or is
     * empty, when they are known to). */
    std::size_t fill(std::span<Tcl_Obj *const> elems, std::size_t start, std::size_t skip,
                     std::string_view first) noexcept
    {
        constexpr std::size_t kObjectsAhead = 3 * kSize, kStringsAhead = 2 * kSize;
        std::size_t n = std::min(kSize, elems.size() - start);
        for (std::size_t j = 0; j < n; ++j) {
            std::size_t i = start + j;
            if (i + kObjectsAhead < elems.size()) {
                __builtin_prefetch(elems[i + kObjectsAhead]);
            }
            if (i + kStringsAhead < elems.size()) {
                if (const char *bytes = elems[i + kStringsAhead]->bytes) {
                    __builtin_prefetch(bytes + skip);
                }
            }
            std::string_view text = StringOf(elems[i]);
            if (text.size() < skip ||
                (!first.empty() && std::memcmp(text.data(), first.data(), skip) != 0)) {
                keys_[j] = zv::sset::Key{0, kForeign, static_cast<std::uint32_t>(i)};
                hashes_[j] = 0;
                continue;
            }
            text.remove_prefix(skip);
            keys_[j] = zv::sset::makeKey(text, static_cast<std::uint32_t>(i));
            hashes_[j] = zv::sset::hashOf(text, keys_[j]);
        }
        count_ = n;
        return n;
    }
    void fetchSlots(const zv::sset::MemberTable &table) const noexcept
    {
        for (std::size_t j = 0; j < count_; ++j) {
            __builtin_prefetch(table.slotFor(hashes_[j]));
        }
    }
    std::size_t size() const noexcept { return count_; }
    const zv::sset::Key &key(std::size_t j) const noexcept { return keys_[j]; }
    std::uint32_t hash(std::size_t j) const noexcept { return hashes_[j]; }

  private:
    zv::sset::Key keys_[kSize];
    std::uint32_t hashes_[kSize];
    std::size_t count_ = 0;
};

/* Calls step(key, hash) for the key and hash of each element of elems, in
 * order (see KeyedBatch).  The batches overlap: while one is stepped
 * through, the table slots of the next are on their way. */
template <class Step>
void ForEachKeyed(std::span<Tcl_Obj *const> elems, std::size_t skip, std::string_view first,
                  const zv::sset::MemberTable &table, Step step)
{
    KeyedBatch batches[2];
    if (elems.empty()) {
        return;
    }
    batches[0].fill(elems, 0, skip, first);
    batches[0].fetchSlots(table);
    for (std::size_t start = 0, b = 0; start < elems.size(); start += KeyedBatch::kSize, b ^= 1) {
        std::size_t next = start + KeyedBatch::kSize;
        if (next < elems.size()) {
            batches[b ^ 1].fill(elems, next, skip, first);
            batches[b ^ 1].fetchSlots(table);
        }
        const KeyedBatch &batch = batches[b];
        for (std::size_t j = 0; j < batch.size(); ++j) {
            step(batch.key(j), batch.hash(j));
        }
    }
}

/* The keys of the distinct strings of elems (after their first skip bytes,
 * which all of them share), in the order they first come, into members,
 * each put into table with its number there.  Returns their number. */
std::size_t CollectMembers(std::span<Tcl_Obj *const> elems, std::size_t skip, zv::sset::MemberTable &table,
                           zv::sset::Key *members)
{
    std::size_t size = 0;
    MemberTie memberTie{elems.data(), members, elems.data()};
    zv::sset::Tie tie{CompareMember, &memberTie};
    ForEachKeyed(elems, skip, {}, table, [&](const zv::sset::Key &key, std::uint32_t hash) {
        auto member = static_cast<std::uint32_t>(size);
        if (table.findOrPut(key, member, hash, tie) == zv::sset::MemberTable::kAbsent) {
            members[size++] = key;
        }
    });
    return size;
}

/* Marks the members that the elements of other hold: each element is
 * looked up in table (after the skip bytes that every member begins with,
 * first; an element without them is no member). */
void MarkMembers(std::span<Tcl_Obj *const> elems, const zv::sset::Key *members, std::span<Tcl_Obj *const> other,
                 std::size_t skip, std::string_view first, const zv::sset::MemberTable &table,
                 zv::sset::MemberMarks &marks)
{
    MemberTie memberTie{elems.data(), members, other.data()};
    zv::sset::Tie tie{CompareMember, &memberTie};
    zv::sset::MemberMarks::ListMarking marking = marks.startList();
    ForEachKeyed(other, skip, first, table, [&](const zv::sset::Key &key, std::uint32_t hash) {
        if (key.length == KeyedBatch::kForeign) {
            return;
        }
        std::uint32_t member = table.find(key, hash, tie);
        if (member != zv::sset::MemberTable::kAbsent) {
            marking.see(member);
        }
    });
    marks.endList(marking);
}

/* The lists of objv[1] to objv[objc - 1] are read in place, as Tcl's own
 * list commands read them (their list forms are kept for later use), left
 * to right, so that the first one that is not a list is the error; the
 * first one's elements go to *firstPtr. */
int SplitLists(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[], std::span<Tcl_Obj *const> *firstPtr)
{
    if (SplitList(interp, objv[1], firstPtr) != TCL_OK) {
        return TCL_ERROR;
    }
    std::span<Tcl_Obj *const> other;
    for (int i = 2; i < objc; ++i) {
        if (SplitList(interp, objv[i], &other) != TCL_OK) {
            return TCL_ERROR;
        }
    }
    return TCL_OK;
}

/* Sets as the result the elements of elems, sorted without repeats (keys
 * after the first skip bytes, which all of them share). */
int SetSortedSet(Tcl_Interp *interp, std::span<Tcl_Obj *const> elems, std::size_t skip)
{
    LocalRoom<zv::sset::Key, 64> keys(2 * elems.size());
    if (keys.data() == nullptr) {
        return OutOfMemory(interp);
    }
    std::size_t size = SortedKeys(elems, skip, keys.data(), true);
    return SetResultList(interp, elems, {keys.data(), size});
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
 *   brace opened in one argument may be closed in the next.  Each list
 *   whose elements the join would only line up is read in place instead
 *   (its own list form, kept for later use); only arguments whose text runs
 *   on into the next one's are joined as text.
 */
int LunionObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc < 2) {
        Tcl_WrongNumArgs(interp, 1, objv, kSetSyntax);
        return TCL_ERROR;
    }
    HeldRefs<8> held(static_cast<std::size_t>(objc - 1));
    Scratch<Tcl_Obj *> gathered;
    std::span<Tcl_Obj *const> elems;
    if (ReadAsJoined(interp, objc - 1, objv + 1, &held, &gathered, &elems) != TCL_OK) {
        return TCL_ERROR;
    }
    zv::sset::CommonStart common;
    SeeCommonStart(elems, &common);
    // The new list takes its own references before the joined texts go.
    return SetSortedSet(interp, elems, common.length());
}

/*
 * linter list ?list ...?   (client data 1)
 * lminus list ?list ...?   (client data 0)
 *   The sorted set of the elements of the first list that occur in every
 *   further list (linter) or in none of them (lminus).  The distinct
 *   strings of the first list go into a hash table once; each element of a
 *   further list is looked up in it and marks the member it finds; the
 *   members that are left are sorted at the end.  Every list is read, even
 *   once no member is left, so a malformed list anywhere is an error.
 */
int LinterMinusObjCmd(ClientData clientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc < 2) {
        Tcl_WrongNumArgs(interp, 1, objv, kSetSyntax);
        return TCL_ERROR;
    }
    bool intersect = clientData != nullptr;

    // Nothing here runs a script, so the first list's elements, which the
    // members refer to, stay held by that list until the result takes
    // them; reading a later list as a list changes only that argument's
    // internal form, and reading an element's string never changes a
    // list's.  The lists are never reordered.
    std::span<Tcl_Obj *const> elems, other;
    if (SplitLists(interp, objc, objv, &elems) != TCL_OK) {
        return TCL_ERROR;
    }
    zv::sset::CommonStart common;
    SeeCommonStart(elems, &common);
    std::size_t skip = common.length();
    std::size_t n = elems.size();
    if (n > kMostElements) {
        return OutOfMemory(interp);
    }
    if (objc == 2 || n == 0) {
        return SetSortedSet(interp, elems, skip);  // the first list alone
    }

    // The distinct strings of the first list (its members) go into a hash
    // table as they come, unsorted: members[m] is the key of member m, made
    // after the bytes that all strings of the first list share (so a string
    // of a further list that lacks them is no member), and the table holds
    // the member numbers.  Each element of a further list is looked up
    // there and marks the member it finds.  Only the members left are
    // sorted, at the end; the second half of members is the sort's scratch
    // room.
    const std::size_t slotCount = zv::sset::MemberTable::slotsFor(n);
    LocalRoom<zv::sset::Key, 64> slots(slotCount), members(2 * n);
    LocalRoom<std::uint32_t, 32> markRoom(n);
    if (slots.data() == nullptr || members.data() == nullptr || markRoom.data() == nullptr) {
        return OutOfMemory(interp);
    }
    zv::sset::MemberTable table(slots.span());
    std::size_t size = CollectMembers(elems, skip, table, members.data());
    zv::sset::MemberMarks marks({markRoom.data(), size}, intersect);
    std::string_view first = StringOf(elems[0]).substr(0, skip);
    for (int i = 2; i < objc && marks.left() != 0; ++i) {
        SplitList(nullptr, objv[i], &other);
        MarkMembers(elems, members.data(), other, skip, first, table, marks);
    }

    // The members left, sorted.
    std::size_t kept = marks.keepLeft(std::span<zv::sset::Key>(members.data(), size));
    ElementTie elementTie{elems.data(), elems.data()};
    zv::sset::Tie tie{CompareElements, &elementTie};
    zv::sset::sortKeys({members.data(), kept}, {members.data() + n, kept}, tie);
    return SetResultList(interp, elems, {members.data(), kept});
}
