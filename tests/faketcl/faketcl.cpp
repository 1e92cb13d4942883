// faketcl.cpp -- a test helper, loaded into a child interpreter before the
// library: [zvfaketcl::provide version] makes the interpreter's Tcl package
// claim version, so that Tcl_InitStubs reports it to the module loaded next.
// Real older interpreters show what each version gets (make compat); this
// shows, within make test and beside the current interpreter in the same
// process, what only they would reach: the library's own lassign and its
// rules for [try body finally script], which interpreters with Tcl's own
// commands never get, and the recursive entries of loop, do and try, script
// by script against the non-recursive ones (control.test, lists-edit.test).
// The package keeps the stubs table as its client data, which Tcl_InitStubs
// binds to; [package forget Tcl; package provide Tcl version] from a script
// would leave none, and the library refuses to load without it.
//
// [zvfaketcl::closefails on|off|count] serves files whose close fails: while
// on, every path under /zvfaketcl-closefails/ opens (for reading) a channel
// that gives the bytes "data" and whose close fails with EIO, the error a
// file on a failing device gives; count is the number of those channels
// still open.  Tcl's own [open] and [close] reach them as the library's
// -file does, so the two can be held side by side (byte-sources.test).  The
// filesystem is the process's: off takes it away again.
#include <tcl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace {

constexpr char kFailingPrefix[] = "/zvfaketcl-closefails/";
constexpr char kFailingData[] = "data";

struct FailingFile {
    int given = 0;
};
int failingOpen = 0;
int failingSerial = 0;
bool failingOn = false;

int FailingInput(void *instance, char *buf, int toRead, int *)
{
    auto *file = static_cast<FailingFile *>(instance);
    int left = static_cast<int>(sizeof kFailingData - 1 - file->given);
    int n = left < toRead ? left : toRead;
    std::memcpy(buf, kFailingData + file->given, static_cast<std::size_t>(n));
    file->given += n;
    return n;
}

int FailingClose(void *instance, Tcl_Interp *, int flags)
{
    if (flags != 0) {
        return EINVAL;  // no half close
    }
    delete static_cast<FailingFile *>(instance);
    --failingOpen;
    return EIO;
}

void FailingWatch(void *, int) {}

Tcl_ChannelType FailingChannelType()
{
    Tcl_ChannelType type{};
    type.typeName = "zvclosefails";
    type.version = TCL_CHANNEL_VERSION_5;
#if TCL_MAJOR_VERSION < 9
    type.closeProc = TCL_CLOSE2PROC;
#endif
    type.inputProc = FailingInput;
    type.watchProc = FailingWatch;
    type.close2Proc = FailingClose;
    return type;
}
const Tcl_ChannelType failingChannelType = FailingChannelType();

int FailingInFilesystem(Tcl_Obj *path, void **)
{
    return std::strncmp(Tcl_GetString(path), kFailingPrefix, sizeof kFailingPrefix - 1) == 0 ? TCL_OK : -1;
}

Tcl_Channel FailingOpen(Tcl_Interp *interp, Tcl_Obj *, int mode, int)
{
    if ((mode & (O_WRONLY | O_RDWR)) != 0) {
        if (interp != nullptr) {
            Tcl_SetObjResult(interp, Tcl_NewStringObj("read only", -1));
        }
        return nullptr;
    }
    char name[40];
    std::snprintf(name, sizeof name, "zvclosefails%d", failingSerial++);
    ++failingOpen;
    return Tcl_CreateChannel(&failingChannelType, name, new FailingFile, TCL_READABLE);
}

Tcl_Filesystem FailingFilesystem()
{
    Tcl_Filesystem fs{};
    fs.typeName = "zvclosefails";
    fs.structureLength = sizeof(Tcl_Filesystem);
    fs.version = TCL_FILESYSTEM_VERSION_1;
    fs.pathInFilesystemProc = FailingInFilesystem;
    fs.openFileChannelProc = FailingOpen;
    return fs;
}
const Tcl_Filesystem failingFilesystem = FailingFilesystem();

int CloseFailsObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    static const char *const kWhat[] = {"on", "off", "count", nullptr};
    int what = 0;
    if (objc != 2) {
        Tcl_WrongNumArgs(interp, 1, objv, "on|off|count");
        return TCL_ERROR;
    }
    if (Tcl_GetIndexFromObj(interp, objv[1], kWhat, "action", 0, &what) != TCL_OK) {
        return TCL_ERROR;
    }
    if (what == 0 && !failingOn) {
        failingOn = Tcl_FSRegister(nullptr, &failingFilesystem) == TCL_OK;
    } else if (what == 1 && failingOn) {
        failingOn = Tcl_FSUnregister(&failingFilesystem) != TCL_OK;
    }
    Tcl_SetObjResult(interp, Tcl_NewIntObj(what == 2 ? failingOpen : failingOn));
    return TCL_OK;
}

int ProvideObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 2) {
        Tcl_WrongNumArgs(interp, 1, objv, "version");
        return TCL_ERROR;
    }
    ClientData stubs = nullptr;
    const char *present = Tcl_PkgPresentEx(interp, "Tcl", nullptr, 0, &stubs);
    if (present == nullptr || stubs == nullptr) {
        return TCL_ERROR;
    }
    Tcl_Obj *was = Tcl_NewStringObj(present, -1);
    Tcl_IncrRefCount(was);
    int code = Tcl_EvalEx(interp, "::package forget Tcl", -1, TCL_EVAL_GLOBAL);
    if (code == TCL_OK) {
        code = Tcl_PkgProvideEx(interp, "Tcl", Tcl_GetString(objv[1]), stubs);
        if (code != TCL_OK) {  // a bad version: the package stays as it was
            Tcl_PkgProvideEx(interp, "Tcl", Tcl_GetString(was), stubs);
        }
    }
    Tcl_DecrRefCount(was);
    return code;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int Zvfaketcl_Init(Tcl_Interp *interp)
{
#if TCL_MAJOR_VERSION >= 9
    if (Tcl_InitStubs(interp, "9.0", 0) == nullptr) {
#else
    if (Tcl_InitStubs(interp, "8.5", 0) == nullptr) {
#endif
        return TCL_ERROR;
    }
    Tcl_CreateObjCommand(interp, "zvfaketcl::provide", ProvideObjCmd, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "zvfaketcl::closefails", CloseFailsObjCmd, nullptr, nullptr);
    return TCL_OK;
}
