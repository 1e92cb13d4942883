/*
 * hash.cpp --
 *
 *   The [hash] command: the SHA-256 digest of a byte array.
 */
#include "internal/zovormel.h"

#include "binary/common/byte_source.h"
#include "binary/hash/sha256_core.h"

namespace {

void AddToDigest(void *context, const std::uint8_t *bytes, std::size_t count)
{
    static_cast<zv::sha256::Stream *>(context)->update(bytes, count);
}

}  // namespace

/*
 * hash data
 * hash -file name
 * hash -channel chan
 *   Returns the SHA-256 digest of the bytes of data, of the file name (read
 *   in binary) or of what remains to be read from chan, as a byte array of
 *   32 bytes.  A string contributes the low 8 bits of each character in
 *   Tcl 8; in Tcl 9 a character above U+00FF is an error, as in [binary].  The
 *   argument is not changed; a file or channel is read in blocks, so its
 *   size does not matter.
 */
int HashObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc == 3 && zv::binary::IsByteSourceOption(objv[1])) {
        zv::sha256::Stream stream;
        const int code = zv::binary::ReadByteSource(interp, objv[1], objv[2], AddToDigest, &stream);
        if (code != TCL_OK) {
            return code;
        }
        unsigned char digest[zv::sha256::kDigestSize];
        stream.finish(digest);
        Tcl_SetObjResult(interp, Tcl_NewByteArrayObj(digest, zv::sha256::kDigestSize));
        return TCL_OK;
    }
    if (objc != 2) {
        Tcl_WrongNumArgs(interp, 1, objv, "data");
        return TCL_ERROR;
    }
    Tcl_Size length;
    const unsigned char *data = GetBytes(interp, objv[1], &length);
    if (data == nullptr) {
        return TCL_ERROR;
    }
    unsigned char digest[zv::sha256::kDigestSize];
    zv::sha256::digest(data, static_cast<std::size_t>(length), digest);
    Tcl_SetObjResult(interp, Tcl_NewByteArrayObj(digest, zv::sha256::kDigestSize));
    return TCL_OK;
}
