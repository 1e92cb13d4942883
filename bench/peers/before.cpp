// before.cpp -- the bench's "before" commands: [checksum], [encrypt] and
// [decrypt] as they ran before the wide carry-less multiply and the vector
// XTEA kernels (the 128-bit carry-less multiply where the processor has it,
// the portable cipher kernel with the frame assembled first), with the same
// Tcl glue, so that short calls can be compared with today's in one run.
//
//   checksumBefore ?-size 32? data
//   encryptBefore key data
//   decryptBefore key data
#include <tcl.h>

#ifndef TCL_SIZE_MAX
typedef int Tcl_Size; // Tcl 8 headers before 8.6.14
#endif

#include "binary/checksum/crc_core.h"
#include "binary/cipher/xtea_core.h"
#include "../../tests/support/xtea_reference.h"

#include <cstring>

namespace {

int ChecksumBeforeObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 2 && objc != 4) {
        Tcl_WrongNumArgs(interp, 1, objv, "?-size 32? data");
        return TCL_ERROR;
    }
    int size = 16;
    if (objc == 4) {
        Tcl_Size optionLength = 0;
        const char *option = Tcl_GetStringFromObj(objv[1], &optionLength);
        if (optionLength != 5 || std::memcmp(option, "-size", 5) != 0) {
            Tcl_SetObjResult(interp, Tcl_NewStringObj("Unknown option: Must be -size.", -1));
            return TCL_ERROR;
        }
        if (Tcl_GetIntFromObj(interp, objv[2], &size) != TCL_OK) {
            return TCL_ERROR;
        }
    }
    Tcl_Size length = 0;
    const unsigned char *bytes = Tcl_GetByteArrayFromObj(objv[objc - 1], &length);
    std::span<const std::uint8_t> data(bytes, static_cast<std::size_t>(length));
    static const bool clmul = zv::crc::haveCarrylessMultiply();
    int check = size == 16 ? static_cast<int>(clmul ? zv::crc::check16CarrylessMultiply(0, data)
                                                    : zv::crc::check16Portable(0, data))
                           : static_cast<int>(static_cast<std::int32_t>(
                                 clmul ? zv::crc::crc32CarrylessMultiply(0, data) : zv::crc::crc32Portable(0, data)));
    Tcl_SetObjResult(interp, Tcl_NewIntObj(check));
    return TCL_OK;
}

int CipherBeforeObjCmd(ClientData encrypt, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 3) {
        Tcl_WrongNumArgs(interp, 1, objv, "key data");
        return TCL_ERROR;
    }
    Tcl_Size keyLength, length;
    const unsigned char *key = Tcl_GetByteArrayFromObj(objv[1], &keyLength);
    std::uint32_t words[4];
    if (!zv::xtea::KeyWords(key, keyLength, words)) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj("Key length must be between 1 and 16 bytes", -1));
        return TCL_ERROR;
    }
    const unsigned char *data = Tcl_GetByteArrayFromObj(objv[2], &length);
    Tcl_Obj *result = Tcl_NewObj();
    if (encrypt != nullptr) {
        unsigned char *frame = Tcl_SetByteArrayLength(result, zv::xtea::FrameSize(length));
        // Below 512 bytes the frame is assembled and enciphered in place,
        // as before; longer data is not what this command is for.
        zv::xtea::EncryptFrame(words, data, length, frame, zv::xtea::kPortableKernel);
    } else {
        if (length <= 0 || length % 8 != 0) {
            Tcl_DecrRefCount(result);
            Tcl_SetObjResult(interp, Tcl_NewStringObj("Data length must be a non-zero integer multiple of 8", -1));
            return TCL_ERROR;
        }
        unsigned char *buffer = Tcl_SetByteArrayLength(result, length);
        std::memcpy(buffer, data, static_cast<std::size_t>(length));
        const int plain = zv::xtea::DecryptFrame(words, buffer, length, zv::xtea::kPortableKernel);
        if (plain < 0) {
            Tcl_DecrRefCount(result);
            Tcl_SetObjResult(interp, Tcl_NewStringObj("Data could not be decrypted", -1));
            return TCL_ERROR;
        }
        std::memmove(buffer, buffer + 4, static_cast<std::size_t>(plain));
        Tcl_SetByteArrayLength(result, plain);
    }
    Tcl_SetObjResult(interp, result);
    return TCL_OK;
}

}  // namespace

void ZvBenchBeforeInit(Tcl_Interp *interp)
{
    static int encryptTag;
    Tcl_CreateObjCommand(interp, "checksumBefore", ChecksumBeforeObjCmd, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "encryptBefore", CipherBeforeObjCmd, &encryptTag, nullptr);
    Tcl_CreateObjCommand(interp, "decryptBefore", CipherBeforeObjCmd, nullptr, nullptr);
}
