/*
 * leval.cpp --
 *
 *   leval: runs a command once per list element and collects the results.
 */
#include "internal/zovormel.h"
#include "common/white_space_core.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

namespace {

/* The words of one call, each held by a reference of its own. */
using CallWords = HeldRefs<8>;

/*
 * The command text of one [leval] call, parsed once with Tcl's parser.
 * The element's words go to the last command of the text: the commands
 * before it form a script of their own, evaluated before each call of it,
 * and its words are read from their tokens.  A word made of plain text and
 * backslash sequences only is formed once; a word with a variable or
 * command substitution is substituted again for every element, in the
 * caller's scope, as the text would be if it were evaluated there.  The
 * element's words are appended after the last word as objects, so nothing
 * in the text (a newline, a semicolon, a comment, a backslash at its end)
 * can make them a command of their own, swallow them or join them to a
 * word.  A text without any command leaves the element's words alone to
 * form the command.
 */
class CommandText {
  public:
    CommandText() noexcept = default;
    CommandText(const CommandText &) = delete;
    CommandText &operator=(const CommandText &) = delete;
    ~CommandText()
    {
        for (std::size_t w = 0; w < wordCount_; ++w) {
            if (words_[w].fixed) {
                Tcl_DecrRefCount(words_[w].fixed);
            }
        }
        if (parsed_) {
            Tcl_FreeParse(&parse_);
        }
    }

    /* Parses text (which the caller keeps alive and unchanged for as long
     * as this lives) and forms its fixed words.  TCL_ERROR leaves the
     * parser's message. */
    int setUp(Tcl_Interp *interp, Tcl_Obj *text);

    /* Evaluates the commands before the last one and forms the last one's
     * words into call (fixed words held once more, substituted ones new),
     * each with a reference that the caller drops.  Any other code than
     * TCL_OK (of the earlier commands or a substitution) leaves the result
     * as the evaluation left it; call then holds no reference. */
    int prepare(Tcl_Interp *interp, CallWords &call) const;

    /* Whether forming the words evaluates anything: earlier commands, or
     * words to substitute. */
    bool runsCode() const noexcept { return runsCode_; }

  private:
    struct Word {
        Tcl_Obj *fixed;     // the word formed once, or nullptr
        Tcl_Token *tokens;  // else its components, substituted per call
        Tcl_Size tokenCount;
        bool expand;        // a {*} word whose value is substituted
    };

    int addFixed(Tcl_Interp *interp, Tcl_Obj *value, bool expand);
    bool grow();

    ObjRef before_;  // the commands before the last, or none
    const char *script_ = nullptr;
    Tcl_Parse parse_;
    bool parsed_ = false;
    LocalRoom<Word, 8> words_;
    std::size_t wordCount_ = 0;
    bool runsCode_ = false;
};

/* Substitutes the tokens of one word into *value, a new object with one
 * reference (which the caller drops).  Any other code than TCL_OK (an
 * error, or a command substitution that returns, breaks or continues)
 * leaves *value null and the result as the substitution left it.
 * Interpreters before Tcl 8.4 report every such code as TCL_ERROR. */
int SubstituteWord(Tcl_Interp *interp, Tcl_Token *tokens, Tcl_Size count, Tcl_Obj **value)
{
    *value = nullptr;
#if !ZOVORMEL_HEADERS_AT_LEAST(8, 4)
    *value = Tcl_EvalTokens(interp, tokens, count);  // one reference already
    return *value ? TCL_OK : TCL_ERROR;
#else
#if TCL_MAJOR_VERSION < 9
    // Tcl_EvalTokens, the one call before Tcl 8.4, is gone in Tcl 9.
    if (!TclFeatures().evalTokensStandard) {
        *value = Tcl_EvalTokens(interp, tokens, count);  // one reference already
        return *value ? TCL_OK : TCL_ERROR;
    }
#endif
    int code = Tcl_EvalTokensStandard(interp, tokens, count);
    if (code != TCL_OK) {
        return code;
    }
    *value = Tcl_GetObjResult(interp);
    Tcl_IncrRefCount(*value);
    Tcl_ResetResult(interp);
    return TCL_OK;
#endif
}

/*
 * The completion of [leval] when a command (or a command of its text, or a
 * substitution in it) completes with code, other than TCL_OK.  A return,
 * an error and a code of the script's own pass on with the result and
 * return options they left, as through Tcl's [lmap], so that a [return]
 * or [tailcall] from a procedure body, and the error code of
 * "return -code error", reach the procedure's caller.  break and continue,
 * which leval has no loop to act on, are errors with the messages and the
 * error code that Tcl gives them in a procedure body outside a loop.
 */
int EndWithCode(Tcl_Interp *interp, int code)
{
    if (code != TCL_BREAK && code != TCL_CONTINUE) {
        return code;
    }
    Tcl_SetObjResult(interp, Tcl_NewStringObj(code == TCL_BREAK ? "invoked \"break\" outside of a loop"
                                                                : "invoked \"continue\" outside of a loop",
                                              -1));
    SetErrorCode(interp, {"TCL", "RESULT", "UNEXPECTED"});
    return TCL_ERROR;
}

/* Adds to errorInfo, after an error in the command run for the element at
 * index (counted from 0, as lindex counts), the line
 * "("leval" command on element <index>)", as Tcl's [lmap] adds the line of
 * its body. */
void AddElementLine(Tcl_Interp *interp, Tcl_Size index)
{
    AddErrorInfoLine(interp, {"\"leval\" command on element"}, " ", static_cast<long long>(index));
}

/* The characters that the list parser treats specially: white space,
 * braces, double quotes and backslashes. */
constexpr auto kListSpecial = [] {
    std::array<bool, 256> special{};
    for (int c = 0; c < 256; ++c) {
        special[c] = zv::text::isSpace(static_cast<char>(c)) || c == '{' || c == '}' || c == '"' || c == '\\';
    }
    return special;
}();

/* The words of one element, as its list gives them.  An element with a
 * string that holds none of the characters the list parser treats
 * specially is one word, the element itself: that is read without
 * converting it. */
int ElementWords(Tcl_Interp *interp, Tcl_Obj **element, Tcl_Size *count, Tcl_Obj ***words)
{
    // (An object without a representation of another type always has
    // its string.)
    if (const char *text = (*element)->bytes) {
        Tcl_Size length = (*element)->length;
        bool single = length > 0;
        if (length > 0 && length <= 8) {
            // Short words, the most common, without a branch on each
            // character: the first four and the last four (each index
            // kept within the string), which cover all of up to eight.
            auto at = [text](Tcl_Size c) { return kListSpecial[static_cast<unsigned char>(text[c])]; };
            Tcl_Size last = length - 1;
            bool special = false;
            for (Tcl_Size k = 0; k < 4; ++k) {
                special |= at(k < last ? k : last);
                special |= at(last - k > 0 ? last - k : 0);
            }
            single = !special;
        } else {
            for (Tcl_Size c = 0; c < length; ++c) {
                if (kListSpecial[static_cast<unsigned char>(text[c])]) {
                    single = false;
                    break;
                }
            }
        }
        if (single) {
            *count = 1;
            *words = element;
            return TCL_OK;
        }
    }
    return Tcl_ListObjGetElements(interp, *element, count, words);
}

/* How many words text is when it is words that Tcl's parser reads as
 * they stand, separated by spaces and tabs: nothing to substitute, no
 * quoting, no command end, no comment and no {*}; 0 for any other text
 * (and a blank one).  *bare tells whether text is one such word with no
 * space or tab around it. */
Tcl_Size PlainWordCount(const char *text, Tcl_Size length, bool *bare)
{
    Tcl_Size words = 0;
    bool inWord = false;
    *bare = true;
    for (Tcl_Size c = 0; c < length; ++c) {
        auto ch = static_cast<unsigned char>(text[c]);
        if (ch == ' ' || ch == '\t') {
            inWord = false;
            *bare = false;
            continue;
        }
        if (ch < ' ') {
            return 0;
        }
        switch (ch) {
        case '{': case '}': case '"': case '\\': case '[': case ']': case '$': case ';': case '#':
            return 0;
        default:
            break;
        }
        if (!inWord) {
            inWord = true;
            ++words;
        }
    }
    return words;
}

bool IsPlainTokens(const Tcl_Token *tokens, Tcl_Size count)
{
    for (Tcl_Size t = 0; t < count; ++t) {
        if (tokens[t].type != TCL_TOKEN_TEXT && tokens[t].type != TCL_TOKEN_BS) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool CommandText::grow()
{
    return words_.grow(words_.size() < 8 ? 8 : 2 * words_.size(), wordCount_);
}

/* Adds a fixed word, or for an expanded one each of its list's elements.
 * Takes over the one reference of value. */
int CommandText::addFixed(Tcl_Interp *interp, Tcl_Obj *value, bool expand)
{
    ObjRef held = Adopt(value);
    Tcl_Size count = 1;
    Tcl_Obj **elems = &value;
    if (expand && Tcl_ListObjGetElements(interp, value, &count, &elems) != TCL_OK) {
        return TCL_ERROR;
    }
    for (Tcl_Size e = 0; e < count; ++e) {
        if (wordCount_ == words_.size() && !grow()) {
            return OutOfMemory(interp);
        }
        Tcl_IncrRefCount(elems[e]);
        words_[wordCount_++] = Word{elems[e], nullptr, 0, false};
    }
    return TCL_OK;
}

int CommandText::setUp(Tcl_Interp *interp, Tcl_Obj *text)
{
    Tcl_Size length;
    script_ = Tcl_GetStringFromObj(text, &length);
    const char *end = script_ + length;

    // A command name alone (the common case) is its own word: the text's
    // object is the word, so that the command it names, once looked up,
    // stays on it from call to call.  Plain words (a command and its first
    // arguments) are the elements of the text read as a list, which stay
    // on it in the same way.
    bool bare;
    if (Tcl_Size plain = PlainWordCount(script_, length, &bare); plain > 0) {
        Tcl_IncrRefCount(text);
        return addFixed(interp, text, !(plain == 1 && bare));
    }

    // Find the last command of the text.
    const char *last = nullptr;
    bool earlier = false;
    for (const char *p = script_; p < end;) {
        Tcl_Parse scan;
        if (Tcl_ParseCommand(interp, const_cast<char *>(p), static_cast<Tcl_Size>(end - p), 0, &scan) != TCL_OK) {
            return TCL_ERROR;
        }
        const char *next = scan.commandStart + scan.commandSize;
        if (scan.numWords > 0) {
            earlier = earlier || last != nullptr;
            last = scan.commandStart;
        }
        Tcl_FreeParse(&scan);
        if (next <= p) {
            break;
        }
        p = next;
    }
    if (last == nullptr) {
        return TCL_OK;
    }
    if (earlier) {
        runsCode_ = true;
        before_.reset(Tcl_NewStringObj(script_, static_cast<Tcl_Size>(last - script_)));
    }
    if (Tcl_ParseCommand(interp, const_cast<char *>(last), static_cast<Tcl_Size>(end - last), 0, &parse_) != TCL_OK) {
        return TCL_ERROR;
    }
    parsed_ = true;

    Tcl_Token *token = parse_.tokenPtr;
    for (Tcl_Size w = 0; w < parse_.numWords; ++w, token += token->numComponents + 1) {
        bool expand = false;
#ifdef TCL_TOKEN_EXPAND_WORD
        expand = token->type == TCL_TOKEN_EXPAND_WORD;
#endif
        if (token->type == TCL_TOKEN_SIMPLE_WORD) {
            Tcl_Obj *value = Tcl_NewStringObj(token[1].start, token[1].size);
            Tcl_IncrRefCount(value);
            if (addFixed(interp, value, false) != TCL_OK) {
                return TCL_ERROR;
            }
            continue;
        }
        if (IsPlainTokens(token + 1, token->numComponents)) {
            // Nothing to substitute but backslash sequences: formed once.
            Tcl_Obj *value;
            if (SubstituteWord(interp, token + 1, token->numComponents, &value) != TCL_OK ||
                addFixed(interp, value, expand) != TCL_OK) {
                return TCL_ERROR;
            }
            continue;
        }
        if (wordCount_ == words_.size() && !grow()) {
            return OutOfMemory(interp);
        }
        words_[wordCount_++] = Word{nullptr, token + 1, token->numComponents, expand};
        runsCode_ = true;
    }
    return TCL_OK;
}

int CommandText::prepare(Tcl_Interp *interp, CallWords &call) const
{
    if (before_) {
        int code = Tcl_EvalObjEx(interp, before_.get(), 0);
        if (code != TCL_OK) {
            return code;
        }
    }
    for (std::size_t w = 0; w < wordCount_; ++w) {
        const Word &word = words_[w];
        if (word.fixed) {
            if (!call.push(word.fixed)) {
                call.clear();
                return OutOfMemory(interp);
            }
            continue;
        }
        Tcl_Obj *value;
        int code = SubstituteWord(interp, word.tokens, word.tokenCount, &value);
        if (code != TCL_OK) {
            call.clear();
            if (code == TCL_ERROR) {
                Tcl_LogCommandInfo(interp, script_, parse_.commandStart, parse_.commandSize);
            }
            return code;
        }
        ObjRef held = Adopt(value);
        Tcl_Size count = 1;
        Tcl_Obj **elems = &value;
        if (word.expand && Tcl_ListObjGetElements(interp, value, &count, &elems) != TCL_OK) {
            call.clear();
            Tcl_LogCommandInfo(interp, script_, parse_.commandStart, parse_.commandSize);
            return TCL_ERROR;
        }
        for (Tcl_Size e = 0; e < count; ++e) {
            if (!call.push(elems[e])) {
                call.clear();
                return OutOfMemory(interp);
            }
        }
    }
    return TCL_OK;
}

/*
 * leval list command
 *   The results of command, in the caller's scope, with each element's
 *   words appended (see CommandText); the first code other than TCL_OK
 *   ends it, as EndWithCode says.
 */
int LevalObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 3) {
        Tcl_WrongNumArgs(interp, 1, objv, "list command");
        return TCL_ERROR;
    }

    // The evaluations may change what the argument holds (a script that
    // reads it as a dict frees its list form), so the elements come from a
    // private duplicate that nothing else can reach.  The argument is read
    // as a list first, so that its list form is kept for later calls and
    // the duplicate shares it.
    Tcl_Size count;
    Tcl_Obj **elems;
    if (Tcl_ListObjGetElements(interp, objv[1], &count, &elems) != TCL_OK) {
        return TCL_ERROR;
    }
    if (count == 0) {
        Tcl_SetObjResult(interp, Tcl_NewObj());
        return TCL_OK;
    }
    // Room for every result is kept from the start (Tcl 8.5 and later take
    // a count without elements as room to keep).
    ObjRef results(Tcl_NewListObj(TclFeatures().listRoom ? count : 0, nullptr));
    ObjRef list(Tcl_DuplicateObj(objv[1]));
    if (Tcl_ListObjGetElements(interp, list.get(), &count, &elems) != TCL_OK) {
        return TCL_ERROR;
    }

    // The text is held for the walk, so that its string (which the parse
    // points into) cannot change under it.
    ObjRef text(objv[2]);
    CommandText command;
    if (command.setUp(interp, text.get()) != TCL_OK) {
        return TCL_ERROR;
    }

    // The elements' objects and strings lie all over memory: those a few
    // elements further on are fetched ahead while this one's command runs.
    constexpr Tcl_Size kObjectsAhead = 4, kStringsAhead = 2;
    // Words formed once are held for the whole walk, ahead of each
    // element's words; the others are formed again for every element.
    CallWords call;
    const bool formedOnce = !command.runsCode();
    std::size_t fixedCount = 0;
    if (formedOnce) {
        if (int code = command.prepare(interp, call); code != TCL_OK) {
            AddElementLine(interp, 0);
            return code;  // (only want of memory)
        }
        fixedCount = call.size();
    }
    for (Tcl_Size i = 0; i < count; ++i) {
        if (i + kObjectsAhead < count) {
            __builtin_prefetch(elems[i + kObjectsAhead]);
        }
        if (i + kStringsAhead < count) {
            if (const char *bytes = elems[i + kStringsAhead]->bytes) {
                __builtin_prefetch(bytes);
            }
        }
        Tcl_Size wordCount;
        Tcl_Obj **words;
        if (ElementWords(interp, &elems[i], &wordCount, &words) != TCL_OK) {
            return TCL_ERROR;
        }
        // Every word is held for the call.  The command may reach the
        // element and change its list form, which owns the element's
        // words; and a word the command sees unshared it may change in
        // place, which would alter the next call's words.  Forming the
        // command's words may run code too (earlier commands, command
        // substitutions), which may do the same: the element is read again
        // after that.
        if (!formedOnce) {
            if (int code = command.prepare(interp, call); code != TCL_OK) {
                if (code == TCL_ERROR) {
                    AddElementLine(interp, i);
                }
                return EndWithCode(interp, code);
            }
            if (ElementWords(interp, &elems[i], &wordCount, &words) != TCL_OK) {
                call.clear();
                return TCL_ERROR;
            }
        }
        for (Tcl_Size w = 0; w < wordCount; ++w) {
            if (!call.push(words[w])) {
                return OutOfMemory(interp);
            }
        }
        int code = TCL_OK;
        if (call.size() == 0) {
            Tcl_ResetResult(interp);
        } else {
            code = Tcl_EvalObjv(interp, static_cast<Tcl_Size>(call.size()), call.data(), 0);
        }
        call.dropAfter(fixedCount);
        if (code != TCL_OK) {
            if (code == TCL_ERROR) {
                AddElementLine(interp, i);
            }
            return EndWithCode(interp, code);
        }
        if (Tcl_ListObjAppendElement(interp, results.get(), Tcl_GetObjResult(interp)) != TCL_OK) {
            return TCL_ERROR;
        }
    }
    Tcl_SetObjResult(interp, results.get());
    return TCL_OK;
}
