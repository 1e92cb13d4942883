/*
 * init.cpp --
 *
 *   The package entry points, the registration tables of the library's expr
 *   functions and commands, and the [/#] command.
 */
#include "internal/zovormel.h"

#include <array>
#include <cstdio>
#include <initializer_list>
#include <string_view>

namespace {

struct MathFuncRow {
    const char *name;
    int argCount;
    Tcl_MathProc *proc;
    int clientData;
};

struct CommandRow {
    const char *name;
    Tcl_ObjCmdProc *proc;
    int clientData;
    /* Where a command of the same name that the interpreter already has is
     * kept, for commands that hand some calls on to it; nullptr otherwise. */
    const char *stash = nullptr;
};

constexpr std::array kMathFuncs{
    MathFuncRow{"round2", 2, RoundToStepFunc, 0},
    MathFuncRow{"floor2", 2, RoundToStepFunc, 1},
    MathFuncRow{"ceil2", 2, RoundToStepFunc, 2},
    MathFuncRow{"min", 2, MinMaxFunc, 0},
    MathFuncRow{"max", 2, MinMaxFunc, 1},
    MathFuncRow{"isdouble", 1, TypeTestFunc, 0},
    MathFuncRow{"isint", 1, TypeTestFunc, 1},
    MathFuncRow{"isodd", 1, ParityFunc, 0},
    MathFuncRow{"iseven", 1, ParityFunc, 1},
    MathFuncRow{"pi", 0, ConstantFunc, 0},
    MathFuncRow{"e", 0, ConstantFunc, 1},
};

constexpr std::array kCommands{
    CommandRow{"leval", LevalObjCmd, 0},
    CommandRow{"lstat", LstatObjCmd, 0},
    CommandRow{"lunion", LunionObjCmd, 0},
    CommandRow{"linter", LinterMinusObjCmd, 1},
    CommandRow{"lminus", LinterMinusObjCmd, 0},
    CommandRow{"/#", CommentObjCmd, 0},
};

ClientData AsClientData(int value)
{
    return reinterpret_cast<ClientData>(static_cast<std::intptr_t>(value));
}

/* Tcl 8.5 and later define min() and max() for any number of arguments, and
 * other libraries call them so.  The two-argument functions of this library
 * are registered as usual, then moved aside, and a dispatcher takes the
 * function's place: two arguments reach the library's function, any other
 * count the interpreter's own, which was stashed before. */
void InstallMinMax(Tcl_Interp *interp, const MathFuncRow &row, Tcl_ValueType *argTypes)
{
    char builtin[64], mathfunc[64], twoArgs[64];
    std::snprintf(mathfunc, sizeof mathfunc, "::tcl::mathfunc::%s", row.name);
    std::snprintf(builtin, sizeof builtin, "::zoVormel::builtin::%s", row.name);
    std::snprintf(twoArgs, sizeof twoArgs, "::zoVormel::mathfunc::%s", row.name);

    bool haveOriginal = StashCommand(interp, mathfunc, builtin) != 0;
    Tcl_CreateMathFunc(interp, row.name, row.argCount, argTypes, row.proc, AsClientData(row.clientData));
    if (!haveOriginal) {
        return;
    }
    Tcl_DeleteCommand(interp, twoArgs);
    if (StashCommand(interp, mathfunc, twoArgs)) {
        Tcl_CreateObjCommand(interp, mathfunc, MinMaxDispatchObjCmd, AsClientData(row.clientData),
                             nullptr);
    }
}

}  // namespace

namespace {
/* Evaluates the words as one command at global level. */
int EvalWords(Tcl_Interp *interp, std::initializer_list<std::string_view> words)
{
    ObjRef command(Tcl_NewListObj(0, nullptr));
    for (auto word : words) {
        Tcl_ListObjAppendElement(nullptr, command.get(),
                                 Tcl_NewStringObj(word.data(), static_cast<int>(word.size())));
    }
    return Tcl_EvalObjEx(interp, command.get(), TCL_EVAL_GLOBAL);
}
}  // namespace

int StashCommand(Tcl_Interp *interp, const char *name, const char *stashName)
{
    Tcl_CmdInfo info;
    if (Tcl_GetCommandInfo(interp, stashName, &info)) {
        return 1;
    }
    if (!Tcl_GetCommandInfo(interp, name, &info)) {
        return 0;
    }
    // Tcl has no public rename call, so [rename] does it; the namespace of
    // the stash must exist first.  The caller's result is kept as it was.
    std::string_view stash(stashName);
    auto cut = stash.rfind("::");
    ObjRef savedResult(Tcl_GetObjResult(interp));
    int code = EvalWords(interp, {"::namespace", "eval", stash.substr(0, cut == stash.npos ? 0 : cut), ""});
    if (code == TCL_OK) {
        code = EvalWords(interp, {"::rename", name, stash});
    }
    Tcl_SetObjResult(interp, savedResult.get());
    return code == TCL_OK && Tcl_GetCommandInfo(interp, stashName, &info);
}

int MinMaxDispatchObjCmd(ClientData clientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    const char *name = clientData ? "max" : "min";
    char target[64];
    std::snprintf(target, sizeof target, objc == 3 ? "::zoVormel::mathfunc::%s" : "::zoVormel::builtin::%s",
                  name);
    Tcl_CmdInfo info;
    if (objc == 3 && Tcl_GetCommandInfo(interp, target, &info) && info.isNativeObjectProc) {
        // The two-argument form: the interpreter's own math-function wrapper
        // around MinMaxFunc, called directly.
        return info.objProc(info.objClientData, interp, objc, const_cast<Tcl_Obj **>(objv));
    }
    // Any other count, through the interpreter (the original is a procedure).
    Scratch<Tcl_Obj *> words(static_cast<std::size_t>(objc));
    if (objc > 0 && !words.data()) {
        return SetErrorMessage(interp, "not enough memory");
    }
    ObjRef command(Tcl_NewStringObj(target, -1));
    words[0] = command.get();
    for (int i = 1; i < objc; ++i) {
        words[i] = objv[i];
    }
    return Tcl_EvalObjv(interp, objc, words.data(), 0);
}

/*
 * /# ?word ...?
 *   Does nothing: a comment that may stand wherever a command may.  Its
 *   words are substituted by the interpreter as usual.
 */
int CommentObjCmd(ClientData, Tcl_Interp *, int, Tcl_Obj *const[])
{
    return TCL_OK;
}

int Zovormel_Init(Tcl_Interp *interp)
{
    if (Tcl_InitStubs(interp, ZOVORMEL_TCL_MIN_VERSION, 0) == nullptr) {
        return TCL_ERROR;
    }

    static Tcl_ValueType argTypes[2] = {TCL_EITHER, TCL_EITHER};
    for (const auto &row : kMathFuncs) {
        if (row.proc == MinMaxFunc) {
            InstallMinMax(interp, row, argTypes);
        } else {
            Tcl_CreateMathFunc(interp, row.name, row.argCount, argTypes, row.proc,
                               AsClientData(row.clientData));
        }
    }
    for (const auto &row : kCommands) {
        if (row.stash) {
            StashCommand(interp, row.name, row.stash);
        }
        Tcl_CreateObjCommand(interp, row.name, row.proc, AsClientData(row.clientData), nullptr);
    }
    return Tcl_PkgProvide(interp, "zoVormel", ZOVORMEL_VERSION);
}

int Zovormel_SafeInit(Tcl_Interp *interp)
{
    return Zovormel_Init(interp);
}
