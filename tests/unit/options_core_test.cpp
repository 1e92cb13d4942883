// The rules of [options] as the core plans them: a table of calls, each with
// the stores it makes, the words it leaves over and the error that ends it.
#include "options/options_core.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

using namespace zv::options;

namespace {

// A spec written as in Tcl, with its elements split by hand: "name" (a
// flag), "name *", "name {a b}" and so on.  elements -1 is a spec that is
// not a list, allowedOk false a values element that is not a list.
struct SpecText {
    // Handed to the core unchanged: 1 is a flag, 2 a name with its values, 3 the same with a
    // default. The table also uses 0 and 4, and expects both to come back as malformed.
    int elements;
    std::string name;
    // The second element as one text. "*" accepts any word; PlanOf compares against it to decide
    // whether the spec gets a list of allowed values.
    std::string values = {};
    // The same values already split. The N of "aN" in a plan counts positions in this vector, from
    // 0.
    std::vector<std::string> allowed = {};
    bool allowedOk = true;
};

SpecText Flag(std::string name) { return {1, std::move(name)}; }
// A default only raises the element count to 3. Its text is not kept, because a plan records that
// a default was stored ('D') and not what it was.
SpecText Any(std::string name, bool fallback = false) { return {fallback ? 3 : 2, std::move(name), "*"}; }
SpecText OneOf(std::string name, std::vector<std::string> allowed, bool fallback = false)
{
    std::string values;
    for (auto &a : allowed) {
        // Joins with single spaces and none in front: {"fast", "slow"} becomes "fast slow".
        values += (values.empty() ? "" : " ") + a;
    }
    // The list is moved only here, after the loop above has read it.
    return {fallback ? 3 : 2, std::move(name), values, std::move(allowed)};
}

// The plan as text: stores "name=source" (D default, 1 flag, wN word N,
// aN allowed value N), then "| leftover word indices", then the error.
std::string PlanOf(Mode mode, std::vector<std::string> wordText, std::vector<SpecText> specText)
{
    // These views point into wordText, a by-value parameter, so they stay valid until the function
    // returns.
    std::vector<std::string_view> words(wordText.begin(), wordText.end());
    std::vector<std::string_view> names;
    std::vector<std::vector<std::string_view>> allowed;
    std::vector<Spec> specs;
    // Taken by reference, because names and allowed keep views of the strings in t; with a copy
    // they would dangle after each pass.
    for (auto &t : specText) {
        names.emplace_back(t.name);
        allowed.emplace_back(t.allowed.begin(), t.allowed.end());
    }
    for (std::size_t k = 0; k < specText.size(); ++k) {
        Spec spec;
        spec.elements = specText[k].elements;
        spec.values = specText[k].values;
        // Two cases leave spec.allowed as constructed: "*", which needs no list, and allowedOk
        // false, where the table expects values-not-a-list once a word has to be checked. A list
        // with no elements is still assigned, and then a word is expected to give bad-value.
        if (spec.values != "*" && specText[k].allowedOk) {
            spec.allowed = std::span<const std::string_view>(allowed[k]);
        }
        specs.push_back(spec);
    }
    // Room for the largest plan: each spec stores at most one default and each word starts at most
    // one more store. The first table row has 3 specs and 6 words, so 9 places, of which it uses
    // 4.
    std::vector<Store> stores(specs.size() + words.size());
    std::vector<zv::options::Position> leftovers(words.size());
    Plan plan = parse(mode, words, names, specs, stores, leftovers);

    std::ostringstream out;
    // Only the first storeCount entries belong to the plan; the vector is usually longer.
    for (std::size_t s = 0; s < plan.storeCount; ++s) {
        // Prints the name and not the spec's number, so two specs with equal names look alike, as
        // in "-a=D -a=D |".
        out << specText[static_cast<std::size_t>(stores[s].spec)].name << '=';
        switch (stores[s].what) {
        case Store::Default: out << 'D'; break;
        case Store::Flag: out << '1'; break;
        // Word positions count from 0 over all words, options included: in the example "-level" is
        // word 3 and its value "3" is word 4, hence "w4".
        case Store::Word: out << 'w' << stores[s].index; break;
        case Store::Allowed: out << 'a' << stores[s].index; break;
        }
        out << ' ';
    }
    // Each store ends in a space and each leftover begins with one, so a plan with neither is
    // exactly "|".
    out << '|';
    for (std::size_t l = 0; l < plan.leftoverCount; ++l) {
        out << ' ' << leftovers[l];
    }
    // Indexed by the numeric value of Error, so the order here must follow that of the
    // enumerators, with the empty text standing for None.
    static const char *const kErrors[] = {"",           "spec-not-a-list", "malformed", "bad-option",
                                          "missing",    "values-not-a-list", "bad-value"};
    // What the number after '@' counts depends on the error: bad-option@5 is word 5, while
    // malformed@1 is the second spec. The stores made before the error are still printed.
    if (plan.error != Error::None) {
        out << " ! " << kErrors[static_cast<int>(plan.error)] << '@' << plan.at;
    }
    return out.str();
}

const Mode S = Mode::Strict, N = Mode::NoComplain, A = Mode::AllowArgs;

}  // namespace

// Anything but the two exact spellings gives Strict: an abbreviation, another case or an ordinary
// word.
TEST(OptionsCore, ModeIsTheExactSwitch)
{
    EXPECT_EQ(modeOf("-nocomplain"), Mode::NoComplain);
    EXPECT_EQ(modeOf("-allowargs"), Mode::AllowArgs);
    EXPECT_EQ(modeOf("-allow"), Mode::Strict);
    EXPECT_EQ(modeOf("-NOCOMPLAIN"), Mode::Strict);
    EXPECT_EQ(modeOf("v"), Mode::Strict);
}

TEST(OptionsCore, PlansTable)
{
    const std::vector<SpecText> example = {Flag("-verbose"), Any("-level", true), OneOf("-mode", {"fast", "slow"})};
    // "-v" abbreviates "-verbose" and "f" abbreviates "fast", allowed value 0. Only word 5,
    // "input.txt", is neither an option nor a value, so the modes can differ only there: strict
    // reports it, the other two leave it over.
    const std::vector<std::string> words = {"-v", "-mode", "f", "-level", "3", "input.txt"};
    struct Case {
        const char *name;
        Mode mode;
        std::vector<std::string> words;
        std::vector<SpecText> specs;
        const char *plan;
    } cases[] = {
        // The three switches on the same words.
        {"allowargs", A, words, example, "-level=D -verbose=1 -mode=a0 -level=w4 | 5"},
        {"nocomplain", N, words, example, "-level=D -verbose=1 -mode=a0 -level=w4 | 5"},
        {"strict", S, words, example, "-level=D -verbose=1 -mode=a0 -level=w4 | ! bad-option@5"},
        {"nocomplain keeps walking", N, {"a", "-v", "-quiet"}, example, "-level=D -verbose=1 | 0 2"},
        // No specs.
        {"no specs, nocomplain", N, {"a", "-b", "--", "c"}, {}, "| 0 1 3"},
        {"no specs, allowargs", A, {"-x"}, {}, "| ! bad-option@0"},
        {"no specs, no words", A, {}, {}, "|"},
        // -allowargs and --.
        {"allowargs stops at once", A, {"a", "-b", "c"}, {Flag("-b")}, "| 0 1 2"},
        {"allowargs empty word", A, {"", "-b"}, {Flag("-b")}, "| 0 1"},
        {"nocomplain skips", N, {"a", "-b", "c"}, {Flag("-b")}, "-b=1 | 0 2"},
        {"-- ends the options", A, {"-b", "--", "-b", "x"}, {Flag("-b")}, "-b=1 | 2 3"},
        {"-- strict is a word", S, {"--", "-x"}, {Flag("-x")}, "| ! bad-option@0"},
        // Values.
        {"missing value", S, {"-x"}, {Any("-x")}, "| ! missing@0"},
        {"value whatever it looks like", S, {"-x", "-y"}, {Any("-x"), Flag("-y")}, "-x=w1 |"},
        {"value -- is a value", A, {"-x", "--", "-y"}, {Any("-x"), Flag("-y")}, "-x=w1 -y=1 |"},
        {"allowed by prefix", S, {"-m", "s"}, {OneOf("-m", {"fast", "slow"})}, "-m=a1 |"},
        {"allowed ambiguous", S, {"-m", "s"}, {OneOf("-m", {"slow", "sure"})}, "| ! bad-value@1"},
        {"allowed exact beats prefix", S, {"-m", "a"}, {OneOf("-m", {"ab", "a"})}, "-m=a1 |"},
        {"empty allowed list", S, {"-m", "x"}, {OneOf("-m", {})}, "| ! bad-value@1"},
        {"values not a list, used", S, {"-m", "x"}, {{2, "-m", "{", {}, false}}, "| ! values-not-a-list@1"},
        {"values not a list, unused", S, {}, {{2, "-m", "{", {}, false}}, "|"},
        // Names.
        {"exact beats prefix", S, {"-a"}, {Flag("-ab"), Flag("-a")}, "-a=1 |"},
        {"first of equal names", S, {"-a", "1"}, {Any("-a", true), Flag("-a")}, "-a=D -a=w1 |"},
        {"- is the one dash name", S, {"-"}, {Flag("-a"), Flag("b")}, "-a=1 |"},
        {"- ambiguous", S, {"-"}, {Flag("-a"), Flag("-b")}, "| ! bad-option@0"},
        {"empty word", N, {""}, {Flag("")}, "=1 |"},
        {"empty word abbreviates nothing", N, {""}, {Flag("a")}, "| 0"},
        {"later occurrence wins", S, {"-x", "1", "-x", "2"}, {Any("-x")}, "-x=w1 -x=w3 |"},
        {"flag twice", S, {"-f", "-f"}, {Flag("-f")}, "-f=1 -f=1 |"},
        // Specs are checked, and their defaults stored, before any word.
        {"malformed after default", S, {"-y"}, {Any("-x", true), {4, "a"}}, "-x=D | ! malformed@1"},
        {"empty spec", S, {}, {{0, ""}}, "| ! malformed@0"},
        {"spec not a list", S, {"-x"}, {Any("-x", true), {-1, ""}}, "-x=D | ! spec-not-a-list@1"},
        {"defaults in spec order", S, {}, {Any("-a", true), Any("-a", true)}, "-a=D -a=D |"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports each failing row by its
    // name.
    for (const auto &c : cases) {
        EXPECT_EQ(PlanOf(c.mode, c.words, c.specs), c.plan) << c.name;
    }
}
