/*
 * byte_source.cpp --
 *
 *   Reading a file or a channel in blocks for [hash] and [checksum] (see
 *   byte_source.h).
 */
#include "binary/byte_source.h"
#include "internal/zovormel.h"

#include <memory>

namespace zv::binary {

namespace {

constexpr char kFileOption[] = "-file";
constexpr char kChannelOption[] = "-channel";

// Bytes (from a file) or characters (from a channel) asked for per read.
constexpr int kBlockSize = 1 << 18;

// The message of Tcl's own [read] when a read fails, with the POSIX error
// in errorCode.
int ReadError(Tcl_Interp *interp, const char *name)
{
    Tcl_ResetResult(interp);
    Tcl_AppendResult(interp, "error reading \"", name, "\": ", Tcl_PosixError(interp), nullptr);
    return TCL_ERROR;
}

struct BufferFree {
    void operator()(char *p) const noexcept { Tcl_Free(p); }
};

int ReadFile(Tcl_Interp *interp, Tcl_Obj *nameObj, BlockConsumer consume, void *context)
{
    if (Tcl_IsSafe(interp)) {
        SetErrorCode(interp, {"ZOVORMEL", "SAFE", "FILE"});
        return SetErrorMessage(interp, "-file is not allowed in a safe interpreter");
    }
    const char *name = Tcl_GetString(nameObj);
    Tcl_Channel chan = Tcl_OpenFileChannel(interp, name, "r", 0);
    if (chan == nullptr) {
        return TCL_ERROR;  // Tcl's "couldn't open ..." message
    }
    // Binary, and a channel buffer as large as one block, so that each read
    // moves a block at once.
    if (Tcl_SetChannelOption(interp, chan, "-translation", "binary") != TCL_OK ||
        Tcl_SetChannelOption(interp, chan, "-buffersize", "262144") != TCL_OK) {
        Tcl_Close(nullptr, chan);
        return TCL_ERROR;
    }
    std::unique_ptr<char, BufferFree> buffer(static_cast<char *>(Tcl_Alloc(kBlockSize)));
    for (;;) {
        const Tcl_Size count = Tcl_Read(chan, buffer.get(), kBlockSize);
        if (count < 0) {
            const int result = ReadError(interp, name);
            Tcl_Close(nullptr, chan);
            return result;
        }
        if (count > 0) {
            consume(context, reinterpret_cast<const std::uint8_t *>(buffer.get()), static_cast<std::size_t>(count));
        }
        if (count < kBlockSize || Tcl_Eof(chan)) {
            break;
        }
    }
    Tcl_Close(nullptr, chan);
    return TCL_OK;
}

int ReadChannel(Tcl_Interp *interp, Tcl_Obj *nameObj, BlockConsumer consume, void *context)
{
    const char *name = Tcl_GetString(nameObj);
    int mode = 0;
    Tcl_Channel chan = Tcl_GetChannel(interp, name, &mode);
    if (chan == nullptr) {
        return TCL_ERROR;  // Tcl's "can not find channel named ..." message
    }
    if ((mode & TCL_READABLE) == 0) {
        // [read]'s message, and like [read] no errorCode beyond NONE.
        Tcl_ResetResult(interp);
        Tcl_AppendResult(interp, "channel \"", name, "\" wasn't opened for reading", nullptr);
        return TCL_ERROR;
    }
    // Read as [read] reads, block by block, each block taken as bytes the
    // way a data argument is.
    for (;;) {
        ObjRef block(Tcl_NewObj());
        const Tcl_Size count = Tcl_ReadChars(chan, block.get(), kBlockSize, 0);
        if (count < 0) {
            return ReadError(interp, name);
        }
        if (count > 0) {
            Tcl_Size length = 0;
            const unsigned char *bytes = GetBytes(interp, block.get(), &length);
            if (bytes == nullptr) {
                return TCL_ERROR;
            }
            consume(context, bytes, static_cast<std::size_t>(length));
        }
        if (count == 0 || Tcl_Eof(chan) || Tcl_InputBlocked(chan)) {
            break;
        }
    }
    return TCL_OK;
}

}  // namespace

bool IsByteSourceOption(Tcl_Obj *word)
{
    return IsKeyword(word, kFileOption) || IsKeyword(word, kChannelOption);
}

int ReadByteSource(Tcl_Interp *interp, Tcl_Obj *option, Tcl_Obj *name, BlockConsumer consume, void *context)
{
    if (IsKeyword(option, kFileOption)) {
        return ReadFile(interp, name, consume, context);
    }
    return ReadChannel(interp, name, consume, context);
}

}  // namespace zv::binary
