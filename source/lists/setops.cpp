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

/* The elements of one or more lists as one sequence, numbered across them
 * from 0, read in place: no array as long as them all is made, unless
 * gather() lines a few of them up.  The lists (or whoever holds them) keep
 * the elements. */
class Elements {
  public:
    explicit Elements(std::span<Tcl_Obj *const> only) noexcept : Elements(1)
    {
        add(only);
    }
    /* Room for up to count lists; ready() is false when it cannot be had. */
    explicit Elements(std::size_t count) noexcept : starts_(count), lists_(count) {}
    Elements(const Elements &) = delete;
    Elements &operator=(const Elements &) = delete;

    bool ready() const noexcept { return starts_.ok() && lists_.ok(); }
    void add(std::span<Tcl_Obj *const> list) noexcept
    {
        starts_[count_] = size_;
        lists_[count_++] = list;
        size_ += list.size();
        flat_ = count_ == 1 ? list.data() : nullptr;
    }
    /* Lines the elements of several lists up in one array, which place()
     * then reads straight (for a few elements, the copy costs less than
     * finding each one's list).  False when the room cannot be had. */
    bool gather() noexcept
    {
        if (flat_ != nullptr || size_ == 0) {
            return true;
        }
        if (!gathered_.allocate(size_)) {
            return false;
        }
        for (std::size_t l = 0; l < count_; ++l) {
            std::copy(lists_[l].begin(), lists_[l].end(), gathered_.data() + starts_[l]);
        }
        flat_ = gathered_.data();
        return true;
    }
    std::size_t size() const noexcept { return size_; }
    std::size_t lists() const noexcept { return count_; }
    std::span<Tcl_Obj *const> list(std::size_t l) const noexcept { return lists_[l]; }
    std::size_t start(std::size_t l) const noexcept { return starts_[l]; }

    /* Where element item is held.  The list it is in is found without a
     * branch (which list an item of a sorted set is in follows no pattern):
     * the last one that starts at or before it. */
    Tcl_Obj *const *place(std::size_t item) const noexcept
    {
        if (flat_ != nullptr) {
            return flat_ + item;
        }
        const std::size_t *base = starts_.data();
        for (std::size_t len = count_; len > 1;) {
            std::size_t half = len / 2;
            base += base[half] <= item ? half : 0;
            len -= half;
        }
        std::size_t l = static_cast<std::size_t>(base - starts_.data());
        return lists_[l].data() + (item - *base);
    }

  private:
    LocalRoom<std::size_t, 8> starts_;
    LocalRoom<std::span<Tcl_Obj *const>, 8> lists_;
    std::size_t count_ = 0;
    std::size_t size_ = 0;
    Tcl_Obj *const *flat_ = nullptr;
    Scratch<Tcl_Obj *> gathered_;
};

/* Below this many elements, those of several lists are lined up in one
 * array (see Elements::gather). */
constexpr std::size_t kGatherBelow = std::size_t{1} << 16;

/* The elements of the lists that [concat] would join objv[0] to
 * objv[objc - 1] into, into elems (which has room for objc lists): those of
 * each list in place (the lists and held hold them). */
int ReadAsJoined(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[], HeldRefs<8> *held, Elements *elems)
{
    LocalRoom<Tcl_Obj *, 8> pieceRoom(static_cast<std::size_t>(objc));
    Tcl_Obj **pieces = pieceRoom.data();
    if (pieces == nullptr || !held->ready() || !elems->ready()) {
        return OutOfMemory(interp);
    }
    std::size_t count;
    if (JoinedPieces(interp, objc, objv, pieces, &count, held) != TCL_OK) {
        return TCL_ERROR;
    }
    // The pieces are lists now; reading them again only looks their
    // elements up (nothing since has changed a list).
    std::span<Tcl_Obj *const> list;
    for (std::size_t p = 0; p < count; ++p) {
        if (SplitList(interp, pieces[p], &list) != TCL_OK) {
            return TCL_ERROR;
        }
        if (!list.empty()) {
            elems->add(list);
        }
    }
    if (elems->size() > kMostElements || (elems->size() < kGatherBelow && !elems->gather())) {
        return OutOfMemory(interp);
    }
    return TCL_OK;
}

/* The full comparison behind two sort keys with equal prefixes, for keys of
 * the elements of first and of second (the same elements when sorting, two
 * lists when merging). */
struct ElementTie {
    const Elements *first;
    const Elements *second;
};

int CompareElements(const void *context, std::uint32_t a, std::uint32_t b)
{
    auto *tie = static_cast<const ElementTie *>(context);
    return CompareObjStrings(tie->first->place(a), tie->second->place(b));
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
void BuildKeys(std::span<Tcl_Obj *const> elems, std::size_t skip, zv::sset::Key *keys, std::size_t firstItem)
{
    constexpr std::size_t kObjectsAhead = 16, kStringsAhead = 8;
    std::size_t n = elems.size(), i = 0;
    for (; i + kObjectsAhead < n; ++i) {
        __builtin_prefetch(elems[i + kObjectsAhead]);
        if (const char *bytes = elems[i + kStringsAhead]->bytes) {
            __builtin_prefetch(bytes + skip);
        }
        keys[i] = zv::sset::makeKey(StringOf(elems[i]).substr(skip), static_cast<std::uint32_t>(firstItem + i));
    }
    for (; i < n; ++i) {
        keys[i] = zv::sset::makeKey(StringOf(elems[i]).substr(skip), static_cast<std::uint32_t>(firstItem + i));
    }
}

/* The result list of elements of elems, given by their places there, made
 * with room for the elements it will hold (Tcl 8.5 and later keep a count
 * without elements as room) from pieces of them.  Places and objects lie
 * all over memory: a place's pointer is fetched as it comes, each piece's
 * objects while the piece is gathered, before the list takes its
 * references to them, so that the loads overlap instead of waiting for one
 * another.  A list of one piece is made from it. */
class ResultList {
  public:
    ResultList(const Elements &elems, std::size_t room) noexcept : elems_(elems), room_(room) {}

    /* False when the list cannot grow (out of memory). */
    bool add(std::uint32_t item) noexcept
    {
        Tcl_Obj *const *place = elems_.place(item);
        if (room_ <= kPiece) {
            piece_[count_++] = *place;  // one piece, in the cache
            return true;
        }
        __builtin_prefetch(place);
        places_[count_++] = place;
        return count_ < kPiece || flush();
    }
    /* Sets the list as the result. */
    int finish(Tcl_Interp *interp) noexcept
    {
        if (!flush()) {
            return OutOfMemory(interp);
        }
        if (list_) {
            Tcl_SetObjResult(interp, list_.get());
        } else {
            Tcl_ResetResult(interp);
        }
        return TCL_OK;
    }

  private:
    static constexpr std::size_t kPiece = 256;

    bool flush() noexcept
    {
        if (count_ == 0) {
            return true;
        }
        auto n = static_cast<Tcl_Size>(count_);
        count_ = 0;
        if (room_ <= kPiece) {
            list_.reset(Tcl_NewListObj(n, piece_));
            return true;
        }
        for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j) {
            piece_[j] = *places_[j];
            __builtin_prefetch(piece_[j], 1);
        }
        if (!list_) {
            list_.reset(Tcl_NewListObj(TclFeatures().listRoom ? static_cast<Tcl_Size>(room_) : 0, nullptr));
        }
        if (Tcl_ListObjReplace(nullptr, list_.get(), filled_, 0, n, piece_) != TCL_OK) {
            return false;
        }
        filled_ += n;
        return true;
    }

    const Elements &elems_;
    Tcl_Obj *const *places_[kPiece];
    Tcl_Obj *piece_[kPiece];
    std::size_t count_ = 0;
    std::size_t room_;
    Tcl_Size filled_ = 0;
    ObjRef list_;
};

/* Sets as the result the list of the elements that keys point to. */
int SetResultList(Tcl_Interp *interp, const Elements &elems,
                  std::span<const zv::sset::Key> keys)
{
    ResultList result(elems, keys.size());
    for (const zv::sset::Key &key : keys) {
        if (!result.add(key.item)) {
            return OutOfMemory(interp);
        }
    }
    return result.finish(interp);
}

/* Sets as the result the elements that the sorted keys of first and of
 * second point to, merged in order, with a string that both hold once.
 * Neither holds a string twice. */
int SetMergedResult(Tcl_Interp *interp, const Elements &elems,
                    std::span<const zv::sset::Key> first, std::span<const zv::sset::Key> second,
                    const zv::sset::Tie &tie)
{
    ResultList result(elems, first.size() + second.size());
    std::size_t i = 0, j = 0;
    while (i < first.size() && j < second.size()) {
        int order = zv::sset::compareKeys(first[i], second[j], tie);
        std::uint32_t item = order <= 0 ? first[i].item : second[j].item;
        i += order <= 0;
        j += order >= 0;
        if (!result.add(item)) {
            return OutOfMemory(interp);
        }
    }
    for (std::span<const zv::sset::Key> rest : {first.subspan(i), second.subspan(j)}) {
        for (const zv::sset::Key &key : rest) {
            if (!result.add(key.item)) {
                return OutOfMemory(interp);
            }
        }
    }
    return result.finish(interp);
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
    void fetchKeys(const zv::sset::MemberTable &table) const noexcept
    {
        for (std::size_t j = 0; j < count_; ++j) {
            if (const zv::sset::Key *key = table.firstKeyFor(hashes_[j])) {
                __builtin_prefetch(key);
            }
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

/* From this many members on, their keys are fetched ahead (below, they
 * mostly stay in the cache). */
constexpr std::size_t kKeysAheadMin = std::size_t{1} << 14;

/* Calls step(key, hash) for the key and hash of each element of elems, in
 * order (see KeyedBatch).  The batches overlap: while one is stepped
 * through, the member keys in the first slots of the next are on their way
 * (for a table of at least kKeysAheadMin members), and the slots of the
 * two after it, which have arrived when their keys are fetched. */
template <class Step>
void ForEachKeyed(std::span<Tcl_Obj *const> elems, std::size_t skip, std::string_view first,
                  const zv::sset::MemberTable &table, std::size_t members, Step step)
{
    const bool keysAhead = members >= kKeysAheadMin;
    constexpr std::size_t kBatch = KeyedBatch::kSize, kRing = 4;
    KeyedBatch batches[kRing];
    const std::size_t n = elems.size();
    auto fillFrom = [&](std::size_t start) {
        KeyedBatch &batch = batches[(start / kBatch) % kRing];
        batch.fill(elems, start, skip, first);
        batch.fetchSlots(table);
    };
    auto fetchKeysFrom = [&](std::size_t start) {
        if (keysAhead) {
            batches[(start / kBatch) % kRing].fetchKeys(table);
        }
    };
    for (std::size_t start = 0; start < 3 * kBatch && start < n; start += kBatch) {
        fillFrom(start);
    }
    fetchKeysFrom(0);
    for (std::size_t start = 0; start < n; start += kBatch) {
        if (start + 3 * kBatch < n) {
            fillFrom(start + 3 * kBatch);
        }
        if (start + kBatch < n) {
            fetchKeysFrom(start + kBatch);
        }
        const KeyedBatch &batch = batches[(start / kBatch) % kRing];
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
    Elements own(elems);
    ElementTie elementTie{&own, &own};
    zv::sset::Tie tie{CompareElements, &elementTie};
    ForEachKeyed(elems, skip, {}, table, elems.size(), [&](const zv::sset::Key &key, std::uint32_t hash) {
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
void MarkMembers(std::span<Tcl_Obj *const> elems, std::span<Tcl_Obj *const> other, std::size_t skip,
                 std::string_view first, const zv::sset::MemberTable &table, zv::sset::MemberMarks &marks)
{
    Elements own(elems), others(other);
    ElementTie elementTie{&own, &others};
    zv::sset::Tie tie{CompareElements, &elementTie};
    zv::sset::MemberMarks::ListMarking marking = marks.startList();
    ForEachKeyed(other, skip, first, table, marks.members(), [&](const zv::sset::Key &key, std::uint32_t hash) {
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

/* From this many keys on, a set is sorted in two halves that are merged as
 * its result list is made: the sort's scratch room (as large as what it
 * sorts) is then half the keys', and it is given back before the list is
 * made.  Fewer keys have their scratch room in one allocation with them. */
constexpr std::size_t kHalvesMin = std::size_t{1} << 16;

/* Sets as the result the elements of elems, sorted without repeats (keys
 * after the first skip bytes, which all of them share). */
int SetSortedSet(Tcl_Interp *interp, const Elements &elems, std::size_t skip)
{
    const std::size_t n = elems.size();
    const bool halves = n >= kHalvesMin;
    LocalRoom<zv::sset::Key, 64> keys(halves ? n : 2 * n);
    if (keys.data() == nullptr) {
        return OutOfMemory(interp);
    }
    for (std::size_t l = 0; l < elems.lists(); ++l) {
        BuildKeys(elems.list(l), skip, keys.data() + elems.start(l), elems.start(l));
    }
    ElementTie elementTie{&elems, &elems};
    zv::sset::Tie tie{CompareElements, &elementTie};
    std::span<zv::sset::Key> first = keys.span().first(n), second;
    if (!halves) {
        zv::sset::sortKeys(first, keys.span().subspan(n), tie);
        return SetResultList(interp, elems, first.first(zv::sset::uniqueSorted(first, tie)));
    }
    second = first.subspan(n / 2);
    first = first.first(n / 2);
    {
        LocalRoom<zv::sset::Key, 64> scratch(second.size());
        if (scratch.data() == nullptr) {
            return OutOfMemory(interp);
        }
        zv::sset::sortKeys(first, scratch.span().first(first.size()), tie);
        zv::sset::sortKeys(second, scratch.span(), tie);
    }
    first = first.first(zv::sset::uniqueSorted(first, tie));
    second = second.first(zv::sset::uniqueSorted(second, tie));
    return SetMergedResult(interp, elems, first, second, tie);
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
    Elements elems(static_cast<std::size_t>(objc - 1));
    if (ReadAsJoined(interp, objc - 1, objv + 1, &held, &elems) != TCL_OK) {
        return TCL_ERROR;
    }
    zv::sset::CommonStart common;
    for (std::size_t l = 0; l < elems.lists(); ++l) {
        SeeCommonStart(elems.list(l), &common);
    }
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
        return SetSortedSet(interp, Elements(elems), skip);  // the first list alone
    }

    // The distinct strings of the first list (its members) go into a hash
    // table as they come, unsorted: members[m] is the key of member m, made
    // after the bytes that all strings of the first list share (so a string
    // of a further list that lacks them is no member), and the table holds
    // the member numbers.  Each element of a further list is looked up
    // there and marks the member it finds.  Only the members left are
    // sorted, at the end, once the table and the marks are gone; the second
    // half of members is the sort's scratch room (only as much of it is
    // touched as there are members left).
    LocalRoom<zv::sset::Key, 64> members(2 * n);
    if (members.data() == nullptr) {
        return OutOfMemory(interp);
    }
    std::size_t kept;
    {
        LocalRoom<std::uint32_t, 128> slots(zv::sset::MemberTable::slotsFor(n));
        LocalRoom<std::uint32_t, 32> markRoom(n);
        if (slots.data() == nullptr || markRoom.data() == nullptr) {
            return OutOfMemory(interp);
        }
        zv::sset::MemberTable table(slots.span(), members.data());
        std::size_t size = CollectMembers(elems, skip, table, members.data());
        zv::sset::MemberMarks marks({markRoom.data(), size}, intersect);
        std::string_view first = StringOf(elems[0]).substr(0, skip);
        for (int i = 2; i < objc && marks.left() != 0; ++i) {
            SplitList(nullptr, objv[i], &other);
            MarkMembers(elems, other, skip, first, table, marks);
        }
        kept = marks.keepLeft(std::span<zv::sset::Key>(members.data(), size));
    }

    // The members left, sorted.
    Elements own(elems);
    ElementTie elementTie{&own, &own};
    zv::sset::Tie tie{CompareElements, &elementTie};
    zv::sset::sortKeys({members.data(), kept}, {members.data() + n, kept}, tie);
    return SetResultList(interp, own, {members.data(), kept});
}
