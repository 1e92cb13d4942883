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
    f.pclmul = (ecx & bit_PCLMUL) != 0;
    const bool osxsave = (ecx & bit_OSXSAVE) != 0;
    const bool avx = (ecx & bit_AVX) != 0;
    if (!osxsave || !avx || __get_cpuid_max(0, nullptr) < 7) {
        return f;
    }
    const std::uint64_t saved = SavedState();
    const bool ymm = (saved & 0x6) == 0x6;            // SSE and AVX state
    const bool zmm = ymm && (saved & 0xE0) == 0xE0;  // opmask, upper ZMM, ZMM16-31
    // Leaf 7: EBX bit 5 AVX2, 16 AVX512F, 30 AVX512BW, 31 AVX512VL; ECX bit
    // 10 VPCLMULQDQ.
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    f.avx2 = ymm && (ebx & (1u << 5)) != 0;
    f.avx512 = zmm && (ebx & (1u << 16)) != 0 && (ebx & (1u << 30)) != 0 && (ebx & (1u << 31)) != 0;
    f.vpclmulqdq = f.avx2 && f.pclmul && (ecx & (1u << 10)) != 0;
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
