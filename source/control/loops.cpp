/*
 * loops.cpp --
 *
 *   The loop commands: [loop] (a counted numeric loop whose number of passes
 *   is fixed before the first one), [do ... while] (a post-tested loop) and
 *   [fincr] (floating-point increment of a variable).
 */
#include "control/pass_count.h"
#include "internal/zovormel.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

namespace {

/* A loop value in integer mode: an int object while the value fits 32 bits,
 * a wide one beyond, so the value stays exact.  Interpreters before Tcl 8.4
 * have no wide integers: there it is a long integer, or a double where long
 * is 32 bits wide. */
Tcl_Obj *NewLoopInteger(std::int64_t value)
{
    if (value >= INT_MIN && value <= INT_MAX) {
        return Tcl_NewIntObj(static_cast<int>(value));
    }
#if ZOVORMEL_HAVE_WIDE_VALUE
    if (OldestRunningTcl() >= zv::version::number(8, 4)) {
        return Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(value));
    }
#endif
    if (std::in_range<long>(value)) {
        return Tcl_NewLongObj(static_cast<long>(value));
    }
    return Tcl_NewDoubleObj(static_cast<double>(value));
}

/* Stores value into varName; the loop's own reference keeps a refused value
 * from leaking.  TCL_ERROR leaves the store's message as the result. */
int StoreLoopValue(Tcl_Interp *interp, Tcl_Obj *varName, Tcl_Obj *value)
{
    ObjRef held(value);
    return Tcl_ObjSetVar2(interp, varName, nullptr, held.get(), TCL_LEAVE_ERR_MSG) ? TCL_OK : TCL_ERROR;
}

enum class PassOutcome { Next, Stop };

/* The body's completion code as the loop acts on it: continue and ok go on,
 * break ends the loop successfully, any other code ends it with that code
 * (*code is then the loop's completion code). */
PassOutcome ActOnBody(int *code)
{
    switch (*code) {
    case TCL_CONTINUE:
        *code = TCL_OK;
        return PassOutcome::Next;
    case TCL_OK:
        return PassOutcome::Next;
    case TCL_BREAK:
        *code = TCL_OK;
        return PassOutcome::Stop;
    default:
        return PassOutcome::Stop;
    }
}

}  // namespace

/*
 * loop varName first last ?step? body
 *   Runs body once for each value from first towards last by step (1 by
 *   default), storing each value into varName before the pass.  The number
 *   of passes is computed once, before the first pass.  A step written as
 *   "?step" is turned round when it points away from last; otherwise such a
 *   step runs no pass.  Integer arguments give integer values, any other
 *   number double values.  Changes varName; the result is that of the last
 *   pass of the body.
 */
int LoopObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 5 && objc != 6) {
        Tcl_WrongNumArgs(interp, 1, objv, "varName first last ?step? body");
        return TCL_ERROR;
    }
    Tcl_Obj *varName = objv[1];
    Tcl_Obj *body = objv[objc - 1];

    // The step is read from a private object, so that the caller's step word
    // keeps its own representation.
    bool turn = false;
    ObjRef stepWord;
    if (objc == 6) {
        int length;
        const char *text = Tcl_GetStringFromObj(objv[4], &length);
        if (length > 0 && text[0] == '?') {
            turn = true;
            stepWord.reset(Tcl_NewStringObj(text + 1, length - 1));
        } else {
            stepWord.reset(Tcl_DuplicateObj(objv[4]));
        }
    } else {
        stepWord.reset(Tcl_NewIntObj(1));
    }

    int ignored;
    bool integerMode = Tcl_GetIntFromObj(interp, objv[2], &ignored) == TCL_OK &&
                       Tcl_GetIntFromObj(interp, objv[3], &ignored) == TCL_OK &&
                       Tcl_GetIntFromObj(interp, stepWord.get(), &ignored) == TCL_OK;
    double first, last, step;
    if (Tcl_GetDoubleFromObj(interp, objv[2], &first) != TCL_OK ||
        Tcl_GetDoubleFromObj(interp, objv[3], &last) != TCL_OK ||
        Tcl_GetDoubleFromObj(interp, stepWord.get(), &step) != TCL_OK) {
        return TCL_ERROR;
    }
    stepWord.reset();
    Tcl_ResetResult(interp);

    if (step == 0.0) {
        return SetErrorMessage(interp, "Infinite loop");
    }
    if ((last < first && step > 0.0) || (last > first && step < 0.0)) {
        if (!turn) {
            return TCL_OK;
        }
        step = -step;
    }

    // Integer arguments are exact in a double (Tcl_GetIntFromObj accepts no
    // more than 32 bits of magnitude), so the conversions below are exact.
    std::optional<std::int64_t> passes =
        integerMode ? zv::loop::passCount(static_cast<std::int64_t>(first), static_cast<std::int64_t>(last),
                                          static_cast<std::int64_t>(step))
                    : zv::loop::passCount(first, last, step);
    if (!passes) {
        return SetErrorMessage(interp, "Loop count out of range");
    }

    int code = TCL_OK;
    if (integerMode) {
        auto value = static_cast<std::int64_t>(first);
        auto increment = static_cast<std::int64_t>(step);
        for (std::int64_t pass = 0; pass < *passes; ++pass, value += increment) {
            if (StoreLoopValue(interp, varName, NewLoopInteger(value)) != TCL_OK) {
                return TCL_ERROR;
            }
            code = Tcl_EvalObjEx(interp, body, 0);
            if (ActOnBody(&code) == PassOutcome::Stop) {
                break;
            }
        }
    } else {
        double value = first;
        for (std::int64_t pass = 0; pass < *passes; ++pass, value += step) {
            if (StoreLoopValue(interp, varName, Tcl_NewDoubleObj(value)) != TCL_OK) {
                return TCL_ERROR;
            }
            code = Tcl_EvalObjEx(interp, body, 0);
            if (ActOnBody(&code) == PassOutcome::Stop) {
                break;
            }
        }
    }
    return code;
}

/*
 * do body while expr
 *   Runs body, then repeats it for as long as expr is true.  A body that
 *   continues skips the test: the loop goes on as the last test decided, and
 *   runs again when no test was made yet.  The result is that of the last
 *   evaluation.
 */
int DoObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 4 || std::strcmp(Tcl_GetString(objv[2]), "while") != 0) {
        Tcl_WrongNumArgs(interp, 1, objv, "body while expr");
        return TCL_ERROR;
    }
    int condition = 1;
    for (;;) {
        int code = Tcl_EvalObjEx(interp, objv[1], 0);
        switch (code) {
        case TCL_CONTINUE:
            break;
        case TCL_BREAK:
            return TCL_OK;
        case TCL_OK:
            if (Tcl_ExprBooleanObj(interp, objv[3], &condition) != TCL_OK) {
                return TCL_ERROR;
            }
            break;
        default:
            return code;
        }
        if (!condition) {
            return TCL_OK;
        }
    }
}

/*
 * fincr varName ?value?
 *   Adds value (1.0 by default) to the number in the existing variable
 *   varName and returns the sum, a double.  The variable's own value object
 *   is changed when nothing else holds it.
 */
int FincrObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 2 && objc != 3) {
        Tcl_WrongNumArgs(interp, 1, objv, "varName ?value?");
        return TCL_ERROR;
    }
    double increment = 1.0;
    if (objc == 3 && Tcl_GetDoubleFromObj(interp, objv[2], &increment) != TCL_OK) {
        return TCL_ERROR;
    }
    Tcl_Obj *value = Tcl_ObjGetVar2(interp, objv[1], nullptr, TCL_LEAVE_ERR_MSG);
    if (value == nullptr) {
        return TCL_ERROR;
    }
    double number;
    if (Tcl_GetDoubleFromObj(interp, value, &number) != TCL_OK) {
        return TCL_ERROR;
    }
    // The variable's own object is changed when the variable is its only
    // holder; a shared one is copied first.
    Tcl_Obj *target = value;
    ObjRef copy;
    if (Tcl_IsShared(value)) {
        copy.reset(Tcl_DuplicateObj(value));
        target = copy.get();
    }
    Tcl_SetDoubleObj(target, number + increment);
    Tcl_Obj *stored = Tcl_ObjSetVar2(interp, objv[1], nullptr, target, TCL_LEAVE_ERR_MSG);
    if (stored == nullptr) {
        return TCL_ERROR;
    }
    Tcl_SetObjResult(interp, stored);
    return TCL_OK;
}
