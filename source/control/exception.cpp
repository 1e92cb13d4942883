/*
 * exception.cpp --
 *
 *   The exception commands: [throw] raises an error with an error code of
 *   the caller's choosing (or raises again the error [try] caught last), and
 *   [try] runs a script with glob-pattern catch clauses on the first element
 *   of errorCode, a catch-all clause and a finally clause.  Where the
 *   interpreter has Tcl's own [try] and [throw] (8.6 and later), the global
 *   names stay Tcl's commands, which Tcl's compiler still compiles, and only
 *   the calls it does not compile reach the procedures here that stand
 *   beside them: those written in Tcl's syntax, and the forms both syntaxes
 *   share, are handed on to Tcl's own command; the rest are the library's.
 */
#include "internal/zovormel.h"

#include <cstring>

namespace {

/* A global variable's value, or nullptr when it does not exist (no message
 * is left either way). */
Tcl_Obj *GlobalValue(Tcl_Interp *interp, const char *name)
{
    return Tcl_GetVar2Ex(interp, name, nullptr, TCL_GLOBAL_ONLY);
}

/* The length of the first line of text: up to the first newline, or all. */
Tcl_Size FirstLineLength(const char *text, Tcl_Size length)
{
    const void *newline = std::memchr(text, '\n', static_cast<std::size_t>(length));
    return newline ? static_cast<Tcl_Size>(static_cast<const char *>(newline) - text) : length;
}

/* Adds the first line of an errorInfo text as error information. */
void AddFirstLine(Tcl_Interp *interp, Tcl_Obj *errorInfo)
{
    Tcl_Size length;
    const char *text = Tcl_GetStringFromObj(errorInfo, &length);
    Tcl_AddObjErrorInfo(interp, text, FirstLineLength(text, length));
}

/* Whether an interpreter limit (commands or time) has been exceeded.  Such
 * an error is never trapped, as Tcl's own catch and try never trap it: the
 * interpreter refuses every further command, without a message of its own,
 * until the limit is raised, so a clause run on it would leave its own
 * result in place of the limit's message.  Interpreters before Tcl 8.5 have
 * no limits. */
bool LimitExceeded(Tcl_Interp *interp)
{
#if ZOVORMEL_HEADERS_AT_LEAST(8, 5)
    return TclFeatures().limits && Tcl_LimitExceeded(interp) != 0;
#else
    (void)interp;
    return false;
#endif
}

/* Whether an error that a script completed with (code) must pass on
 * untouched: an exceeded limit, or a script that was cancelled (interp
 * cancel).  The test is Tcl's own catch's: a cancellation is read, and
 * cleared when it is not one that unwinds, with Tcl_Canceled (Tcl 8.6 and
 * later; an unwinding one stays, so no script of this call will run). */
bool Untrappable(Tcl_Interp *interp, int code)
{
    if (LimitExceeded(interp)) {
        return true;
    }
#if ZOVORMEL_HEADERS_AT_LEAST(8, 6)
    return code == TCL_ERROR && TclFeatures().cancel && Tcl_Canceled(interp, 0) == TCL_ERROR;
#else
    (void)code;
    return false;
#endif
}

/* The return options of a completion with code (for a TCL_RETURN its -code
 * and -level, and -errorcode and -errorinfo when it carries an error), or
 * nullptr where the interpreter keeps none (before Tcl 8.5). */
Tcl_Obj *ReturnOptions(Tcl_Interp *interp, int code)
{
#if ZOVORMEL_HEADERS_AT_LEAST(8, 5)
    if (TclFeatures().returnOptions) {
        return Tcl_GetReturnOptions(interp, code);
    }
#endif
    (void)interp;
    (void)code;
    return nullptr;
}

/* Whether return options make the return an error where it lands
 * (return -code error): its result is an error message. */
bool ReturnsError(Tcl_Obj *options)
{
#if ZOVORMEL_HEADERS_AT_LEAST(8, 5)
    ObjRef key(Tcl_NewStringObj("-code", -1));
    Tcl_Obj *value = nullptr;
    int code;
    return Tcl_DictObjGet(nullptr, options, key.get(), &value) == TCL_OK && value != nullptr &&
           Tcl_GetIntFromObj(nullptr, value, &code) == TCL_OK && code == TCL_ERROR;
#else
    (void)options;
    return false;
#endif
}

/* What a finally script must not disturb.  After an error: errorCode,
 * errorInfo and the error message.  After any other code but ok (a return,
 * break, continue or a code of the script's own): its return options,
 * which every command of the finally script resets, and, for a return that
 * raises an error where it lands, its message too.  Each is held from the
 * moment it is saved until it is restored or the holder goes. */
struct SavedError {
    ObjRef errorCode;
    ObjRef errorInfo;
    ObjRef result;
    ObjRef options;

    void save(Tcl_Interp *interp)
    {
        errorCode.reset(GlobalValue(interp, "errorCode"));
        errorInfo.reset(GlobalValue(interp, "errorInfo"));
        result.reset(Tcl_GetObjResult(interp));
    }

    void saveReturn(Tcl_Interp *interp, int code)
    {
        options.reset(ReturnOptions(interp, code));
        if (code == TCL_RETURN && options && ReturnsError(options.get())) {
            result.reset(Tcl_GetObjResult(interp));
        }
    }

    /* Installs the saved completion with code again over the finally
     * script's outcome: its options, and the message of a return that
     * carries an error (else the finally script's result stays).  Returns
     * code. */
    int restoreReturn(Tcl_Interp *interp, int code)
    {
#if ZOVORMEL_HEADERS_AT_LEAST(8, 5)
        if (options) {
            ObjRef kept(Tcl_GetObjResult(interp));
            code = Tcl_SetReturnOptions(interp, options.get());
            Tcl_SetObjResult(interp, result ? result.get() : kept.get());
        }
#else
        (void)interp;
#endif
        release();
        return code;
    }

    /* Raises the saved error again.  The result is emptied first, so that
     * the error information starts with the saved first line and not with
     * whatever the finally script returned. */
    int restore(Tcl_Interp *interp)
    {
        Tcl_ResetResult(interp);
        if (errorCode) {
            Tcl_SetObjErrorCode(interp, errorCode.get());
            errorCode.reset();
        }
        if (errorInfo) {
            AddFirstLine(interp, errorInfo.get());
            errorInfo.reset();
        }
        Tcl_SetObjResult(interp, result.get());
        result.reset();
        return TCL_ERROR;
    }

    /* Lets go of what was saved, for a finally script that failed. */
    void release()
    {
        errorCode.reset();
        errorInfo.reset();
        result.reset();
        options.reset();
    }
};

/* The string that catch patterns are matched against: the first element of
 * errorCode, or the empty string when errorCode is missing, is not a list or
 * is an empty list.  holder keeps the element alive while it is matched. */
const char *ErrorClass(Tcl_Interp *interp, ObjRef &holder)
{
    Tcl_Obj *errorCode = GlobalValue(interp, "errorCode");
    Tcl_Size count;
    Tcl_Obj **elements;
    if (errorCode == nullptr || Tcl_ListObjGetElements(nullptr, errorCode, &count, &elements) != TCL_OK ||
        count < 1) {
        return "";
    }
    holder.reset(elements[0]);
    return Tcl_GetString(holder.get());
}

/* Whether a call of the global [try] beside Tcl's own belongs to Tcl's:
 * one whose second argument is "on" or "trap" is written in its syntax
 * only, and the forms both syntaxes share, "try body" and
 * "try body finally script", are Tcl's where the interpreter has Tcl's own,
 * so that code written for Tcl keeps the body's result, completion code and
 * error stack, whether Tcl compiled the call or not. */
bool IsTclSyntax(int objc, Tcl_Obj *const objv[])
{
    if (objc >= 3 && (IsKeyword(objv[2], "on") || IsKeyword(objv[2], "trap"))) {
        return true;
    }
    return objc == 2 || (objc == 4 && IsKeyword(objv[2], "finally"));
}

/*
 * The clauses of a [try] call in the library's syntax, read from its words
 * (which live as long as the call runs): TryObjCmd keeps them in its own C
 * frame, the non-recursive entry in the slots of a callback.
 */
struct TryClauses {
    Tcl_Obj *const *objv = nullptr;
    Tcl_Obj *catchAll = nullptr;
    Tcl_Obj *finally = nullptr;
    int clauses = 0;  // the catch pattern script triples from word 2 on

    /* Checks the words and finds the clauses; nothing is evaluated.  Usage
     * and keyword errors leave their message. */
    int setUp(Tcl_Interp *interp, int objc, Tcl_Obj *const words[])
    {
        if (objc == 1 || objc == 3) {
            Tcl_WrongNumArgs(interp, 1, words, "script ?catch pattern script ...? ?catch script? ?finally script?");
            return TCL_ERROR;
        }
        // The trailing clauses, read from the end by the word count.
        switch (objc % 3) {
        case 0:
            if (!IsKeyword(words[objc - 2], "finally")) {
                SetErrorCode(interp, {"ZOVORMEL", "TRY", "KEYWORD", "finally"});
                return SetErrorMessage(interp, "Keyword 'finally' not found where expected.");
            }
            finally = words[objc - 1];
            catchAll = words[objc - 3];
            clauses = (objc - 6) / 3;
            break;
        case 1:
            if (IsKeyword(words[objc - 2], "finally")) {
                finally = words[objc - 1];
            } else if (IsKeyword(words[objc - 2], "catch")) {
                catchAll = words[objc - 1];
            } else {
                SetErrorCode(interp, {"ZOVORMEL", "TRY", "KEYWORD", "finally"});
                return SetErrorMessage(interp, "Keyword 'finally' not found where expected.");
            }
            clauses = (objc - 4) / 3;
            break;
        default:
            clauses = (objc - 2) / 3;
            break;
        }
        for (int position = 2; position <= objc - 3; position += 3) {
            if (!IsKeyword(words[position], "catch")) {
                SetErrorCode(interp, {"ZOVORMEL", "TRY", "KEYWORD", "catch"});
                return SetErrorMessage(interp, "Keyword 'catch' not found where expected.");
            }
        }
        objv = words;
        return TCL_OK;
    }

    /* After the body failed: errorMsg receives the message, and the script
     * to run is the first clause whose pattern matches the first element of
     * errorCode, else the catch-all; nullptr when there is neither. */
    Tcl_Obj *caught(Tcl_Interp *interp) const
    {
        Tcl_SetVar2Ex(interp, "errorMsg", nullptr, Tcl_GetObjResult(interp), TCL_GLOBAL_ONLY);
        ObjRef holder;
        const char *errorClass = ErrorClass(interp, holder);
        for (int clause = 0; clause < clauses; ++clause) {
            if (Tcl_StringMatch(errorClass, Tcl_GetString(objv[3 + 3 * clause]))) {
                return objv[4 + 3 * clause];
            }
        }
        return catchAll;
    }
};

/* Saves, before the finally script runs, what it must not disturb after
 * the body or clause completed with code. */
void SaveAcrossFinally(Tcl_Interp *interp, int code, SavedError &saved)
{
    if (code == TCL_ERROR) {
        saved.save(interp);
    } else if (code != TCL_OK) {
        saved.saveReturn(interp, code);
    }
}

/* The completion of a call whose finally script completed with
 * finallyCode, after the body or clause completed with code (and left
 * saved what SaveAcrossFinally saves).  A failing finally script wins; a
 * successful one leaves the earlier code: an earlier error is raised again
 * as it was, and any other code keeps its return options. */
int CompleteTry(Tcl_Interp *interp, int code, SavedError &saved, int finallyCode)
{
    if (finallyCode != TCL_OK) {
        saved.release();
        return finallyCode;
    }
    if (code == TCL_ERROR) {
        return saved.restore(interp);
    }
    return code == TCL_OK ? code : saved.restoreReturn(interp, code);
}

/* The line of errorInfo that Tcl's own [try] adds after an error in one of
 * its scripts, named with the command word as the call wrote it: for the
 * body "("try" body line N)", for a clause "("try ... catch" handler line
 * N)", for the finally script "("try ... finally" body line N)". */
enum class TryPart { Body, Handler, Finally };
void AddTryLine(Tcl_Interp *interp, Tcl_Obj *command, TryPart part)
{
    Tcl_Size length;
    const char *text = Tcl_GetStringFromObj(command, &length);
    std::string_view name(text, static_cast<std::size_t>(length));
    switch (part) {
    case TryPart::Body:
        AddScriptLine(interp, {"\"", name, "\" body"});
        break;
    case TryPart::Handler:
        AddScriptLine(interp, {"\"", name, " ... catch\" handler"});
        break;
    case TryPart::Finally:
        AddScriptLine(interp, {"\"", name, " ... finally\" body"});
        break;
    }
}

/* After a script of [try] (part) completed with code: an error gets the
 * line of where it happened, and true when the completion must pass on
 * untouched (see Untrappable). */
bool PassesOn(Tcl_Interp *interp, Tcl_Obj *command, TryPart part, int code)
{
    if (code == TCL_ERROR) {
        AddTryLine(interp, command, part);
    }
    return Untrappable(interp, code);
}

/* Hands a call unchanged to Tcl's own command of that name, kept where the
 * library's stands beside it: false when there is none, else true with its
 * completion code in *code. */
bool CallBuiltin(Tcl_Interp *interp, const char *name, int objc, Tcl_Obj *const objv[], int *code)
{
    Tcl_CmdInfo builtin;
    if (!Tcl_GetCommandInfo(interp, BuiltinName(name).c_str(), &builtin)) {
        return false;
    }
    *code = builtin.objProc(builtin.objClientData, interp, objc, const_cast<Tcl_Obj **>(objv));
    return true;
}

/* Evaluates one script of a call of [try] on this C stack, adding its line
 * to errorInfo after an error. */
int EvalTryScript(Tcl_Interp *interp, Tcl_Obj *command, Tcl_Obj *script, TryPart part)
{
    int code = Tcl_EvalObjEx(interp, script, 0);
    if (code == TCL_ERROR) {
        AddTryLine(interp, command, part);
    }
    return code;
}

}  // namespace

/*
 * throw ?code? ?message? ?info?
 *   Raises an error whose errorCode is code, whose message is message (or
 *   "Exception 'code' thrown.") and whose error information begins with
 *   info.  With no argument, raises again the error that [try] caught last:
 *   errorCode as it stands, the first line of errorInfo, and the message kept
 *   in the global errorMsg.  Always completes with TCL_ERROR.
 */
int ThrowObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    switch (objc) {
    case 1: {
        if (Tcl_Obj *errorCode = GlobalValue(interp, "errorCode")) {
            Tcl_SetObjErrorCode(interp, errorCode);
        }
        if (Tcl_Obj *errorInfo = GlobalValue(interp, "errorInfo")) {
            ObjRef held(errorInfo);
            AddFirstLine(interp, held.get());
        }
        if (Tcl_Obj *message = GlobalValue(interp, "errorMsg")) {
            Tcl_SetObjResult(interp, message);
        }
        return TCL_ERROR;
    }
    case 2:
        Tcl_SetObjErrorCode(interp, objv[1]);
        // The interpreter hands a command an unshared empty result; a caller
        // that invokes the procedure directly might not.
        if (Tcl_IsShared(Tcl_GetObjResult(interp))) {
            Tcl_SetObjResult(interp, Tcl_NewObj());
        }
        Tcl_AppendStringsToObj(Tcl_GetObjResult(interp), "Exception '", Tcl_GetString(objv[1]), "' thrown.",
                               static_cast<char *>(nullptr));
        return TCL_ERROR;
    case 3:
    case 4:
        Tcl_SetObjErrorCode(interp, objv[1]);
        if (objc == 4) {
            Tcl_Size length;
            const char *info = Tcl_GetStringFromObj(objv[3], &length);
            Tcl_AddObjErrorInfo(interp, info, length);
        }
        Tcl_SetObjResult(interp, objv[2]);
        return TCL_ERROR;
    default:
        Tcl_WrongNumArgs(interp, 1, objv, "?code? ?message? ?info?");
        return TCL_ERROR;
    }
}

/*
 * try script ?catch pattern script ...? ?catch script? ?finally script?
 *   Evaluates script.  When it fails, the global errorMsg receives its
 *   message and the first clause whose pattern matches the first element of
 *   errorCode runs, else the catch-all clause; an error no clause handles
 *   passes on.  The finally script runs last; when it succeeds after an
 *   error, that error is raised again as it was, and after any other code
 *   but ok that code keeps its return options.  An error raised because an
 *   interpreter limit was exceeded, or because the script was cancelled,
 *   passes on untouched, as through Tcl's own catch: no clause and no
 *   finally script runs and errorMsg is not written.  Every script runs in
 *   the caller's scope.
 */
int TryObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    TryClauses call;
    if (call.setUp(interp, objc, objv) != TCL_OK) {
        return TCL_ERROR;
    }
    int code = Tcl_EvalObjEx(interp, objv[1], 0);
    if (PassesOn(interp, objv[0], TryPart::Body, code)) {
        return TCL_ERROR;
    }
    if (code == TCL_ERROR) {
        if (Tcl_Obj *handler = call.caught(interp)) {
            code = Tcl_EvalObjEx(interp, handler, 0);
            if (PassesOn(interp, objv[0], TryPart::Handler, code)) {
                return TCL_ERROR;
            }
        }
    }
    if (call.finally == nullptr) {
        return code;
    }
    SavedError saved;
    SaveAcrossFinally(interp, code, saved);
    return CompleteTry(interp, code, saved, EvalTryScript(interp, objv[0], call.finally, TryPart::Finally));
}

#if ZOVORMEL_HAVE_NR
namespace {

/*
 * The steps of the non-recursive entry.  Body, clause script and finally
 * script are each scheduled with a callback after them, which holds what
 * the next step needs in its slots: the clauses after the body, the
 * finally script after the clause, and after the finally script the
 * earlier code with, when that was not ok, the saved state in memory of
 * its own.  When a coroutine suspended inside one of the scripts is
 * deleted, Tcl runs these callbacks with TCL_ERROR and refuses to
 * evaluate any further script: the steps go on as after any error (a body
 * so ended sets errorMsg to the result of that moment), but no clause or
 * finally script runs, and the call ends with TCL_ERROR having freed what
 * it held.
 */
int TryNRAfterBody(ClientData data[], Tcl_Interp *interp, int code);
int TryNRAfterHandler(ClientData data[], Tcl_Interp *interp, int code);
int TryNRAfterFinally(ClientData data[], Tcl_Interp *interp, int code);

/* Schedules the finally script, if any, after the body or clause
 * completed with code; completes the call otherwise.  command is the
 * call's command word. */
int TryNRFinally(Tcl_Interp *interp, Tcl_Obj *command, Tcl_Obj *finally, int code)
{
    if (finally == nullptr) {
        return code;
    }
    SavedError *saved = nullptr;
    if (code != TCL_OK) {
        saved = NewCallState<SavedError>();
        SaveAcrossFinally(interp, code, *saved);
    }
    Tcl_NRAddCallback(interp, TryNRAfterFinally, AsClientData(code), saved, command, nullptr);
    return Tcl_NREvalObj(interp, finally, 0);
}

int TryNRAfterBody(ClientData data[], Tcl_Interp *interp, int code)
{
    TryClauses call;
    call.objv = static_cast<Tcl_Obj *const *>(data[0]);
    call.catchAll = static_cast<Tcl_Obj *>(data[1]);
    call.finally = static_cast<Tcl_Obj *>(data[2]);
    call.clauses = IntFromClientData(data[3]);
    Tcl_Obj *command = call.objv[0];
    if (PassesOn(interp, command, TryPart::Body, code)) {
        return TCL_ERROR;
    }
    if (code == TCL_ERROR) {
        if (Tcl_Obj *handler = call.caught(interp)) {
            Tcl_NRAddCallback(interp, TryNRAfterHandler, call.finally, command, nullptr, nullptr);
            return Tcl_NREvalObj(interp, handler, 0);
        }
    }
    return TryNRFinally(interp, command, call.finally, code);
}

int TryNRAfterHandler(ClientData data[], Tcl_Interp *interp, int code)
{
    auto *command = static_cast<Tcl_Obj *>(data[1]);
    if (PassesOn(interp, command, TryPart::Handler, code)) {
        return TCL_ERROR;
    }
    return TryNRFinally(interp, command, static_cast<Tcl_Obj *>(data[0]), code);
}

int TryNRAfterFinally(ClientData data[], Tcl_Interp *interp, int finallyCode)
{
    int code = IntFromClientData(data[0]);
    auto *saved = static_cast<SavedError *>(data[1]);
    if (finallyCode == TCL_ERROR) {
        AddTryLine(interp, static_cast<Tcl_Obj *>(data[2]), TryPart::Finally);
    }
    if (saved == nullptr) {
        return finallyCode != TCL_OK ? finallyCode : code;
    }
    finallyCode = CompleteTry(interp, code, *saved, finallyCode);
    FreeCallState(saved);
    return finallyCode;
}

/* The steps of TryObjCmd, scheduled: every script of the call may yield
 * inside a coroutine. */
int TryNRLibrary(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    TryClauses call;
    if (call.setUp(interp, objc, objv) != TCL_OK) {
        return TCL_ERROR;
    }
    Tcl_NRAddCallback(interp, TryNRAfterBody, const_cast<Tcl_Obj **>(objv), call.catchAll, call.finally,
                      AsClientData(call.clauses));
    return Tcl_NREvalObj(interp, objv[1], 0);
}

}  // namespace
#endif

/*
 * The non-recursive entry of [try], which the interpreter uses from Tcl 8.6
 * on (older ones have TryObjCmd alone), so that every script of the call
 * may yield inside a coroutine.
 */
int TryNRObjCmd(ClientData clientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
#if ZOVORMEL_HAVE_NR
    (void)clientData;
    return TryNRLibrary(interp, objc, objv);
#else
    return TryObjCmd(clientData, interp, objc, objv);
#endif
}

/*
 * The procedure of the global [throw] where it is Tcl's own: Tcl compiles
 * "throw type message" itself, and such a call that it did not compile is
 * handed, unchanged, to Tcl's procedure, so that its checks of the type
 * hold; every other form is the library's.
 */
int ThrowBesideTclObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (int code; objc == 3 && CallBuiltin(interp, "throw", objc, objv, &code)) {
        return code;
    }
    return ThrowObjCmd(nullptr, interp, objc, objv);
}

/*
 * The procedure of the global [try] where it is Tcl's own, for the calls
 * Tcl's compiler did not compile (a list evaluated as a command, a call
 * through an alias, a word expanded or substituted where a keyword stands).
 * A call in Tcl's syntax goes to Tcl's command, any other to the library's
 * steps.  The command carries no non-recursive entry of its own (Tcl clears
 * it when the procedure changes), but Tcl's evaluator calls a command's
 * procedure from its own loop of callbacks, where an entry so scheduled
 * runs as it would after a non-recursive entry: so both kinds of call may
 * still yield inside a coroutine.  Interpreters without that loop take the
 * recursive path.  The client data is Tcl's, and is not read here.
 */
int TryBesideTclObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    const bool tclSyntax = IsTclSyntax(objc, objv);
#if ZOVORMEL_HAVE_NR
    if (TclFeatures().nonRecursive) {
        if (tclSyntax) {
            Tcl_Command builtin = Tcl_FindCommand(interp, BuiltinName("try").c_str(), nullptr, TCL_GLOBAL_ONLY);
            if (builtin) {
                return Tcl_NRCmdSwap(interp, builtin, objc, const_cast<Tcl_Obj **>(objv), 0);
            }
        }
        return TryNRLibrary(interp, objc, objv);
    }
#endif
    if (int code; tclSyntax && CallBuiltin(interp, "try", objc, objv, &code)) {
        return code;
    }
    return TryObjCmd(nullptr, interp, objc, objv);
}
