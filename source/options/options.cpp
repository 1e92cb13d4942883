/*
 * options.cpp --
 *
 *   The [options] command: a declarative parser for the words of a script
 *   procedure's arguments, filling an array variable keyed by option name.
 *   The rules are in options_core.cpp; this file converts the words and the
 *   specs for it, makes the stores it plans and reports its errors.
 */
#include "internal/zovormel.h"
#include "options/options_core.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace {

constexpr const char *kUsage = "?-nocomplain|-allowargs? varName list optionSpec ?optionSpec ...?";

using zv::options::Error;
using zv::options::Plan;
using zv::options::Spec;
using zv::options::Store;

/* The objects of one spec that the stores and the messages use. */
struct SpecObjects {
    Tcl_Obj *name = nullptr;
    Tcl_Obj *values = nullptr;
    Tcl_Obj *fallback = nullptr;  // the default
    Tcl_Obj **allowed = nullptr;  // valid until a script runs
    std::optional<std::size_t> allowedCount;  // when the values are a list
};

/* The specs of one call as the rules read them, with the objects that the
 * stores and messages use: spec k is specs[k], its name names[k] and its
 * objects objects[k], for the first converted specs. */
struct SpecTable {
    explicit SpecTable(std::size_t count) noexcept : objects(count), specs(count), names(count) {}
    bool ok() const noexcept { return objects.ok() && specs.ok() && names.ok(); }

    LocalRoom<SpecObjects, 16> objects;
    LocalRoom<Spec, 16> specs;
    LocalRoom<std::string_view, 16> names;
    std::size_t converted = 0;
    std::size_t allowedTotal = 0;  // allowed values of all converted specs
};

/* Converts the specs, in order, up to the first that is not a list or is
 * malformed (the rules look no further).  Their elements are held by held;
 * each spec's allowed values are counted here, and SetViews gives the spec
 * their strings once there is room for them. */
void ConvertSpecs(Tcl_Obj *const *specObjs, std::size_t specCount, SpecTable &table, HeldRefs<64> &held)
{
    while (table.converted < specCount) {
        const std::size_t k = table.converted;
        Tcl_Size elementCount;
        Tcl_Obj **elems;
        Spec &spec = table.specs[k];
        spec = Spec{};
        SpecObjects &own = table.objects[k];
        own = SpecObjects{};
        if (Tcl_ListObjGetElements(nullptr, specObjs[k], &elementCount, &elems) != TCL_OK) {
            spec.elements = zv::options::kNotAList;
            table.names[table.converted++] = {};
            return;
        }
        // More than three elements is malformed, however many.
        spec.elements = static_cast<int>(std::min<Tcl_Size>(elementCount, 4));
        if (elementCount >= 1 && elementCount <= 3) {
            own.name = held.hold(elems[0]);
            if (elementCount >= 2) {
                own.values = held.hold(elems[1]);
                spec.values = StringOf(own.values);
            }
            if (elementCount == 3) {
                own.fallback = held.hold(elems[2]);
            }
        }
        table.names[k] = own.name ? StringOf(own.name) : std::string_view{};
        ++table.converted;
        if (elementCount < 1 || elementCount > 3) {
            return;
        }
        if (own.values && spec.values != "*") {
            Tcl_Size allowedCount;
            if (Tcl_ListObjGetElements(nullptr, own.values, &allowedCount, &own.allowed) == TCL_OK) {
                own.allowedCount = static_cast<std::size_t>(allowedCount);
                table.allowedTotal += *own.allowedCount;
            }
        }
    }
}

/* The strings of the words and then of each spec's allowed values, in one
 * block (views has room for words.size() + table.allowedTotal), and the
 * specs' allowed values pointed at theirs. */
void SetViews(std::span<Tcl_Obj *const> words, SpecTable &table, std::string_view *views)
{
    for (std::size_t i = 0; i < words.size(); ++i) {
        views[i] = StringOf(words[i]);
    }
    std::size_t next = words.size();
    for (std::size_t k = 0; k < table.converted; ++k) {
        const SpecObjects &own = table.objects[k];
        if (own.allowedCount) {
            const std::size_t n = *own.allowedCount;
            for (std::size_t j = 0; j < n; ++j) {
                views[next + j] = StringOf(own.allowed[j]);
            }
            table.specs[k].allowed = std::span<const std::string_view>(views + next, n);
            next += n;
        }
    }
}

/* Makes the plan's stores into the array varName, in order.  The values are
 * held before the first store runs any trace.  Stops at the first store
 * refused, with the interpreter's message. */
int MakeStores(Tcl_Interp *interp, Tcl_Obj *varName, std::span<const Store> stores, const SpecTable &table,
               Tcl_Obj *const *words, HeldRefs<64> &held)
{
    LocalRoom<Tcl_Obj *, 32> values(stores.size());
    if (!values.ok()) {
        return OutOfMemory(interp);
    }
    for (std::size_t s = 0; s < stores.size(); ++s) {
        const Store &store = stores[s];
        const SpecObjects &own = table.objects[static_cast<std::size_t>(store.spec)];
        Tcl_Obj *value = nullptr;
        switch (store.what) {
        case Store::Default: value = own.fallback; break;
        case Store::Flag: value = Tcl_NewStringObj("1", 1); break;
        case Store::Word: value = words[store.index]; break;
        case Store::Allowed: value = own.allowed[store.index]; break;
        }
        values[s] = held.hold(value);
    }
    for (std::size_t s = 0; s < stores.size(); ++s) {
        Tcl_Obj *name = table.objects[static_cast<std::size_t>(stores[s].spec)].name;
        if (Tcl_ObjSetVar2(interp, varName, name, values[s], TCL_LEAVE_ERR_MSG) == nullptr) {
            return TCL_ERROR;
        }
    }
    return TCL_OK;
}

/* The plan's error, with the messages of the calls whose rules it follows. */
int ReportError(Tcl_Interp *interp, const Plan &plan, const SpecTable &table, Tcl_Obj *const *specObjs,
                Tcl_Obj *const *words)
{
    Tcl_Size count, index;
    Tcl_Obj **elems;
    switch (plan.error) {
    case Error::None:
        break;
    case Error::SpecNotAList:
        Tcl_ListObjGetElements(interp, specObjs[plan.at], &count, &elems);
        return TCL_ERROR;
    case Error::MalformedSpec:
        SetErrorCode(interp, {"ZOVORMEL", "OPTIONS", "SPEC"});
        return SetErrorMessage(interp, "At least one option spec is malformed");
    case Error::BadOption: {
        LocalRoom<Tcl_Obj *, 16> nameObjs(table.converted);
        if (!nameObjs.ok()) {
            return OutOfMemory(interp);
        }
        for (std::size_t k = 0; k < table.converted; ++k) {
            nameObjs[k] = table.objects[k].name;
        }
        GetIndexFromNames(interp, words[plan.at], {nameObjs.data(), table.converted}, "option", &index);
        return TCL_ERROR;
    }
    case Error::MissingValue:
        SetErrorCode(interp, {"ZOVORMEL", "OPTIONS", "MISSING",
                              Tcl_GetString(table.objects[static_cast<std::size_t>(plan.spec)].name)});
        return SetErrorMessage(interp, "Missing argument for last option");
    case Error::ValuesNotAList:
    case Error::BadValue: {
        // Read again: a trace run by a store may have shimmered the values.
        Tcl_Obj *valuesObj = table.objects[static_cast<std::size_t>(plan.spec)].values;
        if (Tcl_ListObjGetElements(interp, valuesObj, &count, &elems) != TCL_OK) {
            return TCL_ERROR;
        }
        GetIndexFromNames(interp, words[plan.at], {elems, static_cast<std::size_t>(count)}, "value", &index);
        return TCL_ERROR;
    }
    }
    return TCL_OK;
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

    auto mode = zv::options::modeOf(StringOf(objv[1]));
    int argBase = mode == zv::options::Mode::Strict ? 1 : 2;
    Tcl_Obj *varName = objv[argBase];
    Tcl_Obj *listObj = objv[argBase + 1];
    Tcl_Obj *const *specObjs = objv + argBase + 2;
    const auto specCount = static_cast<std::size_t>(objc - (argBase + 2));

    // The words are read from a private copy of the list (it shares the
    // element array): a trace or a store may shimmer the argument itself.
    Tcl_Size count;
    Tcl_Obj **words;
    if (Tcl_ListObjGetElements(interp, listObj, &count, &words) != TCL_OK) {
        return TCL_ERROR;
    }
    ObjRef wordList(Tcl_DuplicateObj(listObj));
    if (Tcl_ListObjGetElements(interp, wordList.get(), &count, &words) != TCL_OK) {
        return TCL_ERROR;
    }
    const auto wordCount = static_cast<std::size_t>(count);

    // An absent variable is no error: the unset's message would be dropped
    // at once, so none is asked for.
    Tcl_UnsetVar2(interp, Tcl_GetString(varName), nullptr, 0);
    Tcl_ResetResult(interp);

    SpecTable table(specCount);
    HeldRefs<64> held(3 * specCount + specCount + wordCount);
    if (!table.ok() || !held.ready()) {
        return OutOfMemory(interp);
    }
    ConvertSpecs(specObjs, specCount, table, held);

    LocalRoom<std::string_view, 64> views(wordCount + table.allowedTotal);
    LocalRoom<Store, 32> stores(specCount + wordCount);
    LocalRoom<zv::options::Position, 32> leftovers(wordCount);
    if (!views.ok() || !stores.ok() || !leftovers.ok()) {
        return OutOfMemory(interp);
    }
    SetViews({words, wordCount}, table, views.data());

    Plan plan = zv::options::parse(mode, {views.data(), wordCount}, {table.names.data(), table.converted},
                                   {table.specs.data(), table.converted}, {stores.data(), specCount + wordCount},
                                   {leftovers.data(), wordCount});
    if (MakeStores(interp, varName, {stores.data(), plan.storeCount}, table, words, held) != TCL_OK) {
        return TCL_ERROR;
    }
    if (plan.error != Error::None) {
        return ReportError(interp, plan, table, specObjs, words);
    }

    ObjRef leftover(Tcl_NewListObj(0, nullptr));
    for (std::size_t i = 0; i < plan.leftoverCount; ++i) {
        Tcl_ListObjAppendElement(nullptr, leftover.get(), words[leftovers[i]]);
    }
    Tcl_SetObjResult(interp, leftover.get());
    return TCL_OK;
}
