/*
 * leval.cpp --
 *
 *   leval: runs a command once per list element and collects the results.
 */
#include "internal/zovormel.h"

#include <string_view>

namespace {

/* Owns a Tcl_DString. */
class DString {
  public:
    DString() noexcept { Tcl_DStringInit(&ds_); }
    DString(const DString &) = delete;
    DString &operator=(const DString &) = delete;
    ~DString() { Tcl_DStringFree(&ds_); }
    Tcl_DString *get() noexcept { return &ds_; }

  private:
    Tcl_DString ds_;
};

/* True when text reads as the same words whether parsed as a script or as a
 * list, with nothing substituted: no character that the script parser or
 * the list parser treats specially, words separated by spaces and tabs. */
bool IsPlainWords(std::string_view text)
{
    for (unsigned char c : text) {
        switch (c) {
        case '$': case '[': case ']': case '\\': case ';':
        case '"': case '{': case '}': case '#':
            return false;
        default:
            if (c < 0x20 && c != '\t') {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

/*
 * leval list command
 *   For each element of list, in order, runs command with the element's
 *   words as further arguments, in the caller's scope, and returns the list
 *   of the results.  The command text is script text, as written; the
 *   element is read as a list and its words reach the command as they are,
 *   never substituted or evaluated.  The first evaluation that does not
 *   return TCL_OK ends the command with TCL_ERROR and that evaluation's
 *   result; no partial list is returned.  The list is not changed.
 */
int LevalObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 3) {
        Tcl_WrongNumArgs(interp, 1, objv, "list command");
        return TCL_ERROR;
    }
    int textLength;
    const char *textBytes = Tcl_GetStringFromObj(objv[2], &textLength);
    std::string_view text(textBytes, static_cast<std::size_t>(textLength));

    // The evaluations may change what the argument holds (a script that
    // reads it as a dict frees its list form), so the elements come from a
    // private duplicate that nothing else can reach.  The argument is read
    // as a list first, so that its list form is kept for later calls and
    // the duplicate shares it.
    int count;
    Tcl_Obj **elems;
    if (Tcl_ListObjGetElements(interp, objv[1], &count, &elems) != TCL_OK) {
        return TCL_ERROR;
    }
    ObjRef list(Tcl_DuplicateObj(objv[1]));
    if (Tcl_ListObjGetElements(interp, list.get(), &count, &elems) != TCL_OK) {
        return TCL_ERROR;
    }
    ObjRef results(Tcl_NewObj());

    // A command text of plain words is called directly with the element's
    // words appended (the same words a script would give it, without
    // parsing each time); any other text is joined to the quoted words and
    // evaluated as a script.  A text of plain words reads the same as a
    // list, which holds the words.
    ObjRef prefixList;
    Tcl_Obj **prefix = nullptr;
    int prefixCount = 0;
    bool direct = IsPlainWords(text);
    if (direct) {
        prefixList.reset(Tcl_NewStringObj(textBytes, textLength));
        if (Tcl_ListObjGetElements(interp, prefixList.get(), &prefixCount, &prefix) != TCL_OK) {
            return TCL_ERROR;
        }
    }
    // With no words at all the command is whichever word the element brings.
    direct = direct && prefixCount != 0;

    DString script, quoted;
    Tcl_DStringAppend(script.get(), textBytes, textLength);
    Tcl_DStringAppend(script.get(), " ", 1);
    int scriptPrefix = Tcl_DStringLength(script.get());
    Scratch<Tcl_Obj *> call;

    for (int i = 0; i < count; ++i) {
        int wordCount;
        Tcl_Obj **words;
        if (Tcl_ListObjGetElements(interp, elems[i], &wordCount, &words) != TCL_OK) {
            return TCL_ERROR;
        }
        int code;
        if (direct) {
            auto callCount = static_cast<std::size_t>(prefixCount) + static_cast<std::size_t>(wordCount);
            if (call.size() < callCount && !call.allocate(callCount)) {
                return OutOfMemory(interp);
            }
            for (int w = 0; w < prefixCount; ++w) {
                call[w] = prefix[w];
            }
            for (int w = 0; w < wordCount; ++w) {
                call[prefixCount + w] = words[w];
            }
            // Every word is held for the call.  The command may reach the
            // element and change its list form, which owns the element's
            // words; and a word the command sees unshared it may change in
            // place, which would alter the next call's words.
            for (std::size_t w = 0; w < callCount; ++w) {
                Tcl_IncrRefCount(call[w]);
            }
            code = Tcl_EvalObjv(interp, static_cast<int>(callCount), call.data(), 0);
            for (std::size_t w = 0; w < callCount; ++w) {
                Tcl_DecrRefCount(call[w]);
            }
        } else {
            Tcl_DStringSetLength(quoted.get(), 0);
            for (int w = 0; w < wordCount; ++w) {
                Tcl_DStringAppendElement(quoted.get(), Tcl_GetString(words[w]));
            }
            Tcl_DStringSetLength(script.get(), scriptPrefix);
            Tcl_DStringAppend(script.get(), Tcl_DStringValue(quoted.get()), Tcl_DStringLength(quoted.get()));
            code = Tcl_EvalEx(interp, Tcl_DStringValue(script.get()), Tcl_DStringLength(script.get()), 0);
        }
        if (code != TCL_OK) {
            return TCL_ERROR;
        }
        if (Tcl_ListObjAppendElement(interp, results.get(), Tcl_GetObjResult(interp)) != TCL_OK) {
            return TCL_ERROR;
        }
    }
    Tcl_SetObjResult(interp, results.get());
    return TCL_OK;
}
