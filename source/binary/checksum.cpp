/*
 * checksum.cpp --
 *
 *   The [checksum] command: the 16-bit check over the polynomial 0x1021 or
 *   the CRC-32 of a byte array (the checks are in crc.cpp).
 */
#include "binary/crc.h"
#include "internal/zovormel.h"

#include <cstring>

namespace {
constexpr char kSizeOption[] = "-size";
}

/*
 * checksum ?-size 16|32? data
 *   Returns the check of data's bytes as an integer: the 16-bit check (the
 *   default, 0 to 65535) or the CRC-32, given as the signed 32-bit integer
 *   with the same bits.  The argument is not changed.
 */
int ChecksumObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 2 && objc != 4) {
        Tcl_WrongNumArgs(interp, 1, objv, "?-size 16|32? data");
        return TCL_ERROR;
    }
    int size = 16;
    if (objc == 4) {
        if (!IsKeyword(objv[1], kSizeOption)) {
            SetErrorCode(interp, {"ZOVORMEL", "CHECKSUM", "OPTION", Tcl_GetString(objv[1])});
            return SetErrorMessage(interp, "Unknown option: Must be -size.");
        }
        if (Tcl_GetIntFromObj(interp, objv[2], &size) != TCL_OK) {
            return TCL_ERROR;
        }
        if (size != 16 && size != 32) {
            SetErrorCode(interp, {"ZOVORMEL", "CHECKSUM", "SIZE", Tcl_GetString(objv[2])});
            return SetErrorMessage(interp, "Bad size value: Must be 16 or 32");
        }
    }

    int length = 0;
    const unsigned char *bytes = Tcl_GetByteArrayFromObj(objv[objc - 1], &length);
    std::span<const std::uint8_t> data(bytes, static_cast<std::size_t>(length));
    int check = size == 16 ? static_cast<int>(zv::crc::check16(data))
                           : static_cast<int>(static_cast<std::int32_t>(zv::crc::crc32(data)));
    Tcl_SetObjResult(interp, Tcl_NewIntObj(check));
    return TCL_OK;
}
