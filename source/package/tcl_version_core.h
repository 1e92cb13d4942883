// tcl_version_core.h -- a Tcl version string ("8.6.13", "8.5", "8.4b1", "9.0") as
// one comparable number, major * 100 + minor, and the one place where a
// version decides what the library does: the features of the Tcl library
// the process runs, and what is registered in an interpreter by the
// version it claims.  No Tcl types; the package entry point fills both.
#ifndef ZOVORMEL_PACKAGE_TCL_VERSION_H
#define ZOVORMEL_PACKAGE_TCL_VERSION_H

#include <string_view>

namespace zv::version {

constexpr int number(int major, int minor) noexcept
{
    return major * 100 + minor;
}

// The major and minor numbers of a version: digits, optionally "." and the
// minor digits, then optionally further numbers each after a ".", "a" or "b"
// (patch level, alpha or beta number), which are checked but not kept: so
// "8.4b1" is 8.4 and "8" is 8.0.  0 for text of any other form, and for a
// major or minor number above 99.
constexpr int parse(std::string_view text) noexcept
{
    // Takes the leading digits off text; false when there are none.
    auto digits = [&text](int &value) {
        std::size_t count = 0;
        value = 0;
        while (count < text.size() && text[count] >= '0' && text[count] <= '9') {
            value = value < 1000 ? value * 10 + (text[count] - '0') : value;
            ++count;
        }
        text.remove_prefix(count);
        return count > 0;
    };
    int major = 0, minor = 0;
    if (!digits(major)) {
        return 0;
    }
    if (!text.empty() && text[0] == '.') {
        text.remove_prefix(1);
        if (!digits(minor)) {
            return 0;
        }
    }
    while (!text.empty()) {
        int ignored;
        if (text[0] != '.' && text[0] != 'a' && text[0] != 'b') {
            return 0;
        }
        text.remove_prefix(1);
        if (!digits(ignored)) {
            return 0;
        }
    }
    return major <= 99 && minor <= 99 ? number(major, minor) : 0;
}


// What the Tcl library of the process can do, by its own version (as
// Tcl_GetVersion gives it) and by what the headers compiled in.  Filled
// once, at the first load; every path that depends on the Tcl library asks
// this record, never a version number.
struct Features {
    int library = 0;                 // number(major, minor) of the library
    bool wideIntegers = false;       // 8.4: 64-bit integer objects
    bool valueRecordsWide = false;   // 8.4: Tcl_Value records have wideValue
    bool attemptAlloc = false;       // 8.4: Tcl_AttemptAlloc
    bool evalTokensStandard = false; // 8.4: Tcl_EvalTokensStandard
    bool widePositions = false;      // 8.4: 64-bit Tcl_Tell and Tcl_Seek
    bool listRoom = false;           // 8.5: Tcl_NewListObj(n, nullptr) keeps room for n
    bool limits = false;             // 8.5: interpreter limits (Tcl_LimitExceeded, ...)
    bool returnOptions = false;      // 8.5: Tcl_GetReturnOptions
    bool channelErrors = false;      // 8.5: Tcl_GetChannelError(Interp)
    bool listReverse = false;        // 8.5: Tcl's own lreverse
    bool cancel = false;             // 8.6: interp cancel (Tcl_Canceled)
    bool mathArgsCode = false;       // 8.6: "not enough arguments" with TCL WRONGARGS
    bool nonRecursive = false;       // 8.6: Tcl_NRCreateCommand and its calls
    bool strictBytes = false;        // 9: a character above U+00FF is no byte
    bool largeAlloc = false;         // 9: Tcl_AttemptAlloc takes any size_t
};

// The features of a library of the given version (number(major, minor)),
// as far as headers of major version headersMajor compiled them in (a
// module built against 8.2 headers has no 64-bit calls whatever it runs in).
constexpr Features featuresOf(int library, int headersMajor, bool headersWide, bool headersNonRecursive) noexcept
{
    Features f;
    f.library = library;
    f.wideIntegers = headersWide && library >= number(8, 4);
    f.valueRecordsWide = library >= number(8, 4);
    f.attemptAlloc = headersWide && library >= number(8, 4);
    f.evalTokensStandard = headersWide && library >= number(8, 4);
    f.widePositions = headersWide && library >= number(8, 4);
    f.listRoom = library >= number(8, 5);
    f.limits = library >= number(8, 5);
    f.returnOptions = library >= number(8, 5);
    f.channelErrors = library >= number(8, 5);
    f.listReverse = library >= number(8, 5);
    f.cancel = library >= number(8, 6);
    f.mathArgsCode = library >= number(8, 6);
    f.nonRecursive = headersNonRecursive && library >= number(8, 6);
    f.strictBytes = headersMajor >= 9 && library >= number(9, 0);
    f.largeAlloc = headersMajor >= 9 && library >= number(9, 0);
    return f;
}

// What is registered in one interpreter, by the version its Tcl package
// claims (which may be older than the library: a child can claim any).
struct Registration {
    bool mathfuncCommands = false;  // 8.5: ::tcl::mathfunc commands, Tcl's min/max kept
    bool ownLassign = false;        // 8.5: Tcl's lassign kept
    bool builtinTryThrow = false;   // 8.6: Tcl's own try and throw keep the
                                    // global names, the library's beside them
    bool nonRecursive = false;      // 8.6: loop, do and try yield in coroutines
};

// libraryNonRecursive: the library (and headers) run commands non-recursively
// (Features::nonRecursive; a claim above the library's own version gets
// nothing the library lacks).
constexpr Registration registrationFor(int claimed, bool libraryNonRecursive) noexcept
{
    Registration r;
    r.mathfuncCommands = claimed >= number(8, 5);
    r.ownLassign = claimed >= number(8, 5);
    r.builtinTryThrow = claimed >= number(8, 6);
    r.nonRecursive = libraryNonRecursive && claimed >= number(8, 6);
    return r;
}

}  // namespace zv::version

#endif
