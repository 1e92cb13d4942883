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
#include <tcl.h>

namespace {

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
    return TCL_OK;
}
