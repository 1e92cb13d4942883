/*
 * hash.cpp --
 *
 *   The [hash] command: the SHA-256 digest of a byte array.
 */
#include "internal/zovormel.h"

#include "binary/sha256.h"

/*
 * hash data
 *   Returns the SHA-256 digest of the bytes of data as a byte array of 32
 *   bytes.  A string contributes the low 8 bits of each character.  The
 *   argument is not changed.
 */
int HashObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 2) {
        Tcl_WrongNumArgs(interp, 1, objv, "data");
        return TCL_ERROR;
    }
    int length;
    const unsigned char *data = Tcl_GetByteArrayFromObj(objv[1], &length);
    unsigned char digest[kSha256DigestSize];
    Sha256Digest(data, length, digest);
    Tcl_SetObjResult(interp, Tcl_NewByteArrayObj(digest, kSha256DigestSize));
    return TCL_OK;
}
