/*
 * loops.cpp --
 *
 *   The loop commands: [loop] (a counted numeric loop whose number of passes
 *   is fixed before the first one), [do ... while] (a post-tested loop) and
 *   [fincr] (floating-point increment of a variable).
 *
 *   [loop] and [do] have two entries each over the same state of a call:
 *   the object procedure evaluates the body on its own C stack (interpreters
 *   before Tcl 8.6, and C callers of the procedure), the non-recursive entry
 *   that the interpreter uses from 8.6 on schedules each evaluation with a
 *   callback after it, so that a body may yield inside a coroutine.  It
 *   schedules them outside coroutines too: a body evaluated on the C stack
 *   saves little (Tcl_EvalObjEx runs the same engine to completion), and a
 *   recursion through loop bodies, which the interpreter's recursion limit
 *   allows as deep as the script sets it, would then be bounded by the C
 *   stack instead.
 *
 *   An error in a body adds "("loop" body line N)" or "("do" body line N)"
 *   to errorInfo, as Tcl's [for] and [while] add theirs.
 */
#include "control/pass_count_core.h"
#include "internal/zovormel.h"

#include <climits>
#include <cstdint>
#include <optional>
#include <utility>

namespace {

/* Gives obj, which nothing else holds, a loop value in integer mode: an
 * int while the value fits 32 bits, a wide integer beyond, so the value
 * stays exact.  Interpreters before Tcl 8.4 have no wide integers: there it
 * is a long integer, or a double where long is 32 bits wide. */
void SetLoopInteger(Tcl_Obj *obj, std::int64_t value)
{
    if (value >= INT_MIN && value <= INT_MAX) {
        Tcl_SetIntObj(obj, static_cast<int>(value));
        return;
    }
#if ZOVORMEL_HAVE_WIDE_VALUE
    if (TclFeatures().wideIntegers) {
        Tcl_SetWideIntObj(obj, static_cast<Tcl_WideInt>(value));
        return;
    }
#endif
    if (std::in_range<long>(value)) {
        Tcl_SetLongObj(obj, static_cast<long>(value));
        return;
    }
    Tcl_SetDoubleObj(obj, static_cast<double>(value));
}

/* Reads word as an integer of up to 64 bits, without a message: false for
 * any other number, and for an integer that the interpreter's reader would
 * only give wrapped (Tcl 8.6 reads unsigned 64-bit values as negative
 * ones), which its double value, asDouble, tells apart.  Interpreters
 * before Tcl 8.4 read a long integer. */
bool ReadLoopInteger(Tcl_Obj *word, double asDouble, std::int64_t *value)
{
#if ZOVORMEL_HAVE_WIDE_VALUE
    if (TclFeatures().wideIntegers) {
        Tcl_WideInt wide;
        if (Tcl_GetWideIntFromObj(nullptr, word, &wide) != TCL_OK) {
            return false;
        }
        *value = static_cast<std::int64_t>(wide);
        return static_cast<double>(*value) == asDouble;
    }
#endif
    long number;
    if (Tcl_GetLongFromObj(nullptr, word, &number) != TCL_OK) {
        return false;
    }
    *value = number;
    return static_cast<double>(*value) == asDouble;
}

/*
 * One call of [loop], from its arguments to its last pass.  Both entries of
 * the command drive it: LoopObjCmd from its own C frame, the non-recursive
 * entry from callbacks.  varName and body are words of the call, which live
 * as long as the call runs.
 */
struct LoopRun {
    Tcl_Obj *varName = nullptr;
    Tcl_Obj *body = nullptr;
    bool integerMode = false;
    std::uint64_t stepsLeft = 0;  // the passes after the current one
    // Integer mode: the value and the step in two's complement, so that a
    // turned step of -2^63 is exact; every value lies between first and
    // last.  Double mode: the value and the step.
    std::uint64_t intValue = 0, intStep = 0;
    double value = 0.0, step = 0.0;
    // The value objects of the last two passes.  The variable lets go of
    // the one before when it takes the next, so that one is usually the
    // run's alone again by the pass after: it then takes the new value in
    // place instead of a new object being made and the old one freed.
    ObjRef values[2];
    int nextValue = 0;

    /* Reads the arguments, once.  TCL_OK with passes set is a loop with at
     * least one pass; TCL_OK without is one that runs no pass (with an
     * empty result); TCL_ERROR leaves the message. */
    int setUp(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[], bool *passes);

    /* Stores the value of the current pass into the variable, in an object
     * that nothing else holds; the loop's own reference keeps a refused
     * value from leaking.  TCL_ERROR leaves the store's message as the
     * result. */
    int storeValue(Tcl_Interp *interp)
    {
        ObjRef &slot = values[nextValue];
        nextValue ^= 1;
        if (!slot || Tcl_IsShared(slot.get())) {
            slot.reset(Tcl_NewObj());
        }
        if (integerMode) {
            SetLoopInteger(slot.get(), static_cast<std::int64_t>(intValue));
        } else {
            Tcl_SetDoubleObj(slot.get(), value);
        }
        return Tcl_ObjSetVar2(interp, varName, nullptr, slot.get(), TCL_LEAVE_ERR_MSG) ? TCL_OK : TCL_ERROR;
    }

    /* Acts on the completion code of the body: true when another pass
     * follows (the value has moved on to it), false when the loop ends with
     * *code.  Continue and ok go on, break ends the loop successfully, any
     * other code ends it with that code; an error adds the body's line to
     * errorInfo. */
    bool nextPass(Tcl_Interp *interp, int *code)
    {
        switch (*code) {
        case TCL_CONTINUE:
            *code = TCL_OK;
            break;
        case TCL_OK:
            break;
        case TCL_BREAK:
            *code = TCL_OK;
            return false;
        case TCL_ERROR:
            AddScriptLine(interp, {"\"loop\" body"});
            return false;
        default:
            return false;
        }
        if (stepsLeft == 0) {
            return false;
        }
        --stepsLeft;
        if (integerMode) {
            intValue += intStep;
        } else {
            value += step;
        }
        return true;
    }

  private:
    /* The three numbers, read into first, last and step (the step from a
     * private object, so that the caller's step word keeps its own
     * representation), and the mode they give.  *turn tells a step written
     * "?step".  TCL_ERROR leaves the message of the first that is no
     * number. */
    int readNumbers(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[], bool *turn, double *first, double *last,
                    std::int64_t ints[3]);
    /* The passes in integer mode, exact over the whole 64-bit range:
     * direction, turn and count are taken on the integers themselves. */
    bool countIntegers(std::int64_t first, std::int64_t last, std::int64_t stepInt, bool turn);
    /* The passes in double mode.  TCL_ERROR leaves the message of a count
     * out of range. */
    int countDoubles(Tcl_Interp *interp, double first, double last, bool turn, bool *passes);
};

int LoopRun::readNumbers(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[], bool *turn, double *first,
                         double *last, std::int64_t ints[3])
{
    ObjRef stepWord;
    *turn = false;
    if (objc == 6) {
        Tcl_Size length;
        const char *text = Tcl_GetStringFromObj(objv[4], &length);
        if (length > 0 && text[0] == '?') {
            *turn = true;
            stepWord.reset(Tcl_NewStringObj(text + 1, length - 1));
        } else {
            stepWord.reset(Tcl_DuplicateObj(objv[4]));
        }
    } else {
        stepWord.reset(Tcl_NewIntObj(1));
    }

    // The numbers as doubles first, whose message the first that is no
    // number leaves, then as integers, without messages.
    Tcl_Obj *words[3] = {objv[2], objv[3], stepWord.get()};
    double *doubles[3] = {first, last, &step};
    for (int i = 0; i < 3; ++i) {
        if (Tcl_GetDoubleFromObj(interp, words[i], doubles[i]) != TCL_OK) {
            return TCL_ERROR;
        }
    }
    integerMode = true;
    for (int i = 0; i < 3; ++i) {
        integerMode = ReadLoopInteger(words[i], *doubles[i], &ints[i]) && integerMode;
    }
    return TCL_OK;
}

bool LoopRun::countIntegers(std::int64_t first, std::int64_t last, std::int64_t stepInt, bool turn)
{
    intStep = static_cast<std::uint64_t>(stepInt);
    if ((last < first && stepInt > 0) || (last > first && stepInt < 0)) {
        if (!turn) {
            return false;
        }
        intStep = std::uint64_t{0} - intStep;
    }
    intValue = static_cast<std::uint64_t>(first);
    stepsLeft = zv::loop::stepCount(first, last, stepInt);
    return true;
}

int LoopRun::countDoubles(Tcl_Interp *interp, double first, double last, bool turn, bool *passes)
{
    if ((last < first && step > 0.0) || (last > first && step < 0.0)) {
        if (!turn) {
            return TCL_OK;
        }
        step = -step;
    }
    value = first;
    std::optional<std::int64_t> count = zv::loop::passCount(first, last, step);
    if (!count) {
        SetErrorCode(interp, {"ZOVORMEL", "LOOP", "COUNT"});
        return SetErrorMessage(interp, "Loop count out of range");
    }
    stepsLeft = static_cast<std::uint64_t>(*count - 1);
    *passes = true;
    return TCL_OK;
}

int LoopRun::setUp(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[], bool *passes)
{
    *passes = false;
    if (objc != 5 && objc != 6) {
        Tcl_WrongNumArgs(interp, 1, objv, "varName first last ?step? body");
        return TCL_ERROR;
    }
    varName = objv[1];
    body = objv[objc - 1];

    bool turn;
    double first, last;
    std::int64_t ints[3] = {0, 0, 0};
    if (readNumbers(interp, objc, objv, &turn, &first, &last, ints) != TCL_OK) {
        return TCL_ERROR;
    }
    Tcl_ResetResult(interp);
    if (step == 0.0) {
        SetErrorCode(interp, {"ZOVORMEL", "LOOP", "INFINITE"});
        return SetErrorMessage(interp, "Infinite loop");
    }
    if (integerMode) {
        *passes = countIntegers(ints[0], ints[1], ints[2], turn);
        return TCL_OK;
    }
    return countDoubles(interp, first, last, turn, passes);
}

/*
 * One call of [do], driven by both entries of the command as LoopRun is.
 * The condition value starts true: a body that continues before the
 * expression was ever evaluated runs again.
 */
struct DoRun {
    Tcl_Obj *body;
    Tcl_Obj *test;
    int condition = 1;
    ObjRef testValue;  // where the non-recursive entry gets the expression's value

    DoRun(Tcl_Obj *bodyWord, Tcl_Obj *testWord) : body(bodyWord), test(testWord) {}

    enum class Next { Body, Test, End };

    /* What follows a pass of the body that completed with *code: another
     * pass, the test, or the end of the loop with *code.  A body that
     * continues skips the test: the loop goes on as the last test decided.
     * An error adds the body's line to errorInfo. */
    Next afterBody(Tcl_Interp *interp, int *code) const
    {
        switch (*code) {
        case TCL_CONTINUE:
            if (condition) {
                return Next::Body;
            }
            *code = TCL_OK;
            return Next::End;
        case TCL_BREAK:
            *code = TCL_OK;
            return Next::End;
        case TCL_OK:
            return Next::Test;
        case TCL_ERROR:
            AddScriptLine(interp, {"\"do\" body"});
            return Next::End;
        default:
            return Next::End;
        }
    }
};

/* Whether the words are a call "do body while expr". */
bool IsDoCall(int objc, Tcl_Obj *const objv[])
{
    return objc == 4 && IsKeyword(objv[2], "while");
}

/* The passes of a call of [loop] after its set-up, each body evaluated on
 * this C stack. */
int RunLoop(Tcl_Interp *interp, LoopRun &run)
{
    int code;
    do {
        if (run.storeValue(interp) != TCL_OK) {
            return TCL_ERROR;
        }
        code = Tcl_EvalObjEx(interp, run.body, 0);
    } while (run.nextPass(interp, &code));
    return code;
}

/* The passes of a call of [do], on this C stack. */
int RunDo(Tcl_Interp *interp, DoRun &run)
{
    for (;;) {
        int code = Tcl_EvalObjEx(interp, run.body, 0);
        switch (run.afterBody(interp, &code)) {
        case DoRun::Next::Body:
            break;
        case DoRun::Next::Test:
            code = Tcl_ExprBooleanObj(interp, run.test, &run.condition);
            if (code != TCL_OK) {
                return code;
            }
            if (!run.condition) {
                return TCL_OK;
            }
            break;
        case DoRun::Next::End:
            return code;
        }
    }
}

#if ZOVORMEL_HAVE_NR
/*
 * The passes of the non-recursive entries.  Each evaluation is scheduled
 * (Tcl_NREvalObj, Tcl_NRExprObj) with a callback after it that takes the
 * next step; the run's state lives from the first pass to the callback that
 * completes the call, which frees it.  When a coroutine suspended inside a
 * body is deleted, Tcl runs these callbacks with TCL_ERROR, which ends the
 * loop as any error does.
 */
int LoopNRAfterPass(ClientData data[], Tcl_Interp *interp, int code);
int DoNRAfterBody(ClientData data[], Tcl_Interp *interp, int code);
int DoNRAfterTest(ClientData data[], Tcl_Interp *interp, int code);

/* A pass of [loop]: stores its value and schedules the body. */
int LoopNRPass(Tcl_Interp *interp, LoopRun *run)
{
    if (run->storeValue(interp) != TCL_OK) {
        FreeCallState(run);
        return TCL_ERROR;
    }
    Tcl_NRAddCallback(interp, LoopNRAfterPass, run, nullptr, nullptr, nullptr);
    return Tcl_NREvalObj(interp, run->body, 0);
}

int LoopNRAfterPass(ClientData data[], Tcl_Interp *interp, int code)
{
    auto *run = static_cast<LoopRun *>(data[0]);
    if (run->nextPass(interp, &code)) {
        return LoopNRPass(interp, run);
    }
    FreeCallState(run);
    return code;
}

/* A pass of [do]: schedules the body. */
int DoNRPass(Tcl_Interp *interp, DoRun *run)
{
    Tcl_NRAddCallback(interp, DoNRAfterBody, run, nullptr, nullptr, nullptr);
    return Tcl_NREvalObj(interp, run->body, 0);
}

int DoNRAfterBody(ClientData data[], Tcl_Interp *interp, int code)
{
    auto *run = static_cast<DoRun *>(data[0]);
    switch (run->afterBody(interp, &code)) {
    case DoRun::Next::Body:
        return DoNRPass(interp, run);
    case DoRun::Next::Test:
        // The value comes into an unshared object of the run's; the
        // interpreter result stays the body's, as with Tcl_ExprBooleanObj.
        if (!run->testValue || Tcl_IsShared(run->testValue.get())) {
            run->testValue.reset(Tcl_NewObj());
        }
        Tcl_NRAddCallback(interp, DoNRAfterTest, run, nullptr, nullptr, nullptr);
        return Tcl_NRExprObj(interp, run->test, run->testValue.get());
    case DoRun::Next::End:
        break;
    }
    FreeCallState(run);
    return code;
}

/* The expression's value is read as Tcl_ExprBooleanObj reads it.  Any
 * other code of the expression (an error, or a command substitution in it
 * that returns, breaks or continues) ends the loop with that code, result
 * and return options, as the condition of Tcl's own [while] does. */
int DoNRAfterTest(ClientData data[], Tcl_Interp *interp, int code)
{
    auto *run = static_cast<DoRun *>(data[0]);
    if (code == TCL_OK) {
        code = Tcl_GetBooleanFromObj(interp, run->testValue.get(), &run->condition);
        if (code == TCL_OK && run->condition) {
            return DoNRPass(interp, run);
        }
    }
    FreeCallState(run);
    return code;
}
#endif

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
    LoopRun run;
    bool passes;
    int code = run.setUp(interp, objc, objv, &passes);
    if (code != TCL_OK || !passes) {
        return code;
    }
    return RunLoop(interp, run);
}

/*
 * The non-recursive entry of [loop], which the interpreter uses from Tcl
 * 8.6 on: the same passes, scheduled one by one, so that the body may yield
 * inside a coroutine.
 */
int LoopNRObjCmd(ClientData clientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
#if ZOVORMEL_HAVE_NR
    (void)clientData;
    LoopRun run;
    bool passes;
    int code = run.setUp(interp, objc, objv, &passes);
    if (code != TCL_OK || !passes) {
        return code;
    }
    return LoopNRPass(interp, NewCallState<LoopRun>(std::move(run)));
#else
    return LoopObjCmd(clientData, interp, objc, objv);
#endif
}

/*
 * do body while expr
 *   Runs body, then repeats it for as long as expr is true.  A body that
 *   continues skips the test: the loop goes on as the last test decided, and
 *   runs again when no test was made yet.  The result is that of the last
 *   evaluation.  A body or expression that completes with any other code
 *   than ok, break or continue (for the expression: any code but ok) ends
 *   the loop with that code.
 */
int DoObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (!IsDoCall(objc, objv)) {
        Tcl_WrongNumArgs(interp, 1, objv, "body while expr");
        return TCL_ERROR;
    }
    DoRun run(objv[1], objv[3]);
    return RunDo(interp, run);
}

/*
 * The non-recursive entry of [do], from Tcl 8.6 on: body and expression
 * are scheduled one after the other, so that either may yield inside a
 * coroutine.
 */
int DoNRObjCmd(ClientData clientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
#if ZOVORMEL_HAVE_NR
    (void)clientData;
    if (!IsDoCall(objc, objv)) {
        Tcl_WrongNumArgs(interp, 1, objv, "body while expr");
        return TCL_ERROR;
    }
    return DoNRPass(interp, NewCallState<DoRun>(objv[1], objv[3]));
#else
    return DoObjCmd(clientData, interp, objc, objv);
#endif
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
