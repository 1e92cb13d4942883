// Tests of what [concat] joins of a text and when a text's last element
// runs on into the next text.
#include "lists/concat_text_core.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using zv::concat::runsOn;
using zv::concat::trimmed;

TEST(ConcatText, Trimmed)
{
    struct Case {
        std::string_view text, want;
    } cases[] = {
        {"", ""},
        {" \t\n\v\f\r", ""},
        {"  a b  ", "a b"},
        {"\na\r", "a"},
        {"a\\ ", "a\\ "},         // kept after a final backslash
        {"a\\  \t\n", "a\\ "},    // only the first of them
        {"a\\\n\n", "a\\\n"},
        {"a\\\\ ", "a\\\\ "},     // also after an escaped one, as Tcl does
        {"\\", "\\"},
        {" \\ ", "\\ "},
        {"a\xc2\xa0", "a\xc2\xa0"},  // only ASCII white space
    };
    for (const auto &c : cases) {
        EXPECT_EQ(trimmed(c.text), c.want) << c.text;
    }
}

TEST(ConcatText, RunsOn)
{
    struct Case {
        std::string_view text;
        bool runs;
    } cases[] = {
        {"", false},
        {"a", false},
        {"\\", true},
        {"a\\", true},
        {"a\\\\", false},
        {"a\\\\\\", true},
        {"a\\\n", true},
        {"a\\\\\n", false},
        {"\\\n", true},
        {"a\\ ", false},
        {"a\\\t", false},
        {"{a\\}", false},
        {"\\\\\\\\\\\n", true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(runsOn(c.text), c.runs) << c.text;
    }
}

}  // namespace
