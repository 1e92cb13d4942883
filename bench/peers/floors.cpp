// floors.cpp -- the least a command written in C must do where Tcl's
// compiler puts the peer inline, for the bench's floors: the same calls
// the library's commands make, with nothing else around them.
//   zvMapFloor list word ?word ...?
//       a list of the results of calling the command word... with each
//       element added as its last word (Tcl_EvalObjv), as leval calls it
//   zvLoopFloor varName first last body
//       sets the variable to each integer from first to last and
//       evaluates body (Tcl_EvalObjEx) for each, as loop does
//   zvDoFloor body condition
//       evaluates body, then the condition (Tcl_ExprBooleanObj), until it
//       is false, as do ... while does
//   expr function zvnop(x)
//       x: the call of a function written in C, as the is* functions are
// Errors stop each and are returned; break and continue are not handled
// (the bench's bodies use neither).
#include <tcl.h>

#include <vector>

#ifndef TCL_SIZE_MAX
typedef int Tcl_Size;  // (Tcl 8: lengths are ints)
#endif

namespace {

int MapFloorObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc < 3) {
        Tcl_WrongNumArgs(interp, 1, objv, "list word ?word ...?");
        return TCL_ERROR;
    }
    Tcl_Size count;
    Tcl_Obj **elements;
    if (Tcl_ListObjGetElements(interp, objv[1], &count, &elements) != TCL_OK) {
        return TCL_ERROR;
    }
    // The list is held while its elements are passed on.
    Tcl_Obj *list = objv[1];
    Tcl_IncrRefCount(list);
    std::vector<Tcl_Obj *> words(objv + 2, objv + objc);
    words.push_back(nullptr);
    Tcl_Obj *result = Tcl_NewListObj(0, nullptr);
    int code = TCL_OK;
    for (Tcl_Size i = 0; i < count && code == TCL_OK; ++i) {
        words.back() = elements[i];
        code = Tcl_EvalObjv(interp, static_cast<int>(words.size()), words.data(), 0);
        if (code == TCL_OK) {
            Tcl_ListObjAppendElement(nullptr, result, Tcl_GetObjResult(interp));
        }
    }
    Tcl_DecrRefCount(list);
    if (code != TCL_OK) {
        Tcl_DecrRefCount(result);
        return code;
    }
    Tcl_SetObjResult(interp, result);
    return TCL_OK;
}

int LoopFloorObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 5) {
        Tcl_WrongNumArgs(interp, 1, objv, "varName first last body");
        return TCL_ERROR;
    }
    Tcl_WideInt first, last;
    if (Tcl_GetWideIntFromObj(interp, objv[2], &first) != TCL_OK ||
        Tcl_GetWideIntFromObj(interp, objv[3], &last) != TCL_OK) {
        return TCL_ERROR;
    }
    for (Tcl_WideInt i = first; i <= last; ++i) {
        if (Tcl_ObjSetVar2(interp, objv[1], nullptr, Tcl_NewWideIntObj(i), TCL_LEAVE_ERR_MSG) == nullptr) {
            return TCL_ERROR;
        }
        int code = Tcl_EvalObjEx(interp, objv[4], 0);
        if (code != TCL_OK) {
            return code;
        }
    }
    Tcl_ResetResult(interp);
    return TCL_OK;
}

int DoFloorObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 3) {
        Tcl_WrongNumArgs(interp, 1, objv, "body condition");
        return TCL_ERROR;
    }
    for (;;) {
        int code = Tcl_EvalObjEx(interp, objv[1], 0);
        if (code != TCL_OK) {
            return code;
        }
        int more;
        if (Tcl_ExprBooleanObj(interp, objv[2], &more) != TCL_OK) {
            return TCL_ERROR;
        }
        if (!more) {
            break;
        }
    }
    Tcl_ResetResult(interp);
    return TCL_OK;
}

int NopFunctionObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 2) {
        Tcl_WrongNumArgs(interp, 1, objv, "x");
        return TCL_ERROR;
    }
    Tcl_SetObjResult(interp, objv[1]);
    return TCL_OK;
}

}  // namespace

void ZvBenchFloorsInit(Tcl_Interp *interp)
{
    Tcl_CreateObjCommand(interp, "zvMapFloor", MapFloorObjCmd, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "zvLoopFloor", LoopFloorObjCmd, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "zvDoFloor", DoFloorObjCmd, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "::tcl::mathfunc::zvnop", NopFunctionObjCmd, nullptr, nullptr);
}
