// cryptopp_xtea.cpp -- the bench's XTEA peer: Crypto++'s XTEA (32 cycles)
// in electronic codebook mode, as a Tcl command, so that [encrypt] and
// [decrypt] can be timed against it in the same tclsh.
//
//   cryptoppXtea encrypt|decrypt key data
// key: 16 bytes; data: a multiple of 8 bytes.  Returns the processed bytes.
// The module also has the commands of before.cpp.
#include <tcl.h>

#ifndef TCL_SIZE_MAX
typedef int Tcl_Size; // Tcl 8 headers before 8.6.14
#endif

#include <cryptopp/modes.h>
#include <cryptopp/tea.h>

#include <cstring>

namespace {

int CryptoppXteaObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 4) {
        Tcl_WrongNumArgs(interp, 1, objv, "encrypt|decrypt key data");
        return TCL_ERROR;
    }
    const char *direction = Tcl_GetString(objv[1]);
    const bool encrypt = std::strcmp(direction, "encrypt") == 0;
    if (!encrypt && std::strcmp(direction, "decrypt") != 0) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj("direction must be encrypt or decrypt", -1));
        return TCL_ERROR;
    }
    Tcl_Size keyLength, length;
    const unsigned char *key = Tcl_GetByteArrayFromObj(objv[2], &keyLength);
    const unsigned char *data = Tcl_GetByteArrayFromObj(objv[3], &length);
    if (keyLength != 16 || length % 8 != 0) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj("key must be 16 bytes, data a multiple of 8", -1));
        return TCL_ERROR;
    }
    Tcl_Obj *result = Tcl_NewObj();
    unsigned char *out = Tcl_SetByteArrayLength(result, length);
    if (encrypt) {
        CryptoPP::ECB_Mode<CryptoPP::XTEA>::Encryption cipher(key, 16);
        cipher.ProcessData(out, data, static_cast<std::size_t>(length));
    } else {
        CryptoPP::ECB_Mode<CryptoPP::XTEA>::Decryption cipher(key, 16);
        cipher.ProcessData(out, data, static_cast<std::size_t>(length));
    }
    Tcl_SetObjResult(interp, result);
    return TCL_OK;
}

}  // namespace

void ZvBenchBeforeInit(Tcl_Interp *interp);
void ZvBenchKernelsInit(Tcl_Interp *interp);
void ZvBenchBoundsInit(Tcl_Interp *interp);
void ZvBenchFloorsInit(Tcl_Interp *interp);

extern "C" __attribute__((visibility("default"))) int Zvbenchpeers_Init(Tcl_Interp *interp)
{
    // Tcl 9 reads "8.5" as 8.5 up to but not including 9: a Tcl 9 build
    // asks for its own major version.
#if TCL_MAJOR_VERSION >= 9
    if (Tcl_InitStubs(interp, "9.0", 0) == nullptr) {
#else
    if (Tcl_InitStubs(interp, "8.5", 0) == nullptr) {
#endif
        return TCL_ERROR;
    }
    Tcl_CreateObjCommand(interp, "cryptoppXtea", CryptoppXteaObjCmd, nullptr, nullptr);
    ZvBenchBeforeInit(interp);
    ZvBenchKernelsInit(interp);
    ZvBenchBoundsInit(interp);
    ZvBenchFloorsInit(interp);
    return TCL_OK;
}
