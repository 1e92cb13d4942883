/*
 * glue.h --
 *
 *   The toolkit of the command procedures: helpers shared across command
 *   families, the one way to raise an error with its code, and the RAII
 *   holders that keep reference counts and scratch memory right on every
 *   path.
 */
#ifndef ZOVORMEL_INTERNAL_GLUE_H
#define ZOVORMEL_INTERNAL_GLUE_H

#include "internal/tcl_compat.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <new>
#include <span>
#include <string_view>
#include <utility>

/* ---- helpers shared across families ------------------------------------ */

/* Tcl_GetIndexFromObj's rules and messages, matched against this call's
 * names only (nothing is cached in the word).  entity is "option", "value"...
 * On failure the result holds Tcl's standard "bad ..."/"ambiguous ..."
 * message and errorCode is TCL LOOKUP INDEX entity word. */
int GetIndexFromNames(Tcl_Interp *interp, Tcl_Obj *word, std::span<Tcl_Obj *const> names,
                      const char *entity, Tcl_Size *indexPtr);

/* Sets a fixed message as the whole interpreter result. */
inline int SetErrorMessage(Tcl_Interp *interp, const char *message)
{
    Tcl_SetStringObj(Tcl_GetObjResult(interp), message, -1);
    return TCL_ERROR;
}

/* Sets errorCode to the list of words given.  Every error the library
 * raises itself sets one: Tcl's own code where the condition is Tcl's (a bad
 * index: TCL VALUE INDEX, as lindex), and ZOVORMEL CLASS ... for the
 * library's own conditions; errors passed on from Tcl's calls keep Tcl's. */
inline void SetErrorCode(Tcl_Interp *interp, std::initializer_list<const char *> words)
{
    Tcl_Obj *code = Tcl_NewListObj(0, nullptr);
    for (const char *word : words) {
        Tcl_ListObjAppendElement(nullptr, code, Tcl_NewStringObj(word, -1));
    }
    Tcl_SetObjErrorCode(interp, code);
}

/* The line, counted from 1 within the script that was evaluated last, on
 * which its error occurred: Tcl_GetErrorLine from Tcl 8.6 on, the public
 * field of the interpreter record that older interpreters keep it in. */
inline int ErrorLine(Tcl_Interp *interp)
{
#if TCL_MAJOR_VERSION >= 9
    return Tcl_GetErrorLine(interp);
#else
#if ZOVORMEL_HAVE_NR
    if (TclFeatures().nonRecursive) {
        return Tcl_GetErrorLine(interp);
    }
    return interp->errorLineDontUse;
#else
    return interp->errorLine;
#endif
#endif
}

/* Adds to errorInfo a line of where an error happened, in the form of
 * Tcl's own commands: "\n    (<what><separator><number>)", what the pieces
 * given, joined. */
inline void AddErrorInfoLine(Tcl_Interp *interp, std::initializer_list<std::string_view> what,
                             std::string_view separator, long long number)
{
    char digits[sizeof(long long) * 3 + 2];
    auto [end, failed] = std::to_chars(digits, digits + sizeof digits, number);
    (void)failed;  // the buffer holds every long long
    Tcl_DString text;
    Tcl_DStringInit(&text);
    Tcl_DStringAppend(&text, "\n    (", -1);
    for (std::string_view piece : what) {
        Tcl_DStringAppend(&text, piece.data(), static_cast<int>(piece.size()));
    }
    Tcl_DStringAppend(&text, separator.data(), static_cast<int>(separator.size()));
    Tcl_DStringAppend(&text, digits, static_cast<int>(end - digits));
    Tcl_DStringAppend(&text, ")", 1);
    Tcl_AddObjErrorInfo(interp, Tcl_DStringValue(&text), Tcl_DStringLength(&text));
    Tcl_DStringFree(&text);
}

/* Adds to errorInfo the line Tcl's own script-taking commands add after an
 * error in a script they evaluated: "\n    (<what> line <N>)", N the line
 * of the error within that script and what the pieces given, joined (for
 * example "\"for\" body", or "\"", the command word, " ... on\" handler"). */
inline void AddScriptLine(Tcl_Interp *interp, std::initializer_list<std::string_view> what)
{
    AddErrorInfoLine(interp, what, " line ", ErrorLine(interp));
}

/* The one message for scratch memory that cannot be had. */
inline int OutOfMemory(Tcl_Interp *interp)
{
    SetErrorCode(interp, {"ZOVORMEL", "MEMORY"});
    return SetErrorMessage(interp, "not enough memory");
}

/* An object's string representation, read straight from the object when it
 * has one (bytes and length are public fields of Tcl_Obj), else made by
 * Tcl.  Valid while the object keeps that representation. */
inline std::string_view StringOf(Tcl_Obj *obj)
{
    if (obj->bytes != nullptr) {
        return {obj->bytes, static_cast<std::size_t>(obj->length)};
    }
    Tcl_Size length;
    const char *bytes = Tcl_GetStringFromObj(obj, &length);
    return {bytes, static_cast<std::size_t>(length)};
}

/* A count or length as an integer object (64 bits wide from Tcl 9 on). */
inline Tcl_Obj *NewSizeObj(Tcl_Size value)
{
#if TCL_MAJOR_VERSION >= 9
    return Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(value));
#else
    return Tcl_NewIntObj(value);
#endif
}

/* The bytes of a value given to the binary commands, or nullptr.  Tcl 8
 * takes the low 8 bits of each character (stored digests and ciphertexts
 * rely on it).  Tcl 9 refuses a value holding a character above U+00FF as
 * its own [binary] and [zlib] do: nullptr, with Tcl's message and the error
 * code TCL VALUE BYTES left in interp (when it is not nullptr); *length is
 * then not to be read. */
inline const unsigned char *GetBytes(Tcl_Interp *interp, Tcl_Obj *obj, Tcl_Size *length)
{
#if TCL_MAJOR_VERSION >= 9
    return Tcl_GetBytesFromObj(interp, obj, length);
#else
    (void)interp;
    return Tcl_GetByteArrayFromObj(obj, length);
#endif
}

/* Keywords and switches in fixed positions ("catch", "-force", ...) are
 * compared exactly, byte by byte, with no abbreviation. */
inline bool IsKeyword(Tcl_Obj *word, std::string_view keyword)
{
    return StringOf(word) == keyword;
}

/* Small integers carried as client data (variant selectors, completion
 * codes in callback slots). */
inline ClientData AsClientData(int value)
{
    return reinterpret_cast<ClientData>(static_cast<std::intptr_t>(value));
}
inline int IntFromClientData(ClientData data)
{
    return static_cast<int>(reinterpret_cast<std::intptr_t>(data));
}

/* A command name made of a namespace and a name, of any length (Tcl's
 * dynamic string: on the stack for the usual short names). */
class CommandName {
  public:
    CommandName(std::string_view space, std::string_view name)
    {
        Tcl_DStringInit(&text_);
        Tcl_DStringAppend(&text_, space.data(), static_cast<int>(space.size()));
        Tcl_DStringAppend(&text_, name.data(), static_cast<int>(name.size()));
    }
    CommandName(const CommandName &) = delete;
    CommandName &operator=(const CommandName &) = delete;
    ~CommandName() { Tcl_DStringFree(&text_); }
    const char *c_str() noexcept { return Tcl_DStringValue(&text_); }

  private:
    Tcl_DString text_;
};

/* Where the library keeps Tcl's own [try] and [throw], whose global names
 * it turns into imports of them: ::zoVormel::builtin::NAME. */
class BuiltinName : public CommandName {
  public:
    explicit BuiltinName(std::string_view name) : CommandName("::zoVormel::builtin::", name) {}
};

/* ---- RAII holders -------------------------------------------------------- */

/* Owns one reference to a Tcl_Obj. */
class ObjRef {
  public:
    ObjRef() noexcept = default;
    explicit ObjRef(Tcl_Obj *obj) noexcept : obj_(obj)
    {
        if (obj_) {
            Tcl_IncrRefCount(obj_);
        }
    }
    ObjRef(const ObjRef &) = delete;
    ObjRef &operator=(const ObjRef &) = delete;
    ObjRef(ObjRef &&other) noexcept : obj_(std::exchange(other.obj_, nullptr)) {}
    ObjRef &operator=(ObjRef &&other) noexcept
    {
        if (this != &other) {
            reset();
            obj_ = std::exchange(other.obj_, nullptr);
        }
        return *this;
    }
    ~ObjRef() { reset(); }

    void reset(Tcl_Obj *obj = nullptr) noexcept
    {
        if (obj) {
            Tcl_IncrRefCount(obj);
        }
        if (obj_) {
            Tcl_DecrRefCount(obj_);
        }
        obj_ = obj;
    }
    Tcl_Obj *get() const noexcept { return obj_; }
    Tcl_Obj *operator->() const noexcept { return obj_; }
    explicit operator bool() const noexcept { return obj_ != nullptr; }

  private:
    Tcl_Obj *obj_ = nullptr;
};

/* Takes over a reference that a Tcl call handed to its caller (obj may be
 * null). */
inline ObjRef Adopt(Tcl_Obj *obj)
{
    ObjRef ref(obj);
    if (obj != nullptr) {
        Tcl_DecrRefCount(obj);
    }
    return ref;
}

/* Scratch memory of count elements of a trivially copyable type, taken with
 * Tcl_AttemptAlloc and released with Tcl_Free.  Interpreters before Tcl 8.4
 * have only Tcl_Alloc, which ends the process with a panic when the memory
 * cannot be had, as their own commands do.  The sanitizer build uses the
 * system allocator instead, so that the sanitizer sees every byte of it
 * (Tcl's threaded allocator would hide overruns inside its pools). */
template <class T>
class Scratch {
  public:
    Scratch() noexcept = default;
    explicit Scratch(std::size_t count) noexcept { allocate(count); }
    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;
    ~Scratch() { release(); }

    /* Returns false (and holds nothing) when count bytes cannot be had. */
    bool allocate(std::size_t count) noexcept
    {
        release();
        if (count == 0) {
            count_ = 0;
            return true;
        }
        if (count > std::numeric_limits<std::size_t>::max() / sizeof(T)) {
            return false;
        }
        const std::size_t bytes = count * sizeof(T);
#if defined(ZOVORMEL_SYSTEM_ALLOC)
        ptr_ = static_cast<T *>(std::malloc(bytes));
#else
        // Tcl 8 allocates at most 4 GiB at once (its sizes are unsigned
        // int): larger scratch areas come from the system, and are given
        // back to it.
        if (!TclFeatures().largeAlloc && bytes > std::numeric_limits<unsigned int>::max()) {
            ptr_ = static_cast<T *>(std::malloc(bytes));
            system_ = true;
#if ZOVORMEL_HAVE_ATTEMPT_ALLOC
        } else if (TclFeatures().attemptAlloc) {
            ptr_ = reinterpret_cast<T *>(Tcl_AttemptAlloc(static_cast<TclAllocSize>(bytes)));
#endif
        } else {
            ptr_ = reinterpret_cast<T *>(Tcl_Alloc(static_cast<TclAllocSize>(bytes)));
        }
#endif
        count_ = ptr_ ? count : 0;
        return ptr_ != nullptr;
    }
    void release() noexcept
    {
        if (ptr_) {
#ifdef ZOVORMEL_SYSTEM_ALLOC
            std::free(ptr_);
#else
            if (system_) {
                std::free(ptr_);
            } else {
                Tcl_Free(reinterpret_cast<char *>(ptr_));
            }
#endif
        }
        ptr_ = nullptr;
        count_ = 0;
        system_ = false;
    }
    /* Exchanges the memory of two holders (to grow one into a larger). */
    void swap(Scratch &other) noexcept
    {
        std::swap(ptr_, other.ptr_);
        std::swap(count_, other.count_);
        std::swap(system_, other.system_);
    }
    T *data() const noexcept { return ptr_; }
    std::size_t size() const noexcept { return count_; }
    T &operator[](std::size_t i) const noexcept { return ptr_[i]; }
    std::span<T> span() const noexcept { return {ptr_, count_}; }

  private:
    /* The size type of Tcl_Alloc: unsigned int before Tcl 9. */
#if TCL_MAJOR_VERSION >= 9
    using TclAllocSize = std::size_t;
#else
    using TclAllocSize = unsigned int;
#endif
    T *ptr_ = nullptr;
    std::size_t count_ = 0;
    bool system_ = false;  // from std::malloc
};

/* Room for count elements of a trivially copyable T: in the holder itself
 * for up to N (the small calls that come most often pay no allocation),
 * else in Scratch memory.  data() is null when the room cannot be had.  The
 * elements are not initialized: the caller fills them before use. */
template <class T, std::size_t N>
class LocalRoom {
  public:
    LocalRoom() noexcept : data_(local_) {}
    explicit LocalRoom(std::size_t count) noexcept : LocalRoom()
    {
        if (!grow(count, 0)) {
            data_ = nullptr;
            capacity_ = 0;
        }
    }
    LocalRoom(const LocalRoom &) = delete;
    LocalRoom &operator=(const LocalRoom &) = delete;

    /* Makes room for count elements, keeping the first kept of those held
     * (kept <= size()).  Never shrinks.  False, with the room unchanged,
     * when the memory cannot be had. */
    bool grow(std::size_t count, std::size_t kept) noexcept
    {
        if (count <= capacity_) {
            count_ = std::max(count_, count);
            return true;
        }
        Scratch<T> larger(count);
        if (larger.data() == nullptr) {
            return false;
        }
        std::copy(data_, data_ + kept, larger.data());
        heap_.swap(larger);
        data_ = heap_.data();
        capacity_ = count_ = count;
        return true;
    }
    bool ok() const noexcept { return data_ != nullptr; }
    T *data() const noexcept { return data_; }
    std::size_t size() const noexcept { return count_; }
    T &operator[](std::size_t i) const noexcept { return data_[i]; }
    std::span<T> span() const noexcept { return {data_, count_}; }

  private:
    T local_[N];
    Scratch<T> heap_;
    T *data_;
    std::size_t count_ = 0;
    std::size_t capacity_ = N;
};

/* References held on objects for the length of a call, all released
 * together: what the call reads must outlive a trace or a script that may
 * free the list or the word it came from.  Room for N is in the holder;
 * more is reserved up front (reserve, then hold) or grown as words come
 * (push). */
template <std::size_t N = 8>
class HeldRefs {
  public:
    HeldRefs() noexcept = default;
    explicit HeldRefs(std::size_t room) noexcept { reserve(room); }
    HeldRefs(const HeldRefs &) = delete;
    HeldRefs &operator=(const HeldRefs &) = delete;
    ~HeldRefs() { clear(); }

    /* Room for count references in all; false when no memory. */
    bool reserve(std::size_t count) noexcept
    {
        ready_ = room_.grow(count, held_);
        return ready_;
    }
    /* False when the room last asked for could not be had. */
    bool ready() const noexcept { return ready_; }
    /* Holds obj in the room reserved for it. */
    Tcl_Obj *hold(Tcl_Obj *obj) noexcept
    {
        Tcl_IncrRefCount(obj);
        room_[held_++] = obj;
        return obj;
    }
    /* Holds obj, growing the room as needed; false when no memory. */
    bool push(Tcl_Obj *obj) noexcept
    {
        if (held_ == room_.size() && !room_.grow(held_ < N ? N : 2 * held_, held_)) {
            return false;
        }
        hold(obj);
        return true;
    }
    /* Lets go of the references held after the first keep. */
    void dropAfter(std::size_t keep) noexcept
    {
        while (held_ > keep) {
            Tcl_DecrRefCount(room_[--held_]);
        }
    }
    /* Lets go of every reference held. */
    void clear() noexcept
    {
        for (std::size_t i = 0; i < held_; ++i) {
            Tcl_DecrRefCount(room_[i]);
        }
        held_ = 0;
    }
    std::size_t size() const noexcept { return held_; }
    Tcl_Obj **data() const noexcept { return room_.data(); }

  private:
    LocalRoom<Tcl_Obj *, N> room_;
    std::size_t held_ = 0;
    bool ready_ = true;
};

/* The state of one call of a command that evaluates its scripts through the
 * interpreter's callbacks (Tcl_NREvalObj and Tcl_NRAddCallback), so that
 * they may yield inside a coroutine: it outlives the C frame that made it,
 * in memory of its own, until the callback that completes the call frees it
 * with FreeCallState.  Tcl_Alloc'ed (the system allocator in the sanitizer
 * build, as for Scratch). */
template <class T, class... Args>
T *NewCallState(Args &&...args)
{
#ifdef ZOVORMEL_SYSTEM_ALLOC
    void *memory = std::malloc(sizeof(T));
    if (memory == nullptr) {
        Tcl_Panic("zoVormel: out of memory");
    }
#else
    void *memory = Tcl_Alloc(sizeof(T));
#endif
    return new (memory) T(std::forward<Args>(args)...);
}

template <class T>
void FreeCallState(T *state) noexcept
{
    state->~T();
#ifdef ZOVORMEL_SYSTEM_ALLOC
    std::free(state);
#else
    Tcl_Free(reinterpret_cast<char *>(state));
#endif
}

#endif /* ZOVORMEL_INTERNAL_GLUE_H */
