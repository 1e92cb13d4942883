/*
 * exception.cpp --
 *
 *   The exception commands: [throw] raises an error with an error code of
 *   the caller's choosing (or raises again the error [try] caught last), and
 *   [try] runs a script with glob-pattern catch clauses on the first element
 *   of errorCode, a catch-all clause and a finally clause.  Tcl's own [try],
 *   when the interpreter had one, is kept aside and answers every call
 *   written in its own syntax ("on" or "trap" clauses).
 */
#include "internal/zovormel.h"

#include <cstring>
#include <string_view>

namespace {

/* Where Tcl's own [try] is kept; the registration table names it too. */
constexpr const char *kBuiltinTry = "::zoVormel::builtin::try";

/* A global variable's value, or nullptr when it does not exist (no message
 * is left either way). */
Tcl_Obj *GlobalValue(Tcl_Interp *interp, const char *name)
{
    return Tcl_GetVar2Ex(interp, name, nullptr, TCL_GLOBAL_ONLY);
}

/* The length of the first line of text: up to the first newline, or all. */
int FirstLineLength(const char *text, int length)
{
    const void *newline = std::memchr(text, '\n', static_cast<std::size_t>(length));
    return newline ? static_cast<int>(static_cast<const char *>(newline) - text) : length;
}

/* Adds the first line of an errorInfo text as error information. */
void AddFirstLine(Tcl_Interp *interp, Tcl_Obj *errorInfo)
{
    int length;
    const char *text = Tcl_GetStringFromObj(errorInfo, &length);
    Tcl_AddObjErrorInfo(interp, text, FirstLineLength(text, length));
}

bool WordIs(Tcl_Obj *word, std::string_view keyword)
{
    int length;
    const char *text = Tcl_GetStringFromObj(word, &length);
    return std::string_view(text, static_cast<std::size_t>(length)) == keyword;
}

/* The error state that a finally script must not disturb: errorCode,
 * errorInfo and the error message, each held from the moment it is saved
 * until it is restored or the holder goes. */
struct SavedError {
    ObjRef errorCode;
    ObjRef errorInfo;
    ObjRef result;

    void save(Tcl_Interp *interp)
    {
        errorCode.reset(GlobalValue(interp, "errorCode"));
        errorInfo.reset(GlobalValue(interp, "errorInfo"));
        result.reset(Tcl_GetObjResult(interp));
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
};

/* The string that catch patterns are matched against: the first element of
 * errorCode, or the empty string when errorCode is missing, is not a list or
 * is an empty list.  holder keeps the element alive while it is matched. */
const char *ErrorClass(Tcl_Interp *interp, ObjRef &holder)
{
    Tcl_Obj *errorCode = GlobalValue(interp, "errorCode");
    int count;
    Tcl_Obj **elements;
    if (errorCode == nullptr || Tcl_ListObjGetElements(nullptr, errorCode, &count, &elements) != TCL_OK ||
        count < 1) {
        return "";
    }
    holder.reset(elements[0]);
    return Tcl_GetString(holder.get());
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
            int length;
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
 *   error, that error is raised again as it was.  Every script runs in the
 *   caller's scope.  A call whose second argument is "on" or "trap" is
 *   handed, unchanged, to Tcl's own [try] when the interpreter had one.
 */
int TryObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc >= 3 && (WordIs(objv[2], "on") || WordIs(objv[2], "trap"))) {
        Tcl_CmdInfo builtin;
        if (Tcl_GetCommandInfo(interp, kBuiltinTry, &builtin)) {
            return builtin.objProc(builtin.objClientData, interp, objc, const_cast<Tcl_Obj **>(objv));
        }
    }
    if (objc == 1 || objc == 3) {
        Tcl_WrongNumArgs(interp, 1, objv, "script ?catch pattern script ...? ?catch script? ?finally script?");
        return TCL_ERROR;
    }

    // The trailing clauses, read from the end by the word count.
    Tcl_Obj *catchAll = nullptr;
    Tcl_Obj *finally = nullptr;
    int clauses = 0;
    switch (objc % 3) {
    case 0:
        if (!WordIs(objv[objc - 2], "finally")) {
            return SetErrorMessage(interp, "Keyword 'finally' not found where expected.");
        }
        finally = objv[objc - 1];
        catchAll = objv[objc - 3];
        clauses = (objc - 6) / 3;
        break;
    case 1:
        if (WordIs(objv[objc - 2], "finally")) {
            finally = objv[objc - 1];
        } else if (WordIs(objv[objc - 2], "catch")) {
            catchAll = objv[objc - 1];
        } else {
            return SetErrorMessage(interp, "Keyword 'finally' not found where expected.");
        }
        clauses = (objc - 4) / 3;
        break;
    default:
        clauses = (objc - 2) / 3;
        break;
    }
    for (int position = 2; position <= objc - 3; position += 3) {
        if (!WordIs(objv[position], "catch")) {
            return SetErrorMessage(interp, "Keyword 'catch' not found where expected.");
        }
    }

    int code = Tcl_EvalObjEx(interp, objv[1], 0);
    if (code == TCL_ERROR) {
        Tcl_SetVar2Ex(interp, "errorMsg", nullptr, Tcl_GetObjResult(interp), TCL_GLOBAL_ONLY);
        Tcl_Obj *handler = catchAll;
        {
            ObjRef holder;
            const char *errorClass = ErrorClass(interp, holder);
            for (int clause = 0; clause < clauses; ++clause) {
                if (Tcl_StringMatch(errorClass, Tcl_GetString(objv[3 + 3 * clause]))) {
                    handler = objv[4 + 3 * clause];
                    break;
                }
            }
        }
        if (handler) {
            code = Tcl_EvalObjEx(interp, handler, 0);
        }
    }
    if (finally == nullptr) {
        return code;
    }

    SavedError saved;
    if (code == TCL_ERROR) {
        saved.save(interp);
    }
    int finallyCode = Tcl_EvalObjEx(interp, finally, 0);
    if (finallyCode != TCL_OK) {
        return finallyCode;
    }
    return code == TCL_ERROR ? saved.restore(interp) : code;
}

/*
 * The non-recursive entry of [try], which the interpreter uses from scripts:
 * a call in the syntax of Tcl's own [try] is swapped over to it, so that its
 * body may yield inside a coroutine as it could before the library was
 * loaded.  Every other call runs TryObjCmd.  Registered only in interpreters
 * of Tcl 8.6 and later; older ones have TryObjCmd alone.
 */
int TryNRObjCmd(ClientData clientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
#if ZOVORMEL_HAVE_NR
    if (objc >= 3 && (WordIs(objv[2], "on") || WordIs(objv[2], "trap"))) {
        Tcl_Command builtin = Tcl_FindCommand(interp, kBuiltinTry, nullptr, TCL_GLOBAL_ONLY);
        if (builtin) {
            return Tcl_NRCmdSwap(interp, builtin, objc, const_cast<Tcl_Obj **>(objv), 0);
        }
    }
#endif
    return TryObjCmd(clientData, interp, objc, objv);
}
