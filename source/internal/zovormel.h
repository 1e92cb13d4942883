/*
 * zovormel.h --
 *
 *   The library's one internal header: every command and math-function
 *   procedure that the registration tables name, the helpers shared across
 *   command families, and the small RAII holders that keep reference counts
 *   and scratch memory right on every path.
 */
#ifndef ZOVORMEL_INTERNAL_H
#define ZOVORMEL_INTERNAL_H

#include <tcl.h>

#include "package/tcl_version.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <new>
#include <span>
#include <string_view>
#include <utility>

#ifndef ZOVORMEL_VERSION
#define ZOVORMEL_VERSION "1.3"
#endif
#ifndef ZOVORMEL_TCL_MIN_VERSION
#define ZOVORMEL_TCL_MIN_VERSION "8.3"
#endif

/* What the headers compiled against declare.  The interpreter the module is
 * loaded into may be older than they are: calls that older interpreters do
 * not have are also checked against the features of the running library
 * (see TclFeatures and Zovormel_Init). */
#define ZOVORMEL_HEADERS_AT_LEAST(major, minor) \
    (TCL_MAJOR_VERSION > (major) || (TCL_MAJOR_VERSION == (major) && TCL_MINOR_VERSION >= (minor)))

/* Lengths of strings, byte arrays and lists: Tcl_Size, 64 bits wide from
 * Tcl 9 on.  Tcl 8 headers before 8.6.14 do not name it; their lengths are
 * int. */
#ifndef TCL_SIZE_MAX
typedef int Tcl_Size;
#define TCL_SIZE_MAX INT_MAX
#endif

/* Tcl 9 has no Tcl_Value records and no Tcl_CreateMathFunc: expr functions
 * are ::tcl::mathfunc commands only. */
#define ZOVORMEL_HAVE_MATH_PROC (TCL_MAJOR_VERSION < 9)

/* Tcl 8.4: 64-bit integers (Tcl_WideInt, Tcl_NewWideIntObj, Tcl_Value's
 * wideValue field) and Tcl_AttemptAlloc. */
#define ZOVORMEL_HAVE_WIDE_VALUE ZOVORMEL_HEADERS_AT_LEAST(8, 4)
#define ZOVORMEL_HAVE_ATTEMPT_ALLOC ZOVORMEL_HEADERS_AT_LEAST(8, 4)

/* Tcl 8.5: commands looked up by name objects (Tcl_GetCommandFromObj). */
#define ZOVORMEL_HAVE_COMMAND_FROM_OBJ ZOVORMEL_HEADERS_AT_LEAST(8, 5)

/* Tcl 8.6 and later run commands non-recursively (coroutines need it). */
#define ZOVORMEL_HAVE_NR ZOVORMEL_HEADERS_AT_LEAST(8, 6)

/* Headers before Tcl 8.4 declare `char *` for the strings that the calls
 * below only read (8.4 made them `const char *`, its CONST84 change).  For
 * those headers, each such call is declared again here with the 8.4
 * signature, calling through the same stubs table, so the library's code
 * is written once against the 8.4 form.  Later headers need nothing. */
#if ZOVORMEL_HEADERS_AT_LEAST(8, 4)
namespace zv::older {
/* A read-only string for a call made through a stubs table by hand. */
constexpr const char *Text(const char *text) noexcept
{
    return text;
}
}  // namespace zv::older
#else
namespace zv::older {
/* The one place where a read-only string meets a `char *` parameter. */
inline char *Text(const char *text) noexcept
{
    return const_cast<char *>(text);
}
inline char **Table(const char *const *table) noexcept
{
    return const_cast<char **>(table);
}

#define ZV_OLDER_CALL(name) (tclStubsPtr->tcl_##name)
inline const Tcl_ObjType *GetObjType(const char *name)
{
    return ZV_OLDER_CALL(GetObjType)(Text(name));
}
inline Tcl_Obj *NewStringObj(const char *bytes, int length)
{
    return ZV_OLDER_CALL(NewStringObj)(Text(bytes), length);
}
inline void SetStringObj(Tcl_Obj *obj, const char *bytes, int length)
{
    ZV_OLDER_CALL(SetStringObj)(obj, Text(bytes), length);
}
inline Tcl_Obj *NewByteArrayObj(const unsigned char *bytes, int length)
{
    return ZV_OLDER_CALL(NewByteArrayObj)(const_cast<unsigned char *>(bytes), length);
}
inline void WrongNumArgs(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[], const char *message)
{
    ZV_OLDER_CALL(WrongNumArgs)(interp, objc, objv, Text(message));
}
inline int GetIndexFromObj(Tcl_Interp *interp, Tcl_Obj *obj, const char *const *table, const char *message,
                               int flags, int *indexPtr)
{
    return ZV_OLDER_CALL(GetIndexFromObj)(interp, obj, Table(table), Text(message), flags,
                                          indexPtr);
}
inline void CreateMathFunc(Tcl_Interp *interp, const char *name, int numArgs, Tcl_ValueType *argTypes,
                               Tcl_MathProc *proc, ClientData clientData)
{
    ZV_OLDER_CALL(CreateMathFunc)(interp, Text(name), numArgs, argTypes, proc, clientData);
}
inline Tcl_Command CreateObjCommand(Tcl_Interp *interp, const char *name, Tcl_ObjCmdProc *proc,
                                        ClientData clientData, Tcl_CmdDeleteProc *deleteProc)
{
    return ZV_OLDER_CALL(CreateObjCommand)(interp, Text(name), proc, clientData, deleteProc);
}
inline int GetCommandInfo(Tcl_Interp *interp, const char *name, Tcl_CmdInfo *info)
{
    return ZV_OLDER_CALL(GetCommandInfo)(interp, Text(name), info);
}
inline int DeleteCommand(Tcl_Interp *interp, const char *name)
{
    return ZV_OLDER_CALL(DeleteCommand)(interp, Text(name));
}
inline Tcl_Obj *GetVar2Ex(Tcl_Interp *interp, const char *name1, const char *name2, int flags)
{
    return ZV_OLDER_CALL(GetVar2Ex)(interp, Text(name1), Text(name2), flags);
}
inline Tcl_Obj *SetVar2Ex(Tcl_Interp *interp, const char *name1, const char *name2, Tcl_Obj *value,
                              int flags)
{
    return ZV_OLDER_CALL(SetVar2Ex)(interp, Text(name1), Text(name2), value, flags);
}
inline int UnsetVar2(Tcl_Interp *interp, const char *name1, const char *name2, int flags)
{
    return ZV_OLDER_CALL(UnsetVar2)(interp, Text(name1), Text(name2), flags);
}
inline int StringMatch(const char *text, const char *pattern)
{
    return ZV_OLDER_CALL(StringMatch)(Text(text), Text(pattern));
}
inline int PkgProvide(Tcl_Interp *interp, const char *name, const char *version)
{
    return ZV_OLDER_CALL(PkgProvide)(interp, Text(name), Text(version));
}
inline void AddObjErrorInfo(Tcl_Interp *interp, const char *message, int length)
{
    ZV_OLDER_CALL(AddObjErrorInfo)(interp, Text(message), length);
}
inline char *DStringAppend(Tcl_DString *ds, const char *bytes, int length)
{
    return ZV_OLDER_CALL(DStringAppend)(ds, Text(bytes), length);
}
inline char *DStringAppendElement(Tcl_DString *ds, const char *element)
{
    return ZV_OLDER_CALL(DStringAppendElement)(ds, Text(element));
}
inline int EvalEx(Tcl_Interp *interp, const char *script, int length, int flags)
{
    return ZV_OLDER_CALL(EvalEx)(interp, Text(script), length, flags);
}
inline int ParseCommand(Tcl_Interp *interp, const char *script, int length, int nested, Tcl_Parse *parse)
{
    return ZV_OLDER_CALL(ParseCommand)(interp, Text(script), length, nested, parse);
}
inline void LogCommandInfo(Tcl_Interp *interp, const char *script, const char *command, int length)
{
    ZV_OLDER_CALL(LogCommandInfo)(interp, Text(script), Text(command), length);
}
inline Tcl_Channel OpenFileChannel(Tcl_Interp *interp, const char *name, const char *mode, int permissions)
{
    return ZV_OLDER_CALL(OpenFileChannel)(interp, Text(name), Text(mode), permissions);
}
inline Tcl_Channel GetChannel(Tcl_Interp *interp, const char *name, int *modePtr)
{
    return ZV_OLDER_CALL(GetChannel)(interp, Text(name), modePtr);
}
inline int SetChannelOption(Tcl_Interp *interp, Tcl_Channel channel, const char *option, const char *value)
{
    return ZV_OLDER_CALL(SetChannelOption)(interp, channel, Text(option), Text(value));
}
/* Tcl_InitStubs is a function of the stub library itself. */
inline const char *InitStubs(Tcl_Interp *interp, const char *version, int exact)
{
    return ::Tcl_InitStubs(interp, Text(version), exact);
}
}  // namespace zv::older
#undef ZV_OLDER_CALL
#undef Tcl_GetObjType
#define Tcl_GetObjType zv::older::GetObjType
#undef Tcl_NewStringObj
#define Tcl_NewStringObj zv::older::NewStringObj
#undef Tcl_SetStringObj
#define Tcl_SetStringObj zv::older::SetStringObj
#undef Tcl_NewByteArrayObj
#define Tcl_NewByteArrayObj zv::older::NewByteArrayObj
#undef Tcl_WrongNumArgs
#define Tcl_WrongNumArgs zv::older::WrongNumArgs
#undef Tcl_GetIndexFromObj
#define Tcl_GetIndexFromObj zv::older::GetIndexFromObj
#undef Tcl_CreateMathFunc
#define Tcl_CreateMathFunc zv::older::CreateMathFunc
#undef Tcl_CreateObjCommand
#define Tcl_CreateObjCommand zv::older::CreateObjCommand
#undef Tcl_GetCommandInfo
#define Tcl_GetCommandInfo zv::older::GetCommandInfo
#undef Tcl_DeleteCommand
#define Tcl_DeleteCommand zv::older::DeleteCommand
#undef Tcl_GetVar2Ex
#define Tcl_GetVar2Ex zv::older::GetVar2Ex
#undef Tcl_SetVar2Ex
#define Tcl_SetVar2Ex zv::older::SetVar2Ex
#undef Tcl_UnsetVar2
#define Tcl_UnsetVar2 zv::older::UnsetVar2
#undef Tcl_StringMatch
#define Tcl_StringMatch zv::older::StringMatch
#undef Tcl_PkgProvide
#define Tcl_PkgProvide zv::older::PkgProvide
#undef Tcl_AddObjErrorInfo
#define Tcl_AddObjErrorInfo zv::older::AddObjErrorInfo
#undef Tcl_DStringAppend
#define Tcl_DStringAppend zv::older::DStringAppend
#undef Tcl_DStringAppendElement
#define Tcl_DStringAppendElement zv::older::DStringAppendElement
#undef Tcl_EvalEx
#define Tcl_EvalEx zv::older::EvalEx
#undef Tcl_ParseCommand
#define Tcl_ParseCommand zv::older::ParseCommand
#undef Tcl_LogCommandInfo
#define Tcl_LogCommandInfo zv::older::LogCommandInfo
#undef Tcl_OpenFileChannel
#define Tcl_OpenFileChannel zv::older::OpenFileChannel
#undef Tcl_GetChannel
#define Tcl_GetChannel zv::older::GetChannel
#undef Tcl_SetChannelOption
#define Tcl_SetChannelOption zv::older::SetChannelOption
#undef Tcl_InitStubs
#define Tcl_InitStubs zv::older::InitStubs
#endif

#define ZV_EXPORT extern "C" __attribute__((visibility("default")))

/* Exported entry points, called by [load]. */
ZV_EXPORT int Zovormel_Init(Tcl_Interp *interp);
ZV_EXPORT int Zovormel_SafeInit(Tcl_Interp *interp);

/* ---- the interpreter the module runs in ---------------------------------- */

/* What the Tcl library of this process can do (package/tcl_version.h),
 * filled once from Tcl_GetVersion by the module's first load, before any
 * command of it can run.  A process runs one Tcl library, so the record
 * holds for every interpreter; what an interpreter claims decides only what
 * is registered in it (Zovormel_Init). */
const zv::version::Features &TclFeatures() noexcept;

/* ---- expr functions ------------------------------------------------------ */

/* The Tcl_MathProc procedures that interpreters before Tcl 8.5 call (client
 * data selects the variant). */
#if ZOVORMEL_HAVE_MATH_PROC
int RoundToStepFunc(ClientData, Tcl_Interp *, Tcl_Value *, Tcl_Value *);
int MinMaxFunc(ClientData, Tcl_Interp *, Tcl_Value *, Tcl_Value *);
int TypeTestFunc(ClientData, Tcl_Interp *, Tcl_Value *, Tcl_Value *);
int ParityFunc(ClientData, Tcl_Interp *, Tcl_Value *, Tcl_Value *);
int ConstantFunc(ClientData, Tcl_Interp *, Tcl_Value *, Tcl_Value *);
#endif

/* ::tcl::mathfunc::NAME from Tcl 8.5 on; the client data is the
 * zv::math::Function (mathfunc/number.h) as an integer. */
int MathFuncObjCmd(ClientData function, Tcl_Interp *, int, Tcl_Obj *const[]);

/* ---- commands ---------------------------------------------------------- */
#define ZV_OBJ_CMD(name) int name(ClientData, Tcl_Interp *, int, Tcl_Obj *const[])
ZV_OBJ_CMD(ThrowObjCmd);
ZV_OBJ_CMD(TryObjCmd);
ZV_OBJ_CMD(TryNRObjCmd); /* non-recursive entries, from Tcl 8.6 on */
ZV_OBJ_CMD(CompleteObjCmd);
ZV_OBJ_CMD(DecodeObjCmd);
ZV_OBJ_CMD(LinlistObjCmd);
ZV_OBJ_CMD(LdeleteObjCmd);
ZV_OBJ_CMD(LextendObjCmd);
ZV_OBJ_CMD(LshrinkObjCmd);
ZV_OBJ_CMD(LchangeObjCmd);
ZV_OBJ_CMD(LnextPrevObjCmd);
ZV_OBJ_CMD(LassignObjCmd);
ZV_OBJ_CMD(LevalObjCmd);
ZV_OBJ_CMD(LstatObjCmd);
ZV_OBJ_CMD(LunionObjCmd);
ZV_OBJ_CMD(LinterMinusObjCmd);
ZV_OBJ_CMD(LmirrorObjCmd);
ZV_OBJ_CMD(LoopObjCmd);
ZV_OBJ_CMD(LoopNRObjCmd);
ZV_OBJ_CMD(DoObjCmd);
ZV_OBJ_CMD(DoNRObjCmd);
ZV_OBJ_CMD(FincrObjCmd);
ZV_OBJ_CMD(OptionsObjCmd);
ZV_OBJ_CMD(HexdumpObjCmd);
ZV_OBJ_CMD(EncryptObjCmd);
ZV_OBJ_CMD(DecryptObjCmd);
ZV_OBJ_CMD(ChecksumObjCmd);
ZV_OBJ_CMD(HashObjCmd);
ZV_OBJ_CMD(CommentObjCmd);
#undef ZV_OBJ_CMD

/* ---- helpers shared across families ------------------------------------ */

/* List index word ("12", "end", "end-0", "end-N") read against a list of
 * length L.  TCL_ERROR leaves the bad-index message as the result. */
int ParseListIndex(Tcl_Interp *interp, Tcl_Obj *word, Tcl_Size length, Tcl_Size *indexPtr);

/* Converts byteCount bytes of 32-bit words in place between big-endian byte
 * order and host order; a no-op on big-endian hosts. */
void SwapWordsToBigEndian(void *words, int byteCount);

/* Tcl_GetIndexFromObj's rules and messages, matched against this call's
 * names only (nothing is cached in the word).  entity is "option", "value"...
 * On failure the result holds Tcl's standard "bad ..."/"ambiguous ..."
 * message and errorCode is TCL LOOKUP INDEX entity word. */
int GetIndexFromNames(Tcl_Interp *interp, Tcl_Obj *word, std::span<Tcl_Obj *const> names,
                      const char *entity, Tcl_Size *indexPtr);

/* Moves an existing command (for example Tcl's own [try]) to stashName so
 * that a replacement can still reach it.  Does nothing when the command does
 * not exist or a command is already stashed there (a second load into the
 * same interpreter).
 * Returns 1 when a command is stashed under stashName afterwards. */
int StashCommand(Tcl_Interp *interp, const char *name, const char *stashName);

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

/* Adds to errorInfo the line Tcl's own script-taking commands add after an
 * error in a script they evaluated: "\n    (<what> line <N>)", N the line
 * of the error within that script and what the pieces given, joined (for
 * example "\"for\" body", or "\"", the command word, " ... on\" handler"). */
inline void AddScriptLine(Tcl_Interp *interp, std::initializer_list<std::string_view> what)
{
    char number[sizeof(int) * 3 + 2];
    auto [end, failed] = std::to_chars(number, number + sizeof number, ErrorLine(interp));
    (void)failed;  // the buffer holds every int
    Tcl_DString text;
    Tcl_DStringInit(&text);
    Tcl_DStringAppend(&text, "\n    (", -1);
    for (std::string_view piece : what) {
        Tcl_DStringAppend(&text, piece.data(), static_cast<int>(piece.size()));
    }
    Tcl_DStringAppend(&text, " line ", -1);
    Tcl_DStringAppend(&text, number, static_cast<int>(end - number));
    Tcl_DStringAppend(&text, ")", 1);
    Tcl_AddObjErrorInfo(interp, Tcl_DStringValue(&text), Tcl_DStringLength(&text));
    Tcl_DStringFree(&text);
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

/* Where the library keeps a command of Tcl's own that it replaces but still
 * hands calls to: ::zoVormel::builtin::NAME. */
class BuiltinName {
  public:
    explicit BuiltinName(std::string_view name) noexcept
    {
        constexpr std::string_view kNamespace = "::zoVormel::builtin::";
        std::size_t n = std::min(name.size(), sizeof text_ - kNamespace.size() - 1);
        kNamespace.copy(text_, kNamespace.size());
        name.copy(text_ + kNamespace.size(), n);
        text_[kNamespace.size() + n] = '\0';
    }
    const char *c_str() const noexcept { return text_; }

  private:
    char text_[64];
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

#endif /* ZOVORMEL_INTERNAL_H */
