/*
 * mathfunc.cpp --
 *
 *   The library's expr functions: round2, floor2, ceil2 (rounding to a
 *   multiple of a step), min, max, isdouble, isint, isodd, iseven, pi, e.
 *   The arithmetic is in mathfunc/number_core.h; this file converts the
 *   interpreter's values to and from it, in the two forms interpreters call:
 *
 *   - from Tcl 8.5 on, a function is the command ::tcl::mathfunc::NAME
 *     (MathFuncObjCmd), which reads its argument objects itself with the
 *     checks and messages of Tcl's own wrapper around Tcl_CreateMathFunc;
 *   - older interpreters call Tcl_MathProc procedures with Tcl_Value
 *     records, laid out as the running interpreter lays them out.
 */
#include "internal/zovormel.h"
#include "mathfunc/number_core.h"
#include "mathfunc/value_record_core.h"

#include <cmath>
#include <cstddef>
#include <string_view>

using zv::math::Function;
using zv::math::Number;
using zv::math::Outcome;
using zv::math::Status;

namespace {

constexpr const char *kTooLarge = "integer value too large to represent";

/* An integer result that does not fit 64 bits, or (where the interpreter
 * or the headers have no wider integers) the interpreter's long. */
int TooLarge(Tcl_Interp *interp)
{
    SetErrorMessage(interp, kTooLarge);
    SetErrorCode(interp, {"ARITH", "IOVERFLOW", kTooLarge});
    return TCL_ERROR;
}

int ReportFailure(Tcl_Interp *interp, Status status)
{
    if (status == Status::NotAnInteger) {
        // Tcl's code for a double where an integer operand is needed.
        SetErrorMessage(interp, "Operand must be an integer");
        SetErrorCode(interp, {"ARITH", "DOMAIN", "floating-point value"});
        return TCL_ERROR;
    }
    return TooLarge(interp);
}

#if ZOVORMEL_HAVE_MATH_PROC
/* ---- Tcl_Value records (interpreters before 8.5) ---------------------------
 *
 * The records are read and written in the running interpreter's layout
 * (mathfunc/value_record_core.h), whatever the headers compiled against say:
 * before Tcl 8.4 a record has no wideValue field and is shorter, and
 * nothing past the interpreter's array is touched. */

namespace record = zv::math::record;

static_assert(sizeof(Tcl_ValueType) == sizeof(int) && int{TCL_INT} == record::kInt &&
              int{TCL_DOUBLE} == record::kDouble && int{TCL_EITHER} == record::kEither);
#if ZOVORMEL_HAVE_WIDE_VALUE
static_assert(int{TCL_WIDE_INT} == record::kWideInt && sizeof(Tcl_Value) == sizeof(record::From84) &&
              offsetof(Tcl_Value, intValue) == offsetof(record::From84, intValue) &&
              offsetof(Tcl_Value, doubleValue) == offsetof(record::From84, doubleValue) &&
              offsetof(Tcl_Value, wideValue) == offsetof(record::From84, wideValue));
#else
static_assert(sizeof(Tcl_Value) == sizeof(record::Before84) &&
              offsetof(Tcl_Value, intValue) == offsetof(record::Before84, intValue) &&
              offsetof(Tcl_Value, doubleValue) == offsetof(record::Before84, doubleValue));
#endif

#endif

/* ---- argument objects (Tcl 8.5 and later) ---------------------------------- */

/* An argument as Tcl's wrapper takes it: any value Tcl reads as a double
 * that is a number; an integer when it is one that fits 64 bits, exactly.
 * Integers beyond 64 bits are taken as doubles, as the wrapper takes them.
 * (Tcl's wide-integer reader also accepts the unsigned 64-bit range,
 * wrapped into the signed one; such a value is not the double Tcl reads,
 * which tells it apart.) */
bool ReadArgument(Tcl_Obj *obj, Number &number)
{
    static const Tcl_ObjType *const doubleType = Tcl_GetObjType("double");
    double real;
    if (Tcl_GetDoubleFromObj(nullptr, obj, &real) != TCL_OK) {
        return false;
    }
    if (obj->typePtr == doubleType && doubleType != nullptr) {
        number = Number::ofDouble(real);
        return true;
    }
#if ZOVORMEL_HAVE_WIDE_VALUE
    Tcl_WideInt integer;
    bool isInteger = Tcl_GetWideIntFromObj(nullptr, obj, &integer) == TCL_OK;
#else
    long integer;
    bool isInteger = Tcl_GetLongFromObj(nullptr, obj, &integer) == TCL_OK;
#endif
    if (isInteger && static_cast<double>(integer) == real) {
        number = Number::ofInteger(static_cast<std::int64_t>(integer));
    } else {
        number = Number::ofDouble(real);
    }
    return true;
}

/* The result, set in the interpreter's result object when no one else holds
 * it (as it is when a command starts), else in a new one. */
void SetDoubleResult(Tcl_Interp *interp, double value)
{
    Tcl_Obj *result = Tcl_GetObjResult(interp);
    if (Tcl_IsShared(result)) {
        Tcl_SetObjResult(interp, Tcl_NewDoubleObj(value));
    } else {
        Tcl_SetDoubleObj(result, value);
    }
}

void SetIntegerResult(Tcl_Interp *interp, std::int64_t value)
{
    Tcl_Obj *result = Tcl_GetObjResult(interp);
#if ZOVORMEL_HAVE_WIDE_VALUE
    if (Tcl_IsShared(result)) {
        Tcl_SetObjResult(interp, Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(value)));
    } else {
        Tcl_SetWideIntObj(result, static_cast<Tcl_WideInt>(value));
    }
#else
    if (Tcl_IsShared(result)) {
        Tcl_SetObjResult(interp, Tcl_NewLongObj(static_cast<long>(value)));
    } else {
        Tcl_SetLongObj(result, static_cast<long>(value));
    }
#endif
}

/* Tcl's wrapper names the function by the last part of the command word. */
const char *FunctionName(Tcl_Obj *word)
{
    const char *name = Tcl_GetString(word);
    std::string_view text(name);
    auto cut = text.rfind("::");
    if (cut != text.npos) {
        return name + cut + 2;
    }
    return name;
}

int WrongArgumentCount(Tcl_Interp *interp, bool tooFew, Tcl_Obj *word)
{
    bool from86 = TclFeatures().mathArgsCode;
    const char *which = !tooFew ? "too many" : from86 ? "not enough" : "too few";
    Tcl_Obj *message = Tcl_NewObj();
    Tcl_AppendStringsToObj(message, which, " arguments for math function \"", FunctionName(word), "\"",
                           static_cast<char *>(nullptr));
    Tcl_SetObjResult(interp, message);
    if (from86) {
        SetErrorCode(interp, {"TCL", "WRONGARGS"});
    }
    return TCL_ERROR;
}

int NotNumeric(Tcl_Interp *interp, Tcl_Obj *word)
{
    Tcl_Size length;
    const char *bytes = Tcl_GetStringFromObj(word, &length);
    bool octal = zv::math::looksLikeBadOctal(std::string_view(bytes, static_cast<std::size_t>(length)));
    Tcl_Obj *message = Tcl_NewObj();
    Tcl_AppendStringsToObj(message, "argument to math function didn't have numeric value",
                           octal ? " (looks like invalid octal number)" : "", static_cast<char *>(nullptr));
    Tcl_SetObjResult(interp, message);
    return TCL_ERROR;
}

int DomainError(Tcl_Interp *interp)
{
    constexpr const char *kDomain = "domain error: argument not in valid range";
    SetErrorMessage(interp, kDomain);
    SetErrorCode(interp, {"ARITH", "DOMAIN", kDomain});
    return TCL_ERROR;
}

}  // namespace

/*
 * ::tcl::mathfunc::NAME ?arg ...?  (the client data is the function)
 *   One call of the function.  A wrong argument count, an argument that is
 *   no number and a result that is not a number fail with the messages
 *   (and error codes) of Tcl's wrapper around Tcl_CreateMathFunc.
 */
int MathFuncObjCmd(ClientData clientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    auto function = static_cast<Function>(IntFromClientData(clientData));
    int count = zv::math::argumentCount(function);
    if (objc != count + 1) {
        return WrongArgumentCount(interp, objc < count + 1, objv[0]);
    }
    Number args[2];
    for (int i = 0; i < count; ++i) {
        if (!ReadArgument(objv[i + 1], args[i])) {
            return NotNumeric(interp, objv[i + 1]);
        }
    }
    Outcome outcome = zv::math::evaluate(function, args);
    if (outcome.status != Status::Ok) {
        return ReportFailure(interp, outcome.status);
    }
    const Number &value = outcome.value;
    if (value.isDouble) {
        if (std::isnan(value.real)) {
            return DomainError(interp);
        }
        SetDoubleResult(interp, value.real);
        return TCL_OK;
    }
#if !ZOVORMEL_HAVE_WIDE_VALUE
    if (!zv::math::record::fitsLong(value.integer)) {
        return TooLarge(interp);
    }
#endif
    SetIntegerResult(interp, value.integer);
    return TCL_OK;
}

#if ZOVORMEL_HAVE_MATH_PROC
/*
 * NAME(arg, ...) in interpreters before Tcl 8.5  (the client data is the
 * function, as for MathFuncObjCmd)
 *   The Tcl_MathProc of every function: the argument records are read and
 *   the result written in the running interpreter's layout.
 */
int MathValueFunc(ClientData clientData, Tcl_Interp *interp, Tcl_Value *args, Tcl_Value *result)
{
    static const record::Layout layout = record::layoutFor(TclFeatures().valueRecordsWide);
    auto function = static_cast<Function>(IntFromClientData(clientData));
    const auto *records = reinterpret_cast<const unsigned char *>(args);
    Number numbers[2];
    for (int i = 0; i < zv::math::argumentCount(function); ++i) {
        numbers[i] = record::read(records, i, layout);
    }
    Outcome outcome = zv::math::evaluate(function, numbers);
    if (outcome.status != Status::Ok) {
        return ReportFailure(interp, outcome.status);
    }
    if (!record::write(reinterpret_cast<unsigned char *>(result), outcome.value, layout)) {
        return TooLarge(interp);
    }
    return TCL_OK;
}
#endif
