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
};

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

    // The specs, in order, up to the first that is not a list: the rules
    // look no further.
    LocalRoom<SpecObjects, 16> objects(specCount);
    LocalRoom<Spec, 16> specs(specCount);
    LocalRoom<std::string_view, 16> names(specCount);
    // The elements of the specs and the values planned for the stores: a
    // variable trace run by a store may shimmer a spec (or a word that is
    // that very spec) and free the elements its list held; these outlive it.
    HeldRefs<64> held(3 * specCount + specCount + wordCount);
    if (!objects.ok() || !specs.ok() || !names.ok() || !held.ready()) {
        return OutOfMemory(interp);
    }
    std::size_t converted = 0, allowedTotal = 0;
    while (converted < specCount) {
        Tcl_Size elementCount;
        Tcl_Obj **elems;
        Spec &spec = specs[converted];
        spec = Spec{};
        SpecObjects &own = objects[converted];
        own = SpecObjects{};
        if (Tcl_ListObjGetElements(nullptr, specObjs[converted], &elementCount, &elems) != TCL_OK) {
            spec.elements = zv::options::kNotAList;
            names[converted++] = {};
            break;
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
        names[converted] = own.name ? StringOf(own.name) : std::string_view{};
        ++converted;
        if (elementCount < 1 || elementCount > 3) {
            break;
        }
        if (own.values && spec.values != "*") {
            Tcl_Size allowedCount;
            if (Tcl_ListObjGetElements(nullptr, own.values, &allowedCount, &own.allowed) == TCL_OK) {
                allowedTotal += static_cast<std::size_t>(allowedCount);
                // Pointed at the strings below, once there is room for them.
                spec.allowed = std::span<const std::string_view>(static_cast<const std::string_view *>(nullptr),
                                                                 static_cast<std::size_t>(allowedCount));
            }
        }
    }

    // The strings of the words and of the allowed values, in one block.
    LocalRoom<std::string_view, 64> views(wordCount + allowedTotal);
    LocalRoom<Store, 32> stores(specCount + wordCount);
    LocalRoom<zv::options::Position, 32> leftovers(wordCount);
    if (!views.ok() || !stores.ok() || !leftovers.ok()) {
        return OutOfMemory(interp);
    }
    for (std::size_t i = 0; i < wordCount; ++i) {
        views[i] = StringOf(words[i]);
    }
    std::size_t next = wordCount;
    for (std::size_t k = 0; k < converted; ++k) {
        if (specs[k].allowed) {
            std::size_t n = specs[k].allowed->size();
            for (std::size_t j = 0; j < n; ++j) {
                views[next + j] = StringOf(objects[k].allowed[j]);
            }
            specs[k].allowed = std::span<const std::string_view>(views.data() + next, n);
            next += n;
        }
    }

    Plan plan = zv::options::parse(mode, {views.data(), wordCount}, {names.data(), converted},
                                   {specs.data(), converted}, {stores.data(), specCount + wordCount},
                                   {leftovers.data(), wordCount});

    // The values, held before the first store runs any trace.
    LocalRoom<Tcl_Obj *, 32> values(plan.storeCount);
    if (!values.ok()) {
        return OutOfMemory(interp);
    }
    for (std::size_t s = 0; s < plan.storeCount; ++s) {
        const Store &store = stores[s];
        const SpecObjects &own = objects[static_cast<std::size_t>(store.spec)];
        Tcl_Obj *value = nullptr;
        switch (store.what) {
        case Store::Default: value = own.fallback; break;
        case Store::Flag: value = Tcl_NewStringObj("1", 1); break;
        case Store::Word: value = words[store.index]; break;
        case Store::Allowed: value = own.allowed[store.index]; break;
        }
        values[s] = held.hold(value);
    }
    for (std::size_t s = 0; s < plan.storeCount; ++s) {
        Tcl_Obj *name = objects[static_cast<std::size_t>(stores[s].spec)].name;
        if (Tcl_ObjSetVar2(interp, varName, name, values[s], TCL_LEAVE_ERR_MSG) == nullptr) {
            return TCL_ERROR;
        }
    }

    // The errors, with the messages of the calls whose rules they follow.
    Tcl_Size index;
    switch (plan.error) {
    case Error::None: break;
    case Error::SpecNotAList:
        Tcl_ListObjGetElements(interp, specObjs[plan.at], &count, &words);
        return TCL_ERROR;
    case Error::MalformedSpec:
        SetErrorCode(interp, {"ZOVORMEL", "OPTIONS", "SPEC"});
        return SetErrorMessage(interp, "At least one option spec is malformed");
    case Error::BadOption: {
        LocalRoom<Tcl_Obj *, 16> nameObjs(converted);
        if (!nameObjs.ok()) {
            return OutOfMemory(interp);
        }
        for (std::size_t k = 0; k < converted; ++k) {
            nameObjs[k] = objects[k].name;
        }
        GetIndexFromNames(interp, words[plan.at], {nameObjs.data(), converted}, "option", &index);
        return TCL_ERROR;
    }
    case Error::MissingValue:
        SetErrorCode(interp, {"ZOVORMEL", "OPTIONS", "MISSING",
                              Tcl_GetString(objects[static_cast<std::size_t>(plan.spec)].name)});
        return SetErrorMessage(interp, "Missing argument for last option");
    case Error::ValuesNotAList:
    case Error::BadValue: {
        // Read again: a trace run by a store may have shimmered the values.
        Tcl_Obj *valuesObj = objects[static_cast<std::size_t>(plan.spec)].values;
        Tcl_Obj **allowed;
        if (Tcl_ListObjGetElements(interp, valuesObj, &count, &allowed) != TCL_OK) {
            return TCL_ERROR;
        }
        GetIndexFromNames(interp, words[plan.at], {allowed, static_cast<std::size_t>(count)}, "value",
                          &index);
        return TCL_ERROR;
    }
    }

    ObjRef leftover(Tcl_NewListObj(0, nullptr));
    for (std::size_t i = 0; i < plan.leftoverCount; ++i) {
        Tcl_ListObjAppendElement(nullptr, leftover.get(), words[leftovers[i]]);
    }
    Tcl_SetObjResult(interp, leftover.get());
    return TCL_OK;
}
