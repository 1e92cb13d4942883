/*
 * tcl_compat.h --
 *
 *   The Tcl adaptation layer: which Tcl headers the library is compiled
 *   against and what they declare, the read-only string signatures of Tcl
 *   8.4 for older headers, and the features of the Tcl library the process
 *   runs.  Every other part of the library is written against this.
 */
#ifndef ZOVORMEL_INTERNAL_TCL_COMPAT_H
#define ZOVORMEL_INTERNAL_TCL_COMPAT_H

#include <tcl.h>

#include "package/tcl_version_core.h"

#include <climits>

#ifndef ZOVORMEL_VERSION
#error "ZOVORMEL_VERSION comes from the build (project VERSION in CMakeLists.txt)"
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

/* ---- the interpreter the module runs in ---------------------------------- */

/* What the Tcl library of this process can do (package/tcl_version_core.h),
 * filled once from Tcl_GetVersion by the module's first load, before any
 * command of it can run.  A process runs one Tcl library, so the record
 * holds for every interpreter; what an interpreter claims decides only what
 * is registered in it (Zovormel_Init). */
const zv::version::Features &TclFeatures() noexcept;

#endif /* ZOVORMEL_INTERNAL_TCL_COMPAT_H */
