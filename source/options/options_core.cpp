// options_core.cpp -- see options_core.h.
#include "options/options_core.h"

#include "common/prefix_match_core.h"

namespace zv::options {

// Plans a call in two passes over string views: the specs are checked and their defaults recorded,
// then the words are matched against the names. Both passes append to the caller's buffers through
// counts kept in the plan, so a store from a word follows the defaults and replaces one for the
// same name. The mode decides where the walk stops and what an unmatched word does.
Mode modeOf(std::string_view firstArgument) noexcept
{
    if (firstArgument == "-nocomplain") {
        return Mode::NoComplain;
    }
    if (firstArgument == "-allowargs") {
        return Mode::AllowArgs;
    }
    return Mode::Strict;
}

Plan parse(Mode mode, std::span<const std::string_view> words, std::span<const std::string_view> names,
           std::span<const Spec> specs, std::span<Store> stores, std::span<Position> leftovers) noexcept
{
    Plan plan;
    // Unchecked append: each spec adds at most one default and each word at most one store, which
    // bounds the room needed.
    auto store = [&](int spec, Store::What what, Position index) {
        stores[plan.storeCount++] = Store{spec, what, index};
    };
    auto leave = [&](std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last; ++i) {
            leftovers[plan.leftoverCount++] = static_cast<Position>(i);
        }
    };
    // The returned copy keeps the counts reached so far, so stores planned before the error are
    // still made.
    auto fail = [&](Error error, Position at, int spec = -1) {
        plan.error = error;
        plan.at = at;
        plan.spec = spec;
        return plan;
    };

    for (std::size_t k = 0; k < specs.size(); ++k) {
        const Spec &spec = specs[k];
        if (spec.elements == kNotAList) {
            return fail(Error::SpecNotAList, static_cast<Position>(k));
        }
        if (spec.elements < 1 || spec.elements > 3) {
            return fail(Error::MalformedSpec, static_cast<Position>(k));
        }
        if (spec.elements == 3) {
            store(static_cast<int>(k), Store::Default, 0);
        }
    }

    for (std::size_t i = 0; i < words.size(); ++i) {
        std::string_view word = words[i];
        if (mode == Mode::AllowArgs && (word.empty() || word[0] != '-')) {
            leave(i, words.size());
            break;
        }
        if (mode != Mode::Strict && word == "--") {
            leave(i + 1, words.size());
            break;
        }
        auto found = match::lookup(names.first(specs.size()), word);
        if (found.kind != match::Result::Found) {
            if (mode != Mode::NoComplain) {
                return fail(Error::BadOption, static_cast<Position>(i));
            }
            leave(i, i + 1);
            continue;
        }
        const int k = static_cast<int>(found.index);
        const Spec &spec = specs[static_cast<std::size_t>(k)];
        if (spec.elements == 1) {
            store(k, Store::Flag, 0);
            continue;
        }
        if (i + 1 >= words.size()) {
            return fail(Error::MissingValue, static_cast<Position>(i), k);
        }
        // Advancing i keeps the loop from reading the value as an option: for "-a --" with values
        // "*", i goes from 0 to 1 and "--" is stored instead of ending the walk.
        const auto valueWord = static_cast<Position>(++i);
        if (spec.values == "*") {
            store(k, Store::Word, valueWord);
            continue;
        }
        // Tested only when the option is used, so an unreadable value list in an unused spec
        // raises no error.
        if (!spec.allowed) {
            return fail(Error::ValuesNotAList, valueWord, k);
        }
        auto choice = match::lookup(*spec.allowed, words[i]);
        if (choice.kind != match::Result::Found) {
            return fail(Error::BadValue, valueWord, k);
        }
        store(k, Store::Allowed, choice.index);
    }
    return plan;
}

}  // namespace zv::options
