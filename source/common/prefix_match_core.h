// prefix_match_core.h -- the name lookup rule of Tcl_GetIndexFromObj (flags 0),
// as plain code over byte strings: an exact match wins, the first of equal
// names is taken, otherwise the word must be a non-empty prefix of exactly
// one name (the empty word never is, and is "ambiguous" against several
// names, as Tcl reports it).
#ifndef ZOVORMEL_PREFIX_MATCH_H
#define ZOVORMEL_PREFIX_MATCH_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace zv::match {

struct Result {
    enum Kind { Found, NotFound, Ambiguous } kind;
    std::ptrdiff_t index;  // meaningful when kind == Found
};

// Tcl compares names as C strings: bytes after a NUL are not looked at.
// Tcl's own strings never hold a raw NUL (it is stored as C0 80), so callers
// pass the full byte strings; the rule is kept here for exactness.
//
// The names are seen one at a time, in table order, with nothing kept but
// the count of names the word abbreviates and the last of them: a lookup
// needs no table of the names and reads each of them once.
class Matcher {
  public:
    explicit Matcher(std::string_view word) noexcept : word_(word.substr(0, word.find('\0'))) {}

    // Looks at the name at index; true when it is the word itself, which
    // settles the lookup (later names need not be seen).
    bool see(std::string_view name, std::ptrdiff_t index) noexcept
    {
        std::size_t n = word_.size();
        if (name.size() < n || !startsWithWord(name.data())) {
            return false;  // (a NUL among the first n bytes differs from the word too)
        }
        if (name.size() == n || name[n] == '\0') {
            exact_ = index;
            return true;
        }
        ++abbreviations_;
        candidate_ = index;
        return false;
    }

    Result result() const noexcept
    {
        if (exact_ >= 0) {
            return {Result::Found, exact_};
        }
        if (abbreviations_ > 1) {
            return {Result::Ambiguous, -1};
        }
        if (word_.empty() || abbreviations_ == 0) {
            return {Result::NotFound, -1};
        }
        return {Result::Found, candidate_};
    }

  private:
    // Whether the word's bytes begin text (which has at least as many):
    // eight bytes at a time, in line, as most names differ from the word
    // within its first few bytes.
    bool startsWithWord(const char *text) const noexcept
    {
        const char *word = word_.data();
        std::size_t n = word_.size();
        for (; n >= 8; n -= 8, text += 8, word += 8) {
            std::uint64_t x, y;
            std::memcpy(&x, text, 8);
            std::memcpy(&y, word, 8);
            if (x != y) {
                return false;
            }
        }
        for (; n != 0; --n, ++text, ++word) {
            if (*text != *word) {
                return false;
            }
        }
        return true;
    }

    std::string_view word_;
    std::ptrdiff_t exact_ = -1;
    int abbreviations_ = 0;
    std::ptrdiff_t candidate_ = -1;
};

// The lookup of word among names.
Result lookup(std::span<const std::string_view> names, std::string_view word) noexcept;

}  // namespace zv::match

#endif
