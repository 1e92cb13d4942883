// options_core.h -- the rules of [options] as a plain function: which array
// elements a call stores, in which order, which words are left over, and
// which error ends the call.  The command procedure converts the Tcl words
// and specs into the views below, asks parse() for the plan and then makes
// the stores; parse() itself stores nothing and sees no Tcl type.
//
// The rules.  The specs are taken in order first: a spec that is not a list,
// or has no element or more than three, ends the call (with the defaults of
// the specs before it stored); a three-element spec stores its default.
// Then the words are walked: under AllowArgs a word that does not begin
// with "-" ends the walk, it and all after it left over; under either switch
// "--" ends it, the words after it left over; otherwise the word is looked
// up among the names (an exact name, else a prefix of exactly one name; the
// first of equal names).  A word that matches no name is left over under
// NoComplain and ends the call otherwise.  A flag stores "1"; an option with
// values takes the next word whatever it looks like (none: the call ends),
// and stores it as it is when the values are "*", or the allowed value it
// names (exactly or by unique prefix) otherwise.
#ifndef ZOVORMEL_OPTIONS_CORE_H
#define ZOVORMEL_OPTIONS_CORE_H

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace zv::options {

enum class Mode { Strict, NoComplain, AllowArgs };

// The first argument's switch, compared exactly: Strict when it is none.
Mode modeOf(std::string_view firstArgument) noexcept;

// A position among the words or the allowed values (lists may be longer
// than 2^31 in Tcl 9).
using Position = std::ptrdiff_t;

// One option spec as its elements read.
struct Spec {
    // Element count; a spec that is not a valid list is kNotAList.
    int elements = 0;
    std::string_view values;  // element 1, when there are two or three
    // The allowed values (element 1 read as a list), unless element 1 is
    // "*" or is not a valid list.
    std::optional<std::span<const std::string_view>> allowed;
};
inline constexpr int kNotAList = -1;

// One store of the plan: varName(name of spec) = the value named by what.
struct Store {
    enum What {
        Default,  // the spec's third element
        Flag,     // the string "1"
        Word,     // words[index]
        Allowed,  // allowed value index of the spec
    };
    int spec;
    What what;
    Position index;  // the word or the allowed value; 0 otherwise
};

enum class Error {
    None,
    SpecNotAList,   // at: the spec (Tcl's list message)
    MalformedSpec,  // at: the spec ("At least one option spec is malformed")
    BadOption,      // at: the word (Tcl's lookup message, entity "option")
    MissingValue,   // at: the option word ("Missing argument for last option")
    ValuesNotAList, // at: the value word, spec: the spec (Tcl's list message)
    BadValue,       // at: the value word, spec: the spec (lookup message, "value")
};

// What a call does.  The stores are made in order, then the call fails with
// error or, when there is none, returns the leftover words.  names[k] is
// the first element of specs[k] (names.size() >= specs.size()).  The plan's
// spans are the caller's: stores must have room for specs.size() +
// words.size() entries and leftovers for words.size().
struct Plan {
    std::size_t storeCount = 0;
    std::size_t leftoverCount = 0;
    Error error = Error::None;
    Position at = -1;  // a spec (by its number) or a word
    int spec = -1;
};

Plan parse(Mode mode, std::span<const std::string_view> words, std::span<const std::string_view> names,
           std::span<const Spec> specs, std::span<Store> stores, std::span<Position> leftovers) noexcept;

}  // namespace zv::options

#endif
