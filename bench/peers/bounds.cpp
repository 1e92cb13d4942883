// bounds.cpp -- [zvBounds]: this core's speed at each instruction that
// bounds one of the byte commands' kernels (bounds.h), measured by a short
// loop of it at the first call, as a dict from the instruction's key to
// the nanoseconds it takes (an instruction's share of the loop's time):
//   clmul-128, clmul-256, clmul-512   carry-less multiply, throughput
//   sha-rounds                        SHA256RNDS2, latency (a dependent chain)
//   shift-256, shift-512              VPSLLD/VPSRLD by constants, throughput
//   half-round-512                    the cipher's half-round of six
//                                     operations on one register, throughput
// Only the instructions this processor has (and its system saves the
// registers of) are measured and present; none where the loops are not
// built (ZV_BENCH_BOUNDS: x86-64 with GCC or Clang).
#include <tcl.h>

#include "bounds.h"
#include "binary/common/cpu_core.h"

#include <chrono>

namespace {

using zv::bench::BoundLoop;

// Nanoseconds an instruction of the loop takes, best of a few runs of
// about a millisecond each (after one run to wake the units up).
double NanosecondsPerInstruction(BoundLoop loop)
{
    constexpr long kRounds = 40000;
    double best = 0;
    loop(kRounds);
    for (int run = 0; run < 7; ++run) {
        auto start = std::chrono::steady_clock::now();
        long issued = loop(kRounds);
        std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
        double each = took.count() / static_cast<double>(issued);
        best = (run == 0 || each < best) ? each : best;
    }
    return best;
}

int BoundsObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 1) {
        Tcl_WrongNumArgs(interp, 1, objv, "");
        return TCL_ERROR;
    }
    Tcl_Obj *dict = Tcl_NewObj();
#if defined(ZV_BENCH_BOUNDS)
    const auto &cpu = zv::cpu::x86();
    const struct {
        const char *key;
        bool present;
        BoundLoop loop;
    } loops[] = {
        {"clmul-128", cpu.pclmul, zv::bench::clmul128Loop},
        {"clmul-256", cpu.vpclmulqdq && cpu.avx2, zv::bench::clmul256Loop},
        {"clmul-512", cpu.vpclmulqdq && cpu.avx512, zv::bench::clmul512Loop},
        {"sha-rounds", cpu.sha && cpu.sse41, zv::bench::shaRoundsChainLoop},
        {"shift-256", cpu.avx2, zv::bench::shift256Loop},
        {"shift-512", cpu.avx512, zv::bench::shift512Loop},
        {"half-round-512", cpu.avx512, zv::bench::halfRound512Loop},
    };
    for (const auto &each : loops) {
        if (!each.present) {
            continue;
        }
        Tcl_ListObjAppendElement(nullptr, dict, Tcl_NewStringObj(each.key, -1));
        Tcl_ListObjAppendElement(nullptr, dict, Tcl_NewDoubleObj(NanosecondsPerInstruction(each.loop)));
    }
#endif
    Tcl_SetObjResult(interp, dict);
    return TCL_OK;
}

}  // namespace

void ZvBenchBoundsInit(Tcl_Interp *interp)
{
    Tcl_CreateObjCommand(interp, "zvBounds", BoundsObjCmd, nullptr, nullptr);
}
