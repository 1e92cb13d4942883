/*
 * stats.cpp --
 *
 *   lstat: one statistic over the numeric elements of a list.
 */
#include "internal/zovormel.h"

/*
 * lstat option ?-force? list
 *   option is count, min, max, sum or avg (a unique abbreviation will do).
 *   Every element is read as a double; without -force the first element
 *   that is not a number is an error, with -force it is left out (of the
 *   count too).  count gives an integer; the others give a double, or an
 *   empty result when no element is numeric.  min and max report the first
 *   of equal extremes.  The list is not changed.
 */
int LstatObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    static const char *const kOptions[] = {"count", "min", "max", "sum", "avg", nullptr};
    enum Option { Count, Min, Max, Sum, Avg };

    if (objc < 3 || objc > 4) {
        Tcl_WrongNumArgs(interp, 1, objv, "option ?-force? list");
        return TCL_ERROR;
    }
    bool force = objc == 4;
    if (force) {
        // The switch is checked before the option, and compared exactly.
        if (!IsKeyword(objv[2], "-force")) {
            Tcl_WrongNumArgs(interp, 1, objv, "option ?-force? list");
            return TCL_ERROR;
        }
    }
    int option;
    if (Tcl_GetIndexFromObj(interp, objv[1], kOptions, "option", 0, &option) != TCL_OK) {
        return TCL_ERROR;
    }
    Tcl_Size count;
    Tcl_Obj **elems;
    if (Tcl_ListObjGetElements(interp, objv[objc - 1], &count, &elems) != TCL_OK) {
        return TCL_ERROR;
    }

    // The extremes start from the first numeric element, so no value is out
    // of their reach (infinities included).
    Tcl_Size numeric = count;
    bool seen = false;
    double acc = 0.0;
    for (Tcl_Size i = 0; i < count; ++i) {
        double x;
        // Skipped elements leave no message behind: none is asked for.
        if (Tcl_GetDoubleFromObj(force ? nullptr : interp, elems[i], &x) != TCL_OK) {
            if (!force) {
                return TCL_ERROR;
            }
            --numeric;
            continue;
        }
        switch (option) {
        case Min:
            if (!seen || x < acc) {
                acc = x;
            }
            break;
        case Max:
            if (!seen || x > acc) {
                acc = x;
            }
            break;
        case Sum:
        case Avg:
            acc += x;
            break;
        default:
            break;
        }
        seen = true;
    }

    if (option == Count) {
        Tcl_SetObjResult(interp, NewSizeObj(numeric));
    } else if (numeric == 0) {
        Tcl_ResetResult(interp);
    } else {
        Tcl_SetObjResult(interp, Tcl_NewDoubleObj(option == Avg ? acc / static_cast<double>(numeric) : acc));
    }
    return TCL_OK;
}
