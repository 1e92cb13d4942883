/*
 * dispatch.cpp --
 *
 *   MathFuncObjCmd: the command that stands as ::tcl::mathfunc::NAME for each
 *   of the library's expr functions.  Tcl_CreateMathFunc's own wrapper
 *   converts every argument through several number readers and allocates the
 *   argument records on the heap; for the usual arguments (a plain integer
 *   or a finite double) this command fills the records itself, exactly as
 *   the wrapper would, and calls the procedure directly.  Every other call
 *   (a wrong argument count, a string that is no number, a big integer, a
 *   result that is not a number) goes to the wrapper, so its messages and
 *   conversions stay Tcl's own.
 */
#include "internal/zovormel.h"

#include <cmath>
#include <cstdio>

namespace {

struct NumberTypes {
    const Tcl_ObjType *integer;
    const Tcl_ObjType *floating;
};

const NumberTypes &Types()
{
    static const NumberTypes types{Tcl_GetObjType("int"), Tcl_GetObjType("double")};
    return types;
}

/* Fills value as Tcl's wrapper does for a TCL_EITHER argument, when obj is a
 * plain integer or a double that is a number; false for anything else. */
bool FillArgument(Tcl_Obj *obj, Tcl_Value &value)
{
    double d;
    if (Tcl_GetDoubleFromObj(nullptr, obj, &d) != TCL_OK) {
        return false;
    }
    const NumberTypes &types = Types();
    if (obj->typePtr == types.integer && types.integer != nullptr) {
        long l;
        if (Tcl_GetLongFromObj(nullptr, obj, &l) != TCL_OK) {
            return false;
        }
        value.type = TCL_INT;
        value.intValue = l;
        return true;
    }
    if (obj->typePtr == types.floating && types.floating != nullptr && !std::isnan(d)) {
        value.type = TCL_DOUBLE;
        value.doubleValue = d;
        return true;
    }
    return false;
}

int CallStashed(Tcl_Interp *interp, const char *space, const char *name, int objc,
                Tcl_Obj *const objv[])
{
    char stashed[64];
    std::snprintf(stashed, sizeof stashed, "::zoVormel::%s::%s", space, name);
    Tcl_CmdInfo info;
    if (!Tcl_GetCommandInfo(interp, stashed, &info)) {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf("math function \"%s\" is missing its %s command \"%s\"",
                                               name, space, stashed));
        return TCL_ERROR;
    }
    if (info.isNativeObjectProc && info.objProc) {
        return info.objProc(info.objClientData, interp, objc, const_cast<Tcl_Obj **>(objv));
    }
    // A procedure (Tcl's own min and max): through the interpreter.
    Scratch<Tcl_Obj *> words(static_cast<std::size_t>(objc));
    if (!words.data()) {
        return SetErrorMessage(interp, "not enough memory");
    }
    ObjRef command(Tcl_NewStringObj(stashed, -1));
    words[0] = command.get();
    for (int i = 1; i < objc; ++i) {
        words[i] = objv[i];
    }
    return Tcl_EvalObjv(interp, objc, words.data(), 0);
}

}  // namespace

int MathFuncObjCmd(ClientData clientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    const auto &row = *static_cast<const MathFuncRow *>(clientData);
    if (objc != row.argCount + 1) {
        if (row.proc == MinMaxFunc) {
            Tcl_CmdInfo info;
            char builtin[64];
            std::snprintf(builtin, sizeof builtin, "::zoVormel::builtin::%s", row.name);
            if (Tcl_GetCommandInfo(interp, builtin, &info)) {
                return CallStashed(interp, "builtin", row.name, objc, objv);
            }
        }
        return CallStashed(interp, "mathfunc", row.name, objc, objv);
    }

    Tcl_Value args[2] = {};
    for (int i = 0; i < row.argCount; ++i) {
        if (!FillArgument(objv[i + 1], args[i])) {
            return CallStashed(interp, "mathfunc", row.name, objc, objv);
        }
    }
    Tcl_Value result = {};
    int code = row.proc(reinterpret_cast<ClientData>(static_cast<std::intptr_t>(row.clientData)), interp,
                        args, &result);
    if (code != TCL_OK) {
        return code;
    }
    if (result.type == TCL_INT) {
        Tcl_SetObjResult(interp, Tcl_NewLongObj(result.intValue));
    } else if (result.type == TCL_DOUBLE && !std::isnan(result.doubleValue)) {
        Tcl_SetObjResult(interp, Tcl_NewDoubleObj(result.doubleValue));
    } else {
        // Not a number: the wrapper reports Tcl's domain error.
        return CallStashed(interp, "mathfunc", row.name, objc, objv);
    }
    return TCL_OK;
}
