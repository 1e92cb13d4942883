/*
 * cipher.cpp --
 *
 *   The [encrypt] and [decrypt] commands: XTEA inside the library's
 *   ciphertext frame (see binary/xtea.h for the format).
 */
#include "internal/zovormel.h"

#include "binary/xtea.h"

#include <cstring>

namespace {

constexpr const char *kKeyLengthMessage = "Key length must be between 1 and 16 bytes";
constexpr const char *kDataLengthMessage = "Data length must be a non-zero integer multiple of 8";
constexpr const char *kTooLongMessage = "Data too long to encrypt";
constexpr const char *kUndecryptableMessage = "Data could not be decrypted";
constexpr const char *kNoMemoryMessage = "not enough memory";

/* The key words of objv[1], or the key-length error. */
int GetKeyWords(Tcl_Interp *interp, Tcl_Obj *keyObj, std::uint32_t *keyWords)
{
    int keyLength;
    const unsigned char *key = Tcl_GetByteArrayFromObj(keyObj, &keyLength);
    if (!zv::xtea::KeyWords(key, keyLength, keyWords)) {
        return SetErrorMessage(interp, kKeyLengthMessage);
    }
    return TCL_OK;
}

}  // namespace

/*
 * encrypt key data
 *   Returns the ciphertext of the bytes of data under key (1 to 16 bytes)
 *   as a byte array whose length is the smallest multiple of 8 that holds
 *   the data and a 4-byte length word.  The arguments are not changed.
 */
int EncryptObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 3) {
        Tcl_WrongNumArgs(interp, 1, objv, "key data");
        return TCL_ERROR;
    }
    std::uint32_t keyWords[4];
    if (GetKeyWords(interp, objv[1], keyWords) != TCL_OK) {
        return TCL_ERROR;
    }
    int length;
    const unsigned char *data = Tcl_GetByteArrayFromObj(objv[2], &length);
    const int frameSize = zv::xtea::FrameSize(length);
    if (frameSize < 0) {
        return SetErrorMessage(interp, kTooLongMessage);
    }
    Scratch<unsigned char> frame;
    if (!frame.allocate(static_cast<std::size_t>(frameSize))) {
        return SetErrorMessage(interp, kNoMemoryMessage);
    }
    zv::xtea::EncryptFrame(keyWords, data, length, frame.data());
    Tcl_SetObjResult(interp, Tcl_NewByteArrayObj(frame.data(), frameSize));
    return TCL_OK;
}

/*
 * decrypt key data
 *   Returns the bytes that [encrypt] was given, from its ciphertext data
 *   and the same key.  Data of a length that is not a non-zero multiple of
 *   8, and data whose deciphered length word does not fit the data (a wrong
 *   key or damaged data), are errors.  The arguments are not changed.
 */
int DecryptObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 3) {
        Tcl_WrongNumArgs(interp, 1, objv, "key data");
        return TCL_ERROR;
    }
    std::uint32_t keyWords[4];
    if (GetKeyWords(interp, objv[1], keyWords) != TCL_OK) {
        return TCL_ERROR;
    }
    int length;
    const unsigned char *data = Tcl_GetByteArrayFromObj(objv[2], &length);
    if (length <= 0 || length % 8 != 0) {
        return SetErrorMessage(interp, kDataLengthMessage);
    }
    Scratch<unsigned char> buffer;
    if (!buffer.allocate(static_cast<std::size_t>(length))) {
        return SetErrorMessage(interp, kNoMemoryMessage);
    }
    std::memcpy(buffer.data(), data, static_cast<std::size_t>(length));
    const int plainLength = zv::xtea::DecryptFrame(keyWords, buffer.data(), length);
    if (plainLength < 0) {
        return SetErrorMessage(interp, kUndecryptableMessage);
    }
    Tcl_SetObjResult(interp, Tcl_NewByteArrayObj(buffer.data() + 4, plainLength));
    return TCL_OK;
}
