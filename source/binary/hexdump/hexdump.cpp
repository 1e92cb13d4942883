/*
 * hexdump.cpp --
 *
 *   The [hexdump] command: a classic hex dump of a byte array, as a list of
 *   lines (the formatter is in hexdump_core.cpp).
 */
#include "binary/hexdump/hexdump_core.h"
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

    // The list is made with room for every line (Tcl 8.5 and later take a
    // count without elements as room to keep) and the lines go in a batch
    // at a time, so neither the list's growth nor a call per line adds to
    // the two allocations each line needs.
    std::size_t lineCount = (data.size() + zv::hexdump::kBytesPerLine - 1) / zv::hexdump::kBytesPerLine;
    Tcl_Size room = TclFeatures().listRoom ? static_cast<Tcl_Size>(lineCount) : 0;
    ObjRef lines(lineCount == 0 ? Tcl_NewObj() : Tcl_NewListObj(room, nullptr));
    constexpr std::size_t kBatch = 64;
    Tcl_Obj *batch[kBatch];
    std::size_t batched = 0, filled = 0;
    auto flush = [&]() {
        if (batched == 0) {
            return TCL_OK;
        }
        if (Tcl_ListObjReplace(interp, lines.get(), static_cast<Tcl_Size>(filled), 0, static_cast<Tcl_Size>(batched),
                               batch) != TCL_OK) {
            // (Only a list past Tcl's size limit.)
            for (std::size_t i = 0; i < batched; ++i) {
                ObjRef release(batch[i]);
            }
            return TCL_ERROR;
        }
        filled += batched;
        batched = 0;
        return TCL_OK;
    };
    // Whole lines at six-digit offsets are written straight into the
    // string of a new object: room from Tcl_Alloc, as a string
    // representation must have (the object frees it), given to an object
    // that has no other representation and that nobody else has seen.
    const zv::hexdump::FullLineFunction full = zv::hexdump::selected().full;
    constexpr std::size_t kLine = zv::hexdump::kBytesPerLine;
    std::size_t start = 0;
    for (; data.size() - start >= kLine && start < zv::hexdump::kSixDigitLimit; start += kLine) {
        char *text = static_cast<char *>(Tcl_Alloc(zv::hexdump::kLineLength + 1));
        full(static_cast<std::uint32_t>(start), data.data() + start, text);
        text[zv::hexdump::kLineLength] = '\0';
        Tcl_Obj *obj = Tcl_NewObj();
        obj->bytes = text;
        obj->length = static_cast<Tcl_Size>(zv::hexdump::kLineLength);
        batch[batched++] = obj;
        if (batched == kBatch && flush() != TCL_OK) {
            return TCL_ERROR;
        }
    }
    // The last line when it is short, and lines at wider offsets.
    std::array<char, zv::hexdump::kMaxLineLength> line;
    for (; start < data.size(); start += kLine) {
        auto chunk = data.subspan(start, std::min(data.size() - start, kLine));
        std::size_t size = zv::hexdump::FormatLine(static_cast<std::uint64_t>(start), chunk, line);
        batch[batched++] = Tcl_NewStringObj(line.data(), static_cast<Tcl_Size>(size));
        if (batched == kBatch && flush() != TCL_OK) {
            return TCL_ERROR;
        }
    }
    if (flush() != TCL_OK) {
        return TCL_ERROR;
    }
    Tcl_SetObjResult(interp, lines.get());
    return TCL_OK;
}
