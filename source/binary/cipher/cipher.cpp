/*
 * cipher.cpp --
 *
 *   The [encrypt] and [decrypt] commands: XTEA inside the library's
 *   ciphertext frame (see binary/cipher/xtea_core.h for the format).
 */
#include "internal/zovormel.h"

#include "binary/cipher/xtea_core.h"

#include <cstring>

namespace {

constexpr const char *kKeyLengthMessage = "Key length must be between 1 and 16 bytes";
constexpr const char *kDataLengthMessage = "Data length must be a non-zero integer multiple of 8";
constexpr const char *kTooLongMessage = "Data too long to encrypt";
constexpr const char *kUndecryptableMessage = "Data could not be decrypted";
/* Frames of up to this many bytes are worked on in a buffer of the call's
 * own and then copied into the result. */
constexpr int kShortFrame = 64;

/* What both commands take: the key words and the data bytes. */
struct CipherArgs {
    std::uint32_t keyWords[4];
    const unsigned char *data;
    Tcl_Size length;
};

/* Checks the usage and reads key and data, or leaves the error. */
int ReadCipherArgs(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[], CipherArgs &args)
{
    if (objc != 3) {
        Tcl_WrongNumArgs(interp, 1, objv, "key data");
        return TCL_ERROR;
    }
    Tcl_Size keyLength;
    const unsigned char *key = GetBytes(interp, objv[1], &keyLength);
    if (key == nullptr) {
        return TCL_ERROR;
    }
    if (keyLength > 16 || !zv::xtea::KeyWords(key, static_cast<int>(keyLength), args.keyWords)) {
        SetErrorCode(interp, {"ZOVORMEL", "KEY", "LENGTH"});
        return SetErrorMessage(interp, kKeyLengthMessage);
    }
    args.data = GetBytes(interp, objv[2], &args.length);
    return args.data != nullptr ? TCL_OK : TCL_ERROR;
}

/* Data that is no ciphertext under the key. */
int Undecryptable(Tcl_Interp *interp)
{
    SetErrorCode(interp, {"ZOVORMEL", "CIPHER", "UNDECRYPTABLE"});
    return SetErrorMessage(interp, kUndecryptableMessage);
}

/* A new, unshared byte array of size bytes (their values undefined, their
 * address in *bytes), or
 * nullptr when that much memory cannot be had.  Tcl_SetByteArrayLength ends
 * the process when its memory cannot be had, and Tcl has no form of it that
 * fails instead: the room (with some to spare for the array's header) is
 * first asked for with Tcl_AttemptAlloc and given back, and only then taken
 * by the byte array.  Results of up to 2 GiB are built this way. */
Tcl_Obj *AttemptByteArray(Tcl_Size size, unsigned char **bytes)
{
    constexpr std::size_t kHeaderRoom = 64;
    {
        Scratch<unsigned char> probe;
        if (!probe.allocate(static_cast<std::size_t>(size) + kHeaderRoom)) {
            return nullptr;
        }
    }
    Tcl_Obj *result = Tcl_NewObj();
    *bytes = Tcl_SetByteArrayLength(result, size);
    return result;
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
    CipherArgs args;
    if (ReadCipherArgs(interp, objc, objv, args) != TCL_OK) {
        return TCL_ERROR;
    }
    const unsigned char *data = args.data;
    const Tcl_Size length = args.length;
    const int frameSize = zv::xtea::FrameSize(static_cast<std::int64_t>(length));
    if (frameSize < 0) {
        SetErrorCode(interp, {"ZOVORMEL", "CIPHER", "TOOLONG"});
        return SetErrorMessage(interp, kTooLongMessage);
    }
    // A short frame is built here and copied into a new byte array in one
    // step (cheaper than sizing the bytes of an empty object); a longer one
    // is built in the result's own bytes.  The data argument may be the same
    // object as the key; its bytes are read before the result exists, and
    // the result is a new object.
    unsigned char local[kShortFrame];
    unsigned char *frame = local;
    Tcl_Obj *result = nullptr;
    if (frameSize > kShortFrame) {
        result = AttemptByteArray(frameSize, &frame);
        if (result == nullptr) {
            return OutOfMemory(interp);
        }
    }
    zv::xtea::EncryptFrame(args.keyWords, data, static_cast<int>(length), frame);
    Tcl_SetObjResult(interp, result != nullptr ? result : Tcl_NewByteArrayObj(local, frameSize));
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
    CipherArgs args;
    if (ReadCipherArgs(interp, objc, objv, args) != TCL_OK) {
        return TCL_ERROR;
    }
    const unsigned char *data = args.data;
    if (args.length <= 0 || args.length % 8 != 0) {
        SetErrorCode(interp, {"ZOVORMEL", "CIPHER", "LENGTH"});
        return SetErrorMessage(interp, kDataLengthMessage);
    }
    // Longer than the largest frame [encrypt] writes: no ciphertext of it.
    if (args.length > zv::xtea::FrameSize(zv::xtea::kMaxDataLength)) {
        return Undecryptable(interp);
    }
    // A short plaintext is deciphered here and copied into a new byte
    // array; a longer one straight into the result's bytes: room for
    // everything after the length word, cut to the recorded length.
    const int length = static_cast<int>(args.length);
    unsigned char local[kShortFrame];
    unsigned char *plain = local;
    ObjRef result;
    if (length > kShortFrame) {
        result.reset(AttemptByteArray(length - 4, &plain));
        if (!result) {
            return OutOfMemory(interp);
        }
    }
    const int plainLength = zv::xtea::DecryptFrameTo(args.keyWords, data, length, plain);
    if (plainLength < 0) {
        return Undecryptable(interp);
    }
    if (result) {
        Tcl_SetByteArrayLength(result.get(), plainLength);
        Tcl_SetObjResult(interp, result.get());
    } else {
        Tcl_SetObjResult(interp, Tcl_NewByteArrayObj(local, plainLength));
    }
    return TCL_OK;
}
