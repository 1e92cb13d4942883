/*
 * init.cpp --
 *
 *   The package entry points, the registration tables of the library's expr
 *   functions and commands, and the [/#] command.
 */
#include "internal/zovormel.h"
#include "mathfunc/number_core.h"

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace {

struct CommandRow {
    const char *name;
    Tcl_ObjCmdProc *proc;
    int clientData = 0;
    /* The non-recursive entry point, for commands that evaluate scripts, so
     * that those may yield inside a coroutine; nullptr otherwise.  Used
     * from Tcl 8.6 on; older interpreters get proc alone. */
    Tcl_ObjCmdProc *nreProc = nullptr;
    /* For the names Tcl has commands of its own for (8.6 and later): the
     * procedure installed on Tcl's command, which then keeps the global
     * name (see KeepTclCommand); nullptr for the rest. */
    Tcl_ObjCmdProc *besideTcl = nullptr;
};

/* One row of the math-function table: the script name and the function,
 * which is the client data of the procedure that computes it (in either
 * form the interpreter calls). */
struct MathFuncRow {
    const char *name;
    zv::math::Function function;
};

using zv::math::Function;
constexpr std::array kMathFuncs{
    MathFuncRow{"round2", Function::Round2},
    MathFuncRow{"floor2", Function::Floor2},
    MathFuncRow{"ceil2", Function::Ceil2},
    MathFuncRow{"min", Function::Min},
    MathFuncRow{"max", Function::Max},
    MathFuncRow{"isdouble", Function::IsDouble},
    MathFuncRow{"isint", Function::IsInt},
    MathFuncRow{"isodd", Function::IsOdd},
    MathFuncRow{"iseven", Function::IsEven},
    MathFuncRow{"pi", Function::Pi},
    MathFuncRow{"e", Function::E},
};

/* Every command is ::zoVormel::NAME, always the library's own, and NAME in
 * the global namespace as well. */
constexpr std::array kCommands{
    CommandRow{.name = "throw", .proc = ThrowObjCmd, .besideTcl = ThrowBesideTclObjCmd},
    CommandRow{.name = "try", .proc = TryObjCmd, .nreProc = TryNRObjCmd, .besideTcl = TryBesideTclObjCmd},
    CommandRow{.name = "complete", .proc = CompleteObjCmd},
    CommandRow{.name = "decode", .proc = DecodeObjCmd},
    CommandRow{.name = "linlist", .proc = LinlistObjCmd},
    CommandRow{.name = "ldelete", .proc = LdeleteObjCmd},
    CommandRow{.name = "lextend", .proc = LextendObjCmd},
    CommandRow{.name = "lshrink", .proc = LshrinkObjCmd},
    CommandRow{.name = "lchange", .proc = LchangeObjCmd},
    // Client data 1: lnext, the element after the one found; 0: lprev, the
    // element before it.
    CommandRow{.name = "lnext", .proc = LnextPrevObjCmd, .clientData = 1},
    CommandRow{.name = "lprev", .proc = LnextPrevObjCmd},
    CommandRow{.name = "lassign", .proc = LassignObjCmd},
    CommandRow{.name = "leval", .proc = LevalObjCmd},
    CommandRow{.name = "lstat", .proc = LstatObjCmd},
    CommandRow{.name = "lunion", .proc = LunionObjCmd},
    // Client data 1: linter, the elements of the first list found in every
    // further list; 0: lminus, those found in none.
    CommandRow{.name = "linter", .proc = LinterMinusObjCmd, .clientData = 1},
    CommandRow{.name = "lminus", .proc = LinterMinusObjCmd},
    CommandRow{.name = "lmirror", .proc = LmirrorObjCmd},
    CommandRow{.name = "loop", .proc = LoopObjCmd, .nreProc = LoopNRObjCmd},
    CommandRow{.name = "do", .proc = DoObjCmd, .nreProc = DoNRObjCmd},
    CommandRow{.name = "fincr", .proc = FincrObjCmd},
    CommandRow{.name = "options", .proc = OptionsObjCmd},
    CommandRow{.name = "hexdump", .proc = HexdumpObjCmd},
    CommandRow{.name = "encrypt", .proc = EncryptObjCmd},
    CommandRow{.name = "decrypt", .proc = DecryptObjCmd},
    CommandRow{.name = "checksum", .proc = ChecksumObjCmd},
    CommandRow{.name = "hash", .proc = HashObjCmd},
    CommandRow{.name = "/#", .proc = CommentObjCmd},
};

/* Registers one expr function.  From Tcl 8.5 on an expr function is the
 * command ::tcl::mathfunc::NAME, made here directly; Tcl 8.5 and later have
 * min() and max() of their own, for any number of arguments, and those stay
 * as they are.  Older interpreters get Tcl_CreateMathFunc with two
 * TCL_EITHER arguments (or one, or none). */
void RegisterMathFunc(Tcl_Interp *interp, const MathFuncRow &row, const zv::version::Registration &registration)
{
#if ZOVORMEL_HAVE_MATH_PROC
    if (!registration.mathfuncCommands) {
        static Tcl_ValueType argTypes[2] = {TCL_EITHER, TCL_EITHER};
        Tcl_CreateMathFunc(interp, row.name, zv::math::argumentCount(row.function), argTypes, MathValueFunc,
                           AsClientData(static_cast<int>(row.function)));
        return;
    }
#else
    (void)registration;
#endif
    if (row.function == Function::Min || row.function == Function::Max) {
        return;
    }
    CommandName command("::tcl::mathfunc::", row.name);
    Tcl_CreateObjCommand(interp, command.c_str(), MathFuncObjCmd, AsClientData(static_cast<int>(row.function)),
                         nullptr);
}

/* The library's features, from its own version; the headers say what is
 * compiled in. */
zv::version::Features ReadFeatures() noexcept
{
    int major = 0, minor = 0, patchLevel = 0, type = 0;
    Tcl_GetVersion(&major, &minor, &patchLevel, &type);
    return zv::version::featuresOf(zv::version::number(major, minor), TCL_MAJOR_VERSION,
                                   ZOVORMEL_HAVE_WIDE_VALUE, ZOVORMEL_HAVE_NR);
}

}  // namespace

const zv::version::Features &TclFeatures() noexcept
{
    // First asked for by Zovormel_Init, once the stubs table is bound; a
    // first load on two threads at once fills it once.
    static const zv::version::Features features = ReadFeatures();
    return features;
}

namespace {
/* Evaluates the words as one command at global level. */
int EvalWords(Tcl_Interp *interp, std::initializer_list<std::string> words)
{
    ObjRef command(Tcl_NewListObj(0, nullptr));
    for (const auto &word : words) {
        Tcl_ListObjAppendElement(nullptr, command.get(),
                                 Tcl_NewStringObj(word.data(), static_cast<Tcl_Size>(word.size())));
    }
    return Tcl_EvalObjEx(interp, command.get(), TCL_EVAL_GLOBAL);
}
}  // namespace

namespace {
/* Moves the interpreter's command global to kept; false when it cannot.
 * Tcl has no public call to rename a command, so [rename] does it, once
 * the namespace of kept exists.  The caller's result is kept as it was. */
bool MoveAside(Tcl_Interp *interp, const char *global, const char *kept)
{
    ObjRef savedResult(Tcl_GetObjResult(interp));
    int code = EvalWords(interp, {"::namespace", "eval", "::zoVormel::builtin", ""});
    if (code == TCL_OK) {
        code = EvalWords(interp, {"::rename", global, kept});
    }
    Tcl_SetObjResult(interp, savedResult.get());
    return code == TCL_OK;
}

/*
 * Keeps Tcl's own command NAME (the interpreter's global one) under the
 * global name and has it call proc, for the calls Tcl's compiler does not
 * compile.  Tcl's command moves to ::zoVormel::builtin::NAME, where it stays
 * whole (its non-recursive entry too, for calls handed on to it), and the
 * global name becomes an import of it: Tcl gives an imported command the
 * compile procedure of its origin, so every call that the compiler knows is
 * compiled as in an interpreter without the library; the import's
 * procedure is then proc, its client data (Tcl's own, which Tcl reads to
 * follow the import) untouched.  Returns true also when an earlier load did
 * this already, false when there is no such command or it could not be
 * kept so (the caller then makes the library's own under the name).  The
 * caller's result is kept as it was.
 */
bool KeepTclCommand(Tcl_Interp *interp, const char *name, Tcl_ObjCmdProc *proc)
{
    CommandName global("::", name);
    BuiltinName kept(name);
    Tcl_CmdInfo info;
#if !ZOVORMEL_HEADERS_AT_LEAST(8, 5)
    // Headers this old lack the calls that reach a command by its token: a
    // module built with them moves Tcl's command aside all the same and
    // makes the global name a command of its own with proc, which Tcl does
    // not compile but which hands Tcl's syntax on just the same.
    if (!Tcl_GetCommandInfo(interp, global.c_str(), &info)) {
        return false;
    }
    if (info.objProc == proc) {
        return true;
    }
    if (!MoveAside(interp, global.c_str(), kept.c_str())) {
        return false;
    }
    Tcl_CreateObjCommand(interp, global.c_str(), proc, nullptr, nullptr);
    return true;
#else
    Tcl_Command token = Tcl_FindCommand(interp, global.c_str(), nullptr, TCL_GLOBAL_ONLY);
    if (token == nullptr || !Tcl_GetCommandInfoFromToken(token, &info)) {
        return false;
    }
    if (info.objProc == proc) {
        return true;
    }
    if (!MoveAside(interp, global.c_str(), kept.c_str())) {
        return false;
    }
    // [namespace import] first runs Tcl's auto_import, which would read
    // every index of the auto_path for a name that no index holds (and
    // leave errorCode and errorInfo set where one is missing, and the
    // interpreter in a state a later [encoding system] sees): it is moved
    // aside while the import is made.
    ObjRef savedResult(Tcl_GetObjResult(interp));
    const bool autoImport = Tcl_FindCommand(interp, "::auto_import", nullptr, TCL_GLOBAL_ONLY) != nullptr &&
                            MoveAside(interp, "::auto_import", BuiltinName("auto_import").c_str());
    int code = EvalWords(interp, {"::namespace", "eval", "::zoVormel::builtin",
                                  std::string("::namespace export ") + name});
    if (code == TCL_OK) {
        code = EvalWords(interp, {"::namespace", "eval", "::", std::string("::namespace import ") + kept.c_str()});
    }
    if (autoImport) {
        EvalWords(interp, {"::rename", BuiltinName("auto_import").c_str(), "::auto_import"});
    }
    Tcl_SetObjResult(interp, savedResult.get());
    token = Tcl_FindCommand(interp, global.c_str(), nullptr, TCL_GLOBAL_ONLY);
    if (code != TCL_OK || token == nullptr || !Tcl_GetCommandInfoFromToken(token, &info)) {
        return false;
    }
    // Tcl 9 calls objProc on a command not made by Tcl_CreateObjCommand2
    // (objProc2 stays Tcl's own wrapper of it).
    info.objProc = proc;
    return Tcl_SetCommandInfoFromToken(token, &info) != 0;
#endif
}
}  // namespace

/*
 * /# ?word ...?
 *   Does nothing: a comment that may stand wherever a command may.  Its
 *   words are substituted by the interpreter as usual.
 */
int CommentObjCmd(ClientData, Tcl_Interp *, int, Tcl_Obj *const[])
{
    return TCL_OK;
}

namespace {

/* Creates the library's command of a row under name. */
void CreateCommand(Tcl_Interp *interp, const char *name, const CommandRow &row,
                   const zv::version::Registration &registration)
{
    ClientData clientData = AsClientData(row.clientData);
#if ZOVORMEL_HAVE_NR
    if (row.nreProc && registration.nonRecursive) {
        Tcl_NRCreateCommand(interp, name, row.proc, row.nreProc, clientData, nullptr);
        return;
    }
#else
    (void)registration;
#endif
    Tcl_CreateObjCommand(interp, name, row.proc, clientData, nullptr);
}

/* Exports the commands named from ::zoVormel, for [namespace import]:
 * names is a list, whose string form gives each name as one word. */
int ExportAll(Tcl_Interp *interp, Tcl_Obj *names)
{
    ObjRef savedResult(Tcl_GetObjResult(interp));
    int code = EvalWords(interp, {"::namespace", "eval", "::zoVormel",
                                  std::string("::namespace export ") + Tcl_GetString(names)});
    if (code == TCL_OK) {
        Tcl_SetObjResult(interp, savedResult.get());
    }
    return code;
}

#if TCL_MAJOR_VERSION < 9
/* The head of the interpreter's record as the stub library reads it: in
 * every Tcl 8 the stubs table follows the three public fields of
 * Tcl_Interp. */
struct InterpHead {
    char *result;
    void (*freeProc)(char *);
    int errorLine;
    const TclStubs *stubTable;
};

constexpr const char *kNoStubsTable =
    "zoVormel cannot be loaded: the interpreter's Tcl package carries no stubs table";

/*
 * Whether Tcl_InitStubs can bind to the interpreter.  It takes the stubs
 * table to bind to from the client data of the interpreter's Tcl package,
 * and reads it without a check; a script can replace the package by one
 * without client data ([package forget Tcl; package provide Tcl 8.6], also
 * in a safe interpreter), which would make it crash.  The package is asked
 * for here first, as Tcl_InitStubs asks for it, through the interpreter's
 * own table (the library is not bound yet), and its client data is
 * checked.  TCL_ERROR leaves the message; an interpreter without a table
 * of its own is left to Tcl_InitStubs, which reports that.
 */
int CheckStubsTable(Tcl_Interp *interp)
{
    constexpr int kStubMagic = static_cast<int>(TCL_STUB_MAGIC);  // unsigned in older headers
    const TclStubs *own = reinterpret_cast<const InterpHead *>(interp)->stubTable;
    if (own == nullptr || own->magic != kStubMagic) {
        return TCL_OK;
    }
    void *table = nullptr;
    if (own->tcl_PkgRequireEx(interp, zv::older::Text("Tcl"), zv::older::Text(ZOVORMEL_TCL_MIN_VERSION), 0,
                              &table) == nullptr) {
        return TCL_ERROR;
    }
    if (table == nullptr || static_cast<const TclStubs *>(table)->magic != kStubMagic) {
        own->tcl_SetObjResult(interp, own->tcl_NewStringObj(kNoStubsTable, -1));
        own->tcl_SetErrorCode(interp, "ZOVORMEL", "LOAD", "STUBS", static_cast<char *>(nullptr));
        return TCL_ERROR;
    }
    return TCL_OK;
}
#else
/* Tcl 9's stub library binds to the interpreter's own table and asks the
 * package "tcl" only for its version: a forged package cannot mislead it,
 * and there is nothing to check. */
int CheckStubsTable(Tcl_Interp *)
{
    return TCL_OK;
}
#endif

}  // namespace

int Zovormel_Init(Tcl_Interp *interp)
{
    if (CheckStubsTable(interp) != TCL_OK) {
        return TCL_ERROR;
    }
    // The version that the interpreter's Tcl package claims, which may be
    // older than the library (a child interpreter can claim any): it decides
    // what is registered in this interpreter, and nothing else.  (An
    // unreadable version counts as older than any.)
    const char *claimed = Tcl_InitStubs(interp, ZOVORMEL_TCL_MIN_VERSION, 0);
    if (claimed == nullptr) {
        return TCL_ERROR;
    }
    const zv::version::Registration registration =
        zv::version::registrationFor(zv::version::parse(claimed), TclFeatures().nonRecursive);

    for (const auto &row : kMathFuncs) {
        RegisterMathFunc(interp, row, registration);
    }
    ObjRef exported(Tcl_NewListObj(0, nullptr));
    for (const auto &row : kCommands) {
        CommandName own("::zoVormel::", row.name);
        CreateCommand(interp, own.c_str(), row, registration);
        Tcl_ListObjAppendElement(nullptr, exported.get(), Tcl_NewStringObj(row.name, -1));
        // Tcl 8.5 and later have an lassign of their own, which also empties
        // the names beyond the list's elements; Tcl's library and tcltest
        // rely on that, so it stays.
        if (row.proc == LassignObjCmd && registration.ownLassign) {
            continue;
        }
        if (row.besideTcl && registration.builtinTryThrow && KeepTclCommand(interp, row.name, row.besideTcl)) {
            continue;
        }
        CommandName global("::", row.name);
        CreateCommand(interp, global.c_str(), row, registration);
    }
    if (ExportAll(interp, exported.get()) != TCL_OK) {
        return TCL_ERROR;
    }
    return Tcl_PkgProvide(interp, "zoVormel", ZOVORMEL_VERSION);
}

int Zovormel_SafeInit(Tcl_Interp *interp)
{
    return Zovormel_Init(interp);
}
