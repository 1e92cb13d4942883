// cpu_core.h -- the x86 instruction sets that the binary cores choose their
// code by, found once per process from CPUID and from the registers the
// operating system saves (XGETBV).  On other processors every flag is false.
//
// Every core with code for particular instructions (crc, sha256, xtea,
// hexdump) has the same shape: a record Kernel per implementation, with its
// name, whether this processor runs it, and its functions; kernels(), every
// record built, fastest first, the portable one last; and selected(), the
// first of them this processor runs, chosen once for the process by
// FirstRunnable below.  The bench and the tests read names from the records.
#ifndef ZOVORMEL_BINARY_CPU_CORE_H
#define ZOVORMEL_BINARY_CPU_CORE_H

#include <span>

namespace zv::cpu {

struct X86Features {
    bool ssse3 = false;
    bool sse41 = false;
    bool pclmul = false;
    // The SHA-256 instructions (sha256rnds2, sha256msg1, sha256msg2).
    bool sha = false;
    // 256-bit registers saved by the system, and the AVX2 integer instructions.
    bool avx2 = false;
    // 512-bit registers saved by the system, with AVX-512 F, BW and VL.
    bool avx512 = false;
    // Carry-less multiply on 256- and 512-bit registers (with avx2 or avx512).
    bool vpclmulqdq = false;
};

// The features of this processor, read on the first call (thread-safe).
const X86Features &x86() noexcept;

// The runs() of a portable kernel.
inline bool Everywhere() noexcept
{
    return true;
}

// The first kernel of all (fastest first) whose runs() is true; the last
// one, the portable kernel, runs everywhere.
template <class Kernel>
const Kernel &FirstRunnable(std::span<const Kernel *const> all) noexcept
{
    for (const Kernel *kernel : all) {
        if (kernel->runs()) {
            return *kernel;
        }
    }
    return *all.back();
}

}  // namespace zv::cpu

#endif
