/*
 * byte_source.h --
 *
 *   The "-file name" and "-channel chan" forms of [hash] and [checksum]:
 *   the bytes of a file or of a channel, read in blocks and handed to a
 *   consumer one block at a time, so that memory stays the same whatever
 *   the size.
 */
#ifndef ZOVORMEL_BINARY_BYTE_SOURCE_H
#define ZOVORMEL_BINARY_BYTE_SOURCE_H

#include "internal/zovormel.h"

#include <cstddef>
#include <cstdint>

namespace zv::binary {

/* Is word exactly "-file" or "-channel"? */
bool IsByteSourceOption(Tcl_Obj *word);

/* Receives each block in order. */
using BlockConsumer = void (*)(void *context, const std::uint8_t *bytes, std::size_t count);

/* Hands every byte of the source to consume, in blocks:
 *   -file name:     the file opened for reading in binary (no end-of-line
 *                   translation, no encoding), all of it.  Refused in a safe
 *                   interpreter, which may not open files.
 *   -channel chan:  the channel's data from its current position to its
 *                   end, as [read chan] would give it under the channel's
 *                   configuration (a character above 0xFF contributes its low
 *                   8 bits, as for a data argument).  A channel in
 *                   non-blocking mode gives what is available, block by
 *                   block, as a loop of [read chan 262144] that ends at
 *                   the first short block.
 * Between blocks the interpreter's pending asynchronous handlers, script
 * cancellation and limits are checked as between two commands.
 * option must satisfy IsByteSourceOption.  Returns TCL_OK, or the code and
 * result of the failure: TCL_ERROR with the message when the file cannot be
 * opened, the channel does not exist or is not readable, or a read fails
 * (reported as [read] reports it, a reflected channel's own error
 * included), or the interpreter's limit or cancellation stops the read. */
int ReadByteSource(Tcl_Interp *interp, Tcl_Obj *option, Tcl_Obj *name, BlockConsumer consume, void *context);

}  // namespace zv::binary

#endif /* ZOVORMEL_BINARY_BYTE_SOURCE_H */
