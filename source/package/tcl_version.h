// tcl_version.h -- a Tcl version string ("8.6.13", "8.5", "8.4b1", "9.0") as
// one comparable number, major * 100 + minor.  No Tcl types; the package
// entry point reads the running interpreter's version with it.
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

}  // namespace zv::version

#endif
