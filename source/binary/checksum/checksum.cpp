/*
 * checksum.cpp --
 *
 *   The [checksum] command: the 16-bit check over the polynomial 0x1021 or
 *   the CRC-32 of a byte array (the checks are in crc_core.cpp).
 */
#include "binary/common/byte_source.h"
#include "binary/checksum/crc_core.h"
#include "internal/zovormel.h"


namespace {

constexpr char kSizeOption[] = "-size";

/* The check of a file or channel, continued block by block. */
struct RunningCheck {
    int size;
    std::uint16_t check16 = 0;
    std::uint32_t crc32 = 0;
};

void AddToCheck(void *context, const std::uint8_t *bytes, std::size_t count)
{
    auto *running = static_cast<RunningCheck *>(context);
    std::span<const std::uint8_t> data(bytes, count);
    if (running->size == 16) {
        running->check16 = zv::crc::check16(running->check16, data);
    } else {
        running->crc32 = zv::crc::crc32(running->crc32, data);
    }
}

}  // namespace

/*
 * checksum ?-size 16|32? data
 * checksum ?-size 16|32? -file name
 * checksum ?-size 16|32? -channel chan
 *   Returns the check of data's bytes, of the file name (read in binary) or
 *   of what remains to be read from chan, as an integer: the 16-bit check
 *   (the default, 0 to 65535) or the CRC-32, given as the signed 32-bit
 *   integer with the same bits.  The argument is not changed; a file or
 *   channel is read in blocks, so its size does not matter.
 */
int ChecksumObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    // The source words, when the last two are -file name or -channel chan.
    const bool fromSource = (objc == 3 || objc == 5) && zv::binary::IsByteSourceOption(objv[objc - 2]);
    if (objc != 2 && objc != 4 && !fromSource) {
        Tcl_WrongNumArgs(interp, 1, objv, "?-size 16|32? data");
        return TCL_ERROR;
    }
    int size = 16;
    if (objc == 4 || objc == 5) {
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

    // A value is one block of a running check that starts from nothing.
    RunningCheck running{size};
    if (fromSource) {
        const int code = zv::binary::ReadByteSource(interp, objv[objc - 2], objv[objc - 1], AddToCheck, &running);
        if (code != TCL_OK) {
            return code;
        }
    } else {
        Tcl_Size length = 0;
        const unsigned char *bytes = GetBytes(interp, objv[objc - 1], &length);
        if (bytes == nullptr) {
            return TCL_ERROR;
        }
        AddToCheck(&running, bytes, static_cast<std::size_t>(length));
    }
    Tcl_SetObjResult(interp, Tcl_NewIntObj(size == 16 ? static_cast<int>(running.check16)
                                                      : static_cast<int>(static_cast<std::int32_t>(running.crc32))));
    return TCL_OK;
}
