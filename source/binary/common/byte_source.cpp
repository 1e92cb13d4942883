/*
 * byte_source.cpp --
 *
 *   Reading a file or a channel in blocks for [hash] and [checksum] (see
 *   byte_source.h).
 */
#include "binary/common/byte_source.h"
#include "internal/zovormel.h"

#include <algorithm>
#include <string>
#include <utility>

namespace zv::binary {

namespace {

constexpr char kFileOption[] = "-file";
constexpr char kChannelOption[] = "-channel";

// Bytes (from a file) or characters (from a channel) asked for per read.
constexpr int kBlockSize = 1 << 18;

#if ZOVORMEL_HEADERS_AT_LEAST(8, 5)
// A channel driver may leave the error of a failed read for the caller to
// report, as a reflected channel ([chan create]) does with its handler's
// error: the return options, then the message, as one list.  Takes that
// error from the channel (or, failing that, from the interpreter) and sets
// it as [read] does, so that nothing stays pending for a later call on the
// channel.  Returns false when there was none.
bool TakeDriverError(Tcl_Interp *interp, Tcl_Channel chan)
{
    if (!TclFeatures().channelErrors) {
        return false;
    }
    Tcl_Obj *fromChannel = nullptr;
    Tcl_Obj *fromInterp = nullptr;
    Tcl_GetChannelError(chan, &fromChannel);
    Tcl_GetChannelErrorInterp(interp, &fromInterp);
    ObjRef channelError = Adopt(fromChannel);
    ObjRef interpError = Adopt(fromInterp);
    Tcl_Obj *error = channelError ? channelError.get() : interpError.get();
    if (error == nullptr) {
        return false;
    }
    Tcl_Size count = 0;
    Tcl_Obj **words = nullptr;
    if (Tcl_ListObjGetElements(nullptr, error, &count, &words) != TCL_OK) {
        // Not the list a driver leaves: the text is all there is to say.
        Tcl_SetObjResult(interp, error);
        return true;
    }
    // Odd: the message follows the options.  The result stays as it is
    // when there is no message, as with [read].
    ObjRef message(count % 2 ? words[count - 1] : nullptr);
    ObjRef errorInfo;
    ObjRef options(Tcl_NewListObj(0, nullptr));
    // The driver's traceback starts errorInfo, and the commands that pass
    // the error on still add their lines to it, as they do after [read]: set
    // among the return options it would be final.  So the options carry an
    // empty -errorinfo (which keeps the options in their order) and, with
    // errorInfo empty after Tcl_SetReturnOptions, Tcl_AddObjErrorInfo
    // starts it from the result.
    for (Tcl_Size i = 0; i + 1 < count; i += 2) {
        Tcl_Obj *value = words[i + 1];
        if (IsKeyword(words[i], "-errorinfo")) {
            errorInfo.reset(value);
            value = Tcl_NewObj();
        }
        Tcl_ListObjAppendElement(nullptr, options.get(), words[i]);
        Tcl_ListObjAppendElement(nullptr, options.get(), value);
    }
    Tcl_SetReturnOptions(interp, options.get());
    if (errorInfo && !StringOf(errorInfo.get()).empty()) {
        ObjRef before(Tcl_GetObjResult(interp));
        Tcl_SetObjResult(interp, errorInfo.get());
        Tcl_AddObjErrorInfo(interp, "", 0);
        Tcl_SetObjResult(interp, before.get());
    }
    if (message) {
        Tcl_SetObjResult(interp, message.get());
    }
    return true;
}
#else
bool TakeDriverError(Tcl_Interp *, Tcl_Channel)
{
    return false;
}
#endif

// What Tcl's own [read] reports when a read fails: the error the driver left,
// else "error reading ...", with the POSIX error in errorCode.
int ReadError(Tcl_Interp *interp, Tcl_Channel chan, const char *name)
{
    if (TakeDriverError(interp, chan)) {
        return TCL_ERROR;
    }
    Tcl_ResetResult(interp);
    Tcl_AppendResult(interp, "error reading \"", name, "\": ", Tcl_PosixError(interp), nullptr);
    return TCL_ERROR;
}

constexpr char kDeletedInterp[] = "attempt to call eval in deleted interpreter";

// Between two blocks, what Tcl checks between two commands, in its order:
// pending asynchronous handlers (through which [interp cancel] and
// thread::cancel arrive), a cancelled script (Tcl 8.6 on), the
// interpreter's command and time limits (Tcl 8.5 on), and whether a handler
// run meanwhile deleted the interpreter.  Each block counts as one command
// towards the limits' granularity, so a long read stops where a loop of
// [read chan 262144] would stop, with Tcl's own message and errorCode.
// Returns TCL_OK to go on.
int BetweenBlocks(Tcl_Interp *interp)
{
    int code = TCL_OK;
    if (Tcl_AsyncReady()) {
        code = Tcl_AsyncInvoke(interp, code);
    }
#if ZOVORMEL_HEADERS_AT_LEAST(8, 6)
    if (code == TCL_OK && TclFeatures().cancel) {
        code = Tcl_Canceled(interp, TCL_LEAVE_ERR_MSG);
    }
#endif
#if ZOVORMEL_HEADERS_AT_LEAST(8, 5)
    if (code == TCL_OK && TclFeatures().limits && Tcl_LimitReady(interp)) {
        code = Tcl_LimitCheck(interp);
    }
#endif
    if (code == TCL_OK && Tcl_InterpDeleted(interp)) {
        SetErrorCode(interp, {"TCL", "IDELETE", kDeletedInterp});
        code = SetErrorMessage(interp, kDeletedInterp);
    }
    return code;
}

// A reference to a channel (see Tcl_RegisterChannel with no interpreter),
// released with the close of the channel when it was the last one.
class ChannelHold {
  public:
    explicit ChannelHold(Tcl_Channel chan) noexcept : chan_(chan) { Tcl_RegisterChannel(nullptr, chan_); }
    ChannelHold(const ChannelHold &) = delete;
    ChannelHold &operator=(const ChannelHold &) = delete;
    ~ChannelHold() { Tcl_UnregisterChannel(nullptr, chan_); }

  private:
    Tcl_Channel chan_;
};

// A file channel the library opened, closed with no interpreter (keeping
// the error already set) unless it is let go to CloseFile.
class OpenedFile {
  public:
    explicit OpenedFile(Tcl_Channel chan) noexcept : chan_(chan) {}
    OpenedFile(const OpenedFile &) = delete;
    OpenedFile &operator=(const OpenedFile &) = delete;
    ~OpenedFile()
    {
        if (chan_ != nullptr) {
            Tcl_Close(nullptr, chan_);
        }
    }
    Tcl_Channel get() const noexcept { return chan_; }
    Tcl_Channel release() noexcept { return std::exchange(chan_, nullptr); }

  private:
    Tcl_Channel chan_;
};

// Closes a file that was read to its end, as [close] would: a failed close
// (the driver's error, else the POSIX error) is the command's error, with
// Tcl's message and errorCode, and a message's trailing newline removed.
// Paths that fail earlier close with no interpreter, keeping their error.
int CloseFile(Tcl_Interp *interp, Tcl_Channel chan)
{
    Tcl_ResetResult(interp);
    if (Tcl_Close(interp, chan) == TCL_OK) {
        return TCL_OK;
    }
    Tcl_Obj *result = Tcl_GetObjResult(interp);
    std::string_view message = StringOf(result);
    if (!message.empty() && message.back() == '\n') {
        ObjRef trimmed(Tcl_NewStringObj(message.data(), static_cast<Tcl_Size>(message.size() - 1)));
        Tcl_SetObjResult(interp, trimmed.get());
    }
    return TCL_ERROR;
}

int ReadFile(Tcl_Interp *interp, Tcl_Obj *nameObj, BlockConsumer consume, void *context)
{
    if (Tcl_IsSafe(interp)) {
        SetErrorCode(interp, {"ZOVORMEL", "SAFE", "FILE"});
        return SetErrorMessage(interp, "-file is not allowed in a safe interpreter");
    }
    const char *name = Tcl_GetString(nameObj);
    OpenedFile file(Tcl_OpenFileChannel(interp, name, "r", 0));
    Tcl_Channel chan = file.get();
    if (chan == nullptr) {
        return TCL_ERROR;  // Tcl's "couldn't open ..." message
    }
    // Binary, and a channel buffer as large as one block, so that each read
    // moves a block at once.
    const std::string bufferSize = std::to_string(kBlockSize);
    if (Tcl_SetChannelOption(interp, chan, "-translation", "binary") != TCL_OK ||
        Tcl_SetChannelOption(interp, chan, "-buffersize", bufferSize.c_str()) != TCL_OK) {
        return TCL_ERROR;
    }
    // The block is taken with Tcl_AttemptAlloc: when it cannot be had, the
    // command fails with the library's out-of-memory error instead of
    // ending the process.
    Scratch<char> buffer;
    if (!buffer.allocate(kBlockSize)) {
        return OutOfMemory(interp);
    }
    for (;;) {
        const Tcl_Size count = Tcl_Read(chan, buffer.data(), kBlockSize);
        if (count < 0) {
            return ReadError(interp, chan, name);
        }
        if (count > 0) {
            consume(context, reinterpret_cast<const std::uint8_t *>(buffer.data()), static_cast<std::size_t>(count));
        }
        // Binary: a short block is the end of the file, and no character
        // is left behind at the end.
        if (count < kBlockSize || Tcl_Eof(chan)) {
            break;
        }
        if (const int code = BetweenBlocks(interp); code != TCL_OK) {
            return code;
        }
    }
    return CloseFile(interp, file.release());
}

// A read that the channel's buffer alone satisfies clears [eof], which
// [read] leaves true at the end.  Where the channel can tell its position (a
// file), one more read meets the end again and sets it; should the channel
// have grown meanwhile, a seek gives back the character that read took.
// Channels without a position (a terminal, a reflected channel, whose end
// need not be final) are not read past their end: [eof] stays false there
// until the next read.  (Tcl before 8.4 has no 64-bit [tell].)
int MeetEndAgain(Tcl_Interp *interp, Tcl_Channel chan, const char *name)
{
#if ZOVORMEL_HEADERS_AT_LEAST(8, 4)
    if (!TclFeatures().widePositions) {
        return TCL_OK;
    }
    const Tcl_WideInt where = Tcl_Tell(chan);
    if (where < 0) {
        return TCL_OK;
    }
    ObjRef probe(Tcl_NewObj());
    const Tcl_Size count = Tcl_ReadChars(chan, probe.get(), 1, 0);
    if (count < 0) {
        return ReadError(interp, chan, name);
    }
    if (count > 0 && Tcl_Seek(chan, where, SEEK_SET) < 0) {
        Tcl_ResetResult(interp);
        Tcl_AppendResult(interp, "error during seek on \"", name, "\": ", Tcl_PosixError(interp), nullptr);
        return TCL_ERROR;
    }
#else
    (void)interp;
    (void)chan;
    (void)name;
#endif
    return TCL_OK;
}

// Tcl 9 refuses a block holding a character above U+00FF with its own
// message (as its [binary] and [zlib] give it), whose offset counts from the
// start of the block.  This sets the same message with the offset counted
// from the start of all the data read, as [hash [read $chan]] gives it;
// before is the number of bytes read ahead of the block.
#if TCL_MAJOR_VERSION >= 9
void CountFromDataStart(Tcl_Interp *interp, Tcl_Obj *block, Tcl_Size before)
{
    if (before == 0) {
        return;
    }
    Tcl_Size length = 0;
    const char *at = Tcl_GetStringFromObj(block, &length);
    const char *const end = at + length;
    for (Tcl_Size index = 0; at < end; ++index) {
        int ch = 0;
        at += Tcl_UtfToUniChar(at, &ch);
        if (ch > 0xFF) {
            Tcl_SetObjResult(interp, Tcl_ObjPrintf("expected code point values below 0xff but value at byte offset "
                                                   "%" TCL_Z_MODIFIER "u was 0x%x",
                                                   static_cast<std::size_t>(before + index), ch));
            return;
        }
    }
}
#else
void CountFromDataStart(Tcl_Interp *, Tcl_Obj *, Tcl_Size) {}
#endif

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
    // The channel stays open until the last block is read, even when a
    // script run meanwhile (a reflected channel's handler, a limit's
    // handler) closes it: that close takes effect when this read is done.
    ChannelHold hold(chan);
    // Block by block, each taken as bytes as a data argument is; a short
    // block is the end, or in non-blocking mode all there is for now (each
    // block asks the channel anew, as a loop of [read chan 262144] does).
    Tcl_Size taken = 0;
    auto readBlock = [&](Tcl_Size wanted, Tcl_Size *count) {
        ObjRef block(Tcl_NewObj());
        *count = Tcl_ReadChars(chan, block.get(), wanted, 0);
        if (*count < 0) {
            return ReadError(interp, chan, name);
        }
        if (*count > 0) {
            Tcl_Size length = 0;
            const unsigned char *bytes = GetBytes(interp, block.get(), &length);
            if (bytes == nullptr) {
                CountFromDataStart(interp, block.get(), taken);
                return TCL_ERROR;
            }
            consume(context, bytes, static_cast<std::size_t>(length));
            taken += length;
        }
        return TCL_OK;
    };
    for (;;) {
        Tcl_Size count = 0;
        if (readBlock(kBlockSize, &count) != TCL_OK) {
            return TCL_ERROR;
        }
        if (count < kBlockSize) {
            break;
        }
        if (const int code = BetweenBlocks(interp); code != TCL_OK) {
            return code;
        }
        if (Tcl_Eof(chan)) {
            // The decoder met the end past the block and may have left
            // characters in the buffer: take them, asking for no more than
            // bytes are buffered, so that an end that is not final is not
            // read past.
            const Tcl_Size left = Tcl_InputBuffered(chan);
            if (left > 0 && readBlock(std::min<Tcl_Size>(left, kBlockSize), &count) != TCL_OK) {
                return TCL_ERROR;
            }
            if (left > 0 && !Tcl_Eof(chan) && Tcl_InputBuffered(chan) == 0) {
                return MeetEndAgain(interp, chan, name);
            }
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
