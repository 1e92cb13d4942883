/*
 * mathfunc.cpp --
 *
 *   The library's expr functions: round2, floor2, ceil2 (rounding to a
 *   multiple of a step), min, max, isdouble, isint, isodd, iseven, pi, e.
 *   One procedure serves each family; the client data picks the variant.
 */
#include "internal/zovormel.h"
#include "mathfunc/number.h"

#include <cmath>
#include <cstdint>

namespace {

int Variant(ClientData clientData)
{
    return static_cast<int>(reinterpret_cast<std::intptr_t>(clientData));
}

/* An argument as a double.  Tcl 8.6 delivers integers that fit a long as
 * TCL_INT and, on hosts where long is narrower than 64 bits, wider ones as
 * TCL_WIDE_INT with the value in wideValue, which is read then. */
double ReadNumber(const Tcl_Value &value)
{
    switch (value.type) {
    case TCL_DOUBLE:
        return value.doubleValue;
#if ZOVORMEL_HAVE_WIDE_VALUE
    case TCL_WIDE_INT:
        return static_cast<double>(value.wideValue);
#endif
    default:
        return static_cast<double>(value.intValue);
    }
}

/* Double if either argument is a double, else the wrapped 32-bit integer. */
void SetTypedResult(const Tcl_Value *args, double value, Tcl_Value *result)
{
    if (args[0].type == TCL_DOUBLE || args[1].type == TCL_DOUBLE) {
        result->type = TCL_DOUBLE;
        result->doubleValue = value;
    } else {
        result->type = TCL_INT;
        result->intValue = zv::math::wrapToInt32(value);
    }
}

struct Constants {
    double pi;
    double e;
};

/* Computed once for the process, on the first call of pi() or e(); a
 * function-local static is initialised exactly once even when two threads
 * make that first call together. */
const Constants &CachedConstants()
{
    static const Constants constants{std::acos(0.0) + std::acos(0.0), std::exp(1.0)};
    return constants;
}

}  // namespace

/*
 * round2(x, step), floor2(x, step), ceil2(x, step)
 *   x rounded to a multiple of step: to the nearest (half-way values up for a
 *   positive step), down or up.  A step of 0 gives not-a-number (an integer 0
 *   when both arguments are integers).
 */
int RoundToStepFunc(ClientData clientData, Tcl_Interp *, Tcl_Value *args, Tcl_Value *result)
{
    double x = ReadNumber(args[0]);
    double step = ReadNumber(args[1]);
    double value;
    switch (Variant(clientData)) {
    case 0:
        value = step * std::floor((step / 2.0 + x) / step);
        break;
    case 1:
        value = step * std::floor(x / step);
        break;
    default:
        value = step * std::ceil(x / step);
        break;
    }
    SetTypedResult(args, value, result);
    return TCL_OK;
}

/*
 * min(x, y), max(x, y)
 *   The smaller or larger argument; when they compare equal, the second.
 */
int MinMaxFunc(ClientData clientData, Tcl_Interp *, Tcl_Value *args, Tcl_Value *result)
{
    double x = ReadNumber(args[0]);
    double y = ReadNumber(args[1]);
    double value = Variant(clientData) == 1 ? (x > y ? x : y) : (x < y ? x : y);
    SetTypedResult(args, value, result);
    return TCL_OK;
}

/*
 * isdouble(x), isint(x)
 *   1 or 0 according to the form in which the interpreter delivered x.
 */
int TypeTestFunc(ClientData clientData, Tcl_Interp *, Tcl_Value *args, Tcl_Value *result)
{
    bool isDouble = args[0].type == TCL_DOUBLE;
    result->type = TCL_INT;
    result->intValue = (Variant(clientData) == 0) == isDouble ? 1 : 0;
    return TCL_OK;
}

/*
 * isodd(n), iseven(n)
 *   (n + 0) rem 2 or (n + 1) rem 2 in 32-bit arithmetic: 1 or -1 for yes
 *   (the sign follows n), 0 for no.  n must arrive as an integer.  An
 *   integer that does not fit a 32-bit long (Windows) arrives as a wide
 *   integer; its low 32 bits decide, as those of a 64-bit long do.
 */
int ParityFunc(ClientData clientData, Tcl_Interp *interp, Tcl_Value *args, Tcl_Value *result)
{
    std::uint64_t bits;
    if (args[0].type == TCL_INT) {
        bits = static_cast<unsigned long>(args[0].intValue);
#if ZOVORMEL_HAVE_WIDE_VALUE
    } else if (args[0].type == TCL_WIDE_INT) {
        bits = static_cast<std::uint64_t>(args[0].wideValue);
#endif
    } else {
        return SetErrorMessage(interp, "Operand must be an integer");
    }
    auto n = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
    result->type = TCL_INT;
    result->intValue = zv::math::parity(n, Variant(clientData));
    return TCL_OK;
}

/*
 * pi(), e()
 */
int ConstantFunc(ClientData clientData, Tcl_Interp *, Tcl_Value *, Tcl_Value *result)
{
    const Constants &constants = CachedConstants();
    result->type = TCL_DOUBLE;
    result->doubleValue = Variant(clientData) == 1 ? constants.e : constants.pi;
    return TCL_OK;
}
