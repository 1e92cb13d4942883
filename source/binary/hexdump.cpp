/*
 * hexdump.cpp --
 *
 *   The [hexdump] command: a classic hex dump of a byte array, as a list of
 *   lines (the formatter is in hexdump_core.cpp).
 */
#include "binary/hexdump_core.h"
#include "internal/zovormel.h"

#include <algorithm>
#include <array>

/*
 * hexdump string
 *   Returns a list with one line per 16 bytes of string's bytes (an empty
 *   list for no bytes): offset, bytes in hex and bytes as characters.  The
 *   argument is not changed.
 */
int HexdumpObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 2) {
        Tcl_WrongNumArgs(interp, 1, objv, "string");
        return TCL_ERROR;
    }
    Tcl_Size length = 0;
    const unsigned char *bytes = GetBytes(interp, objv[1], &length);
    if (bytes == nullptr) {
        return TCL_ERROR;
    }
    std::span<const std::uint8_t> data(bytes, static_cast<std::size_t>(length));

    Tcl_Obj *lines = Tcl_NewObj();
    std::array<char, zv::hexdump::kMaxLineLength> line;
    for (std::size_t start = 0; start < data.size(); start += zv::hexdump::kBytesPerLine) {
        auto chunk = data.subspan(start, std::min(data.size() - start, zv::hexdump::kBytesPerLine));
        std::size_t size = zv::hexdump::FormatLine(static_cast<std::uint64_t>(start), chunk, line);
        Tcl_ListObjAppendElement(nullptr, lines, Tcl_NewStringObj(line.data(), static_cast<Tcl_Size>(size)));
    }
    Tcl_SetObjResult(interp, lines);
    return TCL_OK;
}
