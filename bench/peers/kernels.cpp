// kernels.cpp -- [zvKernels]: which implementation each byte command runs
// on this processor, as a dict for the bench's tables, each the name of
// its core's selected() kernel:
//   checksum-32, checksum-16   the CRC kernel (for long messages)
//   hash                       the SHA-256 block compression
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

int KernelsObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 1) {
        Tcl_WrongNumArgs(interp, 1, objv, "");
        return TCL_ERROR;
    }
    const char *pairs[] = {
        "checksum-32", zv::crc::selected().name,
        "checksum-16", zv::crc::selected().name,
        "hash", zv::sha256::selected().name,
        "cipher", zv::xtea::selected().name,
        "hexdump", zv::hexdump::selected().name,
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
