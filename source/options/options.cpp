/*
 * options.cpp --
 *
 *   The [options] command: a declarative parser for the words of a script
 *   procedure's arguments, filling an array variable keyed by option name.
 */
#include "internal/zovormel.h"

#include <array>
#include <string_view>

namespace {

constexpr const char *kUsage = "?-nocomplain|-allowargs? varName list optionSpec ?optionSpec ...?";

enum class Mode { Strict, NoComplain, AllowArgs };

std::string_view StringOf(Tcl_Obj *obj)
{
    int length;
    const char *bytes = Tcl_GetStringFromObj(obj, &length);
    return {bytes, static_cast<std::size_t>(length)};
}

/* The option names of one call, one per spec in spec order.  Each entry holds
 * a reference of its own: a variable trace run by a store may shimmer the
 * spec it came from (or a word that is that very spec), and the name must
 * outlive that. */
class NameTable {
  public:
    /* Room for count names: on the stack for the usual few specs. */
    explicit NameTable(std::size_t count) noexcept : slots_(local_.data())
    {
        if (count > local_.size()) {
            slots_ = heap_.allocate(count) ? heap_.data() : nullptr;
        }
    }
    NameTable(const NameTable &) = delete;
    NameTable &operator=(const NameTable &) = delete;
    ~NameTable()
    {
        for (std::size_t i = 0; i < filled_; ++i) {
            Tcl_DecrRefCount(slots_[i]);
        }
    }
    bool ok() const noexcept { return slots_ != nullptr; }
    void push(Tcl_Obj *name) noexcept
    {
        Tcl_IncrRefCount(name);
        slots_[filled_++] = name;
    }
    Tcl_Obj *operator[](std::size_t i) const noexcept { return slots_[i]; }
    std::span<Tcl_Obj *const> names() const noexcept { return {slots_, filled_}; }

  private:
    std::array<Tcl_Obj *, 16> local_{};
    Scratch<Tcl_Obj *> heap_;
    Tcl_Obj **slots_;
    std::size_t filled_ = 0;
};

/* varName(name) = value, with Tcl's message when the store is refused.  Both
 * objects are held across the store, since its traces may run any script. */
int Store(Tcl_Interp *interp, Tcl_Obj *varName, Tcl_Obj *name, Tcl_Obj *value)
{
    ObjRef holdName(name);
    ObjRef holdValue(value);
    return Tcl_ObjSetVar2(interp, varName, name, value, TCL_LEAVE_ERR_MSG) ? TCL_OK : TCL_ERROR;
}

/* Appends words[first, count) to the leftover list. */
void AppendRest(Tcl_Obj *leftover, int first, int count, Tcl_Obj *const *words)
{
    if (first >= count) {
        return;
    }
    int length;
    Tcl_ListObjLength(nullptr, leftover, &length);
    Tcl_ListObjReplace(nullptr, leftover, length, 0, count - first, words + first);
}

}  // namespace

/*
 * options ?-nocomplain|-allowargs? varName list optionSpec ?optionSpec ...?
 *   Unsets varName, stores the specs' defaults into it, then walks the words
 *   of list and stores one element per option found, keyed by the option's
 *   name as its spec writes it: "1" for a flag, the following word for an
 *   option whose values are "*", the allowed value in full otherwise.  Words
 *   that are not options are an error, or under a switch are returned as the
 *   result list.  Nothing stored is undone when the call fails.
 */
int OptionsObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc < 4) {
        Tcl_WrongNumArgs(interp, 1, objv, kUsage);
        return TCL_ERROR;
    }

    Mode mode = Mode::Strict;
    std::string_view first = StringOf(objv[1]);
    if (first == "-nocomplain") {
        mode = Mode::NoComplain;
    } else if (first == "-allowargs") {
        mode = Mode::AllowArgs;
    }
    int argBase = mode == Mode::Strict ? 1 : 2;
    Tcl_Obj *varName = objv[argBase];
    Tcl_Obj *listObj = objv[argBase + 1];
    Tcl_Obj *const *specs = objv + argBase + 2;
    int specCount = objc - (argBase + 2);

    ObjRef leftover(Tcl_NewListObj(0, nullptr));

    // The words are read from a private copy of the list (it shares the
    // element array): a trace or a store may shimmer the argument itself.
    int wordCount;
    Tcl_Obj **words;
    if (Tcl_ListObjGetElements(interp, listObj, &wordCount, &words) != TCL_OK) {
        return TCL_ERROR;
    }
    ObjRef wordList(Tcl_DuplicateObj(listObj));
    if (Tcl_ListObjGetElements(interp, wordList.get(), &wordCount, &words) != TCL_OK) {
        return TCL_ERROR;
    }

    // An absent variable is no error: the unset's message would be dropped
    // at once, so none is asked for.
    Tcl_UnsetVar2(interp, Tcl_GetString(varName), nullptr, 0);
    Tcl_ResetResult(interp);

    NameTable table(static_cast<std::size_t>(specCount));
    if (!table.ok()) {
        return SetErrorMessage(interp, "not enough memory for the option table");
    }
    for (int k = 0; k < specCount; ++k) {
        int count;
        Tcl_Obj **elems;
        if (Tcl_ListObjGetElements(interp, specs[k], &count, &elems) != TCL_OK) {
            return TCL_ERROR;
        }
        if (count < 1 || count > 3) {
            return SetErrorMessage(interp, "At least one option spec is malformed");
        }
        table.push(elems[0]);
        if (count == 3 && Store(interp, varName, table[k], elems[2]) != TCL_OK) {
            return TCL_ERROR;
        }
    }

    for (int i = 0; i < wordCount; ++i) {
        Tcl_Obj *word = words[i];
        std::string_view text = StringOf(word);
        if (mode == Mode::AllowArgs && (text.empty() || text[0] != '-')) {
            AppendRest(leftover.get(), i, wordCount, words);
            break;
        }
        if (mode != Mode::Strict && text == "--") {
            AppendRest(leftover.get(), i + 1, wordCount, words);
            break;
        }

        int index;
        if (GetIndexFromNames(interp, word, table.names(), "option", &index) != TCL_OK) {
            if (mode != Mode::NoComplain) {
                return TCL_ERROR;
            }
            Tcl_ResetResult(interp);
            Tcl_ListObjAppendElement(nullptr, leftover.get(), word);
            continue;
        }

        Tcl_Obj *name = table[static_cast<std::size_t>(index)];
        int count;
        Tcl_Obj **elems;
        if (Tcl_ListObjGetElements(interp, specs[index], &count, &elems) != TCL_OK) {
            return TCL_ERROR;
        }
        if (count == 1) {
            if (Store(interp, varName, name, Tcl_NewStringObj("1", 1)) != TCL_OK) {
                return TCL_ERROR;
            }
            continue;
        }

        if (i + 1 >= wordCount) {
            return SetErrorMessage(interp, "Missing argument for last option");
        }
        Tcl_Obj *value = words[++i];
        Tcl_Obj *values = elems[1];
        if (StringOf(values) == "*") {
            if (Store(interp, varName, name, value) != TCL_OK) {
                return TCL_ERROR;
            }
            continue;
        }
        int allowedCount;
        Tcl_Obj **allowed;
        if (Tcl_ListObjGetElements(interp, values, &allowedCount, &allowed) != TCL_OK) {
            return TCL_ERROR;
        }
        Tcl_ResetResult(interp);
        int choice;
        if (GetIndexFromNames(interp, value, {allowed, static_cast<std::size_t>(allowedCount)}, "value",
                              &choice) != TCL_OK) {
            return TCL_ERROR;
        }
        if (Store(interp, varName, name, allowed[choice]) != TCL_OK) {
            return TCL_ERROR;
        }
    }

    Tcl_SetObjResult(interp, leftover.get());
    return TCL_OK;
}
