// cpu_core.cpp -- see cpu_core.h.
#include "binary/common/cpu_core.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <cstdint>
#endif

namespace zv::cpu {

namespace {

#if defined(__x86_64__) || defined(__i386__)
// The register state the system saves on a context switch (XCR0); the
// instruction is written out so that no target attribute is needed.
std::uint64_t SavedState() noexcept
{
    std::uint32_t low, high;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (std::uint64_t{high} << 32) | low;
}

X86Features Detect() noexcept
{
    X86Features f;
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        return f;
    }
    f.ssse3 = (ecx & bit_SSSE3) != 0;
    f.sse41 = (ecx & bit_SSE4_1) != 0;
    f.pclmul = (ecx & bit_PCLMUL) != 0;
    const bool osxsave = (ecx & bit_OSXSAVE) != 0;
    const bool avx = (ecx & bit_AVX) != 0;
    if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) {
        return f;
    }
    f.sha = (ebx & bit_SHA) != 0;
    if (!osxsave || !avx) {
        return f;
    }
    const std::uint64_t saved = SavedState();
    const bool ymm = (saved & 0x6) == 0x6;            // SSE and AVX state
    const bool zmm = ymm && (saved & 0xE0) == 0xE0;  // opmask, upper ZMM, ZMM16-31
    f.avx2 = ymm && (ebx & bit_AVX2) != 0;
    f.avx512 = zmm && (ebx & bit_AVX512F) != 0 && (ebx & bit_AVX512BW) != 0 && (ebx & bit_AVX512VL) != 0;
    f.vpclmulqdq = f.avx2 && f.pclmul && (ecx & bit_VPCLMULQDQ) != 0;
    return f;
}
#else
X86Features Detect() noexcept
{
    return {};
}
#endif

}  // namespace

const X86Features &x86() noexcept
{
    static const X86Features features = Detect();
    return features;
}

}  // namespace zv::cpu
