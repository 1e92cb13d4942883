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
#include <iterator>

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

/* Calls the command named by name with the call's arguments; false in
 * *found when there is no such command. */
int CallNamed(Tcl_Interp *interp, Tcl_Obj *name, int objc, Tcl_Obj *const objv[], bool *found)
{
    Tcl_CmdInfo info;
#if ZOVORMEL_HAVE_COMMAND_FROM_OBJ
    Tcl_Command token = Tcl_GetCommandFromObj(interp, name);
    *found = token != nullptr && Tcl_GetCommandInfoFromToken(token, &info);
#else
    *found = Tcl_GetCommandInfo(interp, Tcl_GetString(name), &info) != 0;
#endif
    if (!*found) {
        return TCL_ERROR;
    }
    if (info.isNativeObjectProc && info.objProc) {
        return info.objProc(info.objClientData, interp, objc, const_cast<Tcl_Obj **>(objv));
    }
    // A procedure (Tcl's own min and max): through the interpreter.
    Tcl_Obj *inPlace[8];
    Scratch<Tcl_Obj *> onHeap;
    Tcl_Obj **words = inPlace;
    if (static_cast<std::size_t>(objc) > std::size(inPlace)) {
        if (!onHeap.allocate(static_cast<std::size_t>(objc))) {
            return SetErrorMessage(interp, "not enough memory");
        }
        words = onHeap.data();
    }
    words[0] = name;
    for (int i = 1; i < objc; ++i) {
        words[i] = objv[i];
    }
    return Tcl_EvalObjv(interp, objc, words, 0);
}

}  // namespace

struct MathFuncCommand {
    const MathFuncRow *row;
    Tcl_Obj *builtin;  // Tcl's own function, for min and max
    Tcl_Obj *wrapper;  // Tcl_CreateMathFunc's command
};

MathFuncCommand *NewMathFuncCommand(const MathFuncRow &row)
{
    auto *command = reinterpret_cast<MathFuncCommand *>(Tcl_Alloc(sizeof(MathFuncCommand)));
    command->row = &row;
    char name[64];
    std::snprintf(name, sizeof name, "::zoVormel::builtin::%s", row.name);
    command->builtin = Tcl_NewStringObj(name, -1);
    std::snprintf(name, sizeof name, "::zoVormel::mathfunc::%s", row.name);
    command->wrapper = Tcl_NewStringObj(name, -1);
    Tcl_IncrRefCount(command->builtin);
    Tcl_IncrRefCount(command->wrapper);
    return command;
}

void DeleteMathFuncCommand(ClientData clientData)
{
    auto *command = static_cast<MathFuncCommand *>(clientData);
    Tcl_DecrRefCount(command->builtin);
    Tcl_DecrRefCount(command->wrapper);
    Tcl_Free(reinterpret_cast<char *>(command));
}

namespace {

/* The wrapper's answer to the call: Tcl's conversions and messages. */
int CallWrapper(Tcl_Interp *interp, const MathFuncCommand &command, int objc, Tcl_Obj *const objv[])
{
    bool found;
    int code = CallNamed(interp, command.wrapper, objc, objv, &found);
    if (!found) {
        Tcl_Obj *message = Tcl_NewObj();
        Tcl_AppendStringsToObj(message, "math function \"", command.row->name,
                               "\" is missing its mathfunc command \"", Tcl_GetString(command.wrapper), "\"",
                               static_cast<char *>(nullptr));
        Tcl_SetObjResult(interp, message);
    }
    return code;
}

}  // namespace

int MathFuncObjCmd(ClientData clientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    const auto &command = *static_cast<const MathFuncCommand *>(clientData);
    const MathFuncRow &row = *command.row;
    if (objc != row.argCount + 1) {
        if (row.proc == MinMaxFunc) {
            bool found;
            int code = CallNamed(interp, command.builtin, objc, objv, &found);
            if (found) {
                return code;
            }
        }
        return CallWrapper(interp, command, objc, objv);
    }

    Tcl_Value args[2] = {};
    for (int i = 0; i < row.argCount; ++i) {
        if (!FillArgument(objv[i + 1], args[i])) {
            return CallWrapper(interp, command, objc, objv);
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
        return CallWrapper(interp, command, objc, objv);
    }
    return TCL_OK;
}
