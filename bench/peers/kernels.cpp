// kernels.cpp -- [zvKernels]: which implementation each byte command runs
// on this processor, as a dict for the bench's tables:
//   checksum-32, checksum-16   long messages (the long-message functions of crc_core.h's selected())
//   hash                       the SHA-256 block function
//   cipher                     the XTEA frame kernel (frames above two blocks)
//   hexdump                    the whole-line formatter
// and [zvClockMHz]: the core's clock as measured, for figures in cycles.
#include <tcl.h>

#include "binary/checksum/crc_core.h"
#include "binary/hexdump/hexdump_core.h"
#include "binary/hash/sha256_core.h"
#include "binary/cipher/xtea_core.h"

#include <chrono>

namespace {

const char *CrcName(zv::crc::Crc32Function f)
{
    if (f == zv::crc::crc32Vector512) return "carry-less multiply, 512-bit";
    if (f == zv::crc::crc32Vector256) return "carry-less multiply, 256-bit";
    if (f == zv::crc::crc32CarrylessMultiply) return "carry-less multiply, 128-bit";
    return "portable tables";
}

const char *Check16Name(zv::crc::Check16Function f)
{
    if (f == zv::crc::check16Vector512) return "carry-less multiply, 512-bit";
    if (f == zv::crc::check16Vector256) return "carry-less multiply, 256-bit";
    if (f == zv::crc::check16CarrylessMultiply) return "carry-less multiply, 128-bit";
    return "portable tables";
}

int KernelsObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 1) {
        Tcl_WrongNumArgs(interp, 1, objv, "");
        return TCL_ERROR;
    }
    const char *pairs[] = {
        "checksum-32", CrcName(zv::crc::selected().long32),
        "checksum-16", Check16Name(zv::crc::selected().long16),
        "hash", zv::sha256::selected() == zv::sha256::compressShaExtensions ? "SHA extensions" : "portable",
        "cipher", zv::xtea::selectedKernel().name,
        "hexdump", zv::hexdump::selectedLineKernel().name,
    };
    Tcl_Obj *dict = Tcl_NewObj();
    for (const char *word : pairs) {
        Tcl_ListObjAppendElement(nullptr, dict, Tcl_NewStringObj(word, -1));
    }
    Tcl_SetObjResult(interp, dict);
    return TCL_OK;
}

// The clock of the core this runs on, in MHz, from a chain of dependent
// additions (one cycle each) timed by the steady clock: best of a few runs.
int ClockObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 1) {
        Tcl_WrongNumArgs(interp, 1, objv, "");
        return TCL_ERROR;
    }
#if defined(__x86_64__)
    constexpr long kRounds = 20000000;  // eight additions each
    double best = 0;
    for (int run = 0; run < 5; ++run) {
        auto start = std::chrono::steady_clock::now();
        long value = 0, count = kRounds;
        asm volatile(
            "1:\n\t"
            "add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\t"
            "add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\t"
            "dec %1\n\tjnz 1b"
            : "+r"(value), "+r"(count));
        std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        double mhz = 8.0 * kRounds / took.count();
        best = mhz > best ? mhz : best;
    }
    Tcl_SetObjResult(interp, Tcl_NewDoubleObj(best));
#else
    Tcl_SetObjResult(interp, Tcl_NewDoubleObj(0));
#endif
    return TCL_OK;
}

}  // namespace

void ZvBenchKernelsInit(Tcl_Interp *interp)
{
    Tcl_CreateObjCommand(interp, "zvKernels", KernelsObjCmd, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "zvClockMHz", ClockObjCmd, nullptr, nullptr);
}
