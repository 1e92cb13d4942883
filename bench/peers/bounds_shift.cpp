// bounds_shift.cpp -- the cipher kernels' vector shifts (bounds.h): VPSLLD
// by 4 and VPSRLD by 5, alternately, on 256- and 512-bit registers, built
// with -mavx2 -mavx512f; and the whole half-round the shifts are part of,
// on 512-bit registers.
#include "bounds.h"

#if defined(__x86_64__)
#include "bounds_loop.h"

#include <immintrin.h>

// Each register shifted left then right: 24 shifts a round.
#define ZV_STEP(n) "vpslld $4, %" n ", %" n "\n\tvpsrld $5, %" n ", %" n "\n\t"

namespace zv::bench {

ZV_BOUND_LOOP(shift256Loop, _mm256_set1_epi32(0x9e3779b9), "v", 24)

ZV_BOUND_LOOP(shift512Loop, _mm512_set1_epi32(0x9e3779b9), "v", 24)

// One half-round of the cipher on seven independent pairs of registers,
// y += ((z << 4 ^ z >> 5) + z) ^ k and then the same with y and z swapped:
// the kernel's six operations in its own order, each pair's halves
// dependent as in the kernel.  The registers are named (the pairs need
// more than an asm statement's operands); k is zmm31.  Counts half-rounds
// of one register.
#define ZV_Z(n) "%%zmm" #n
#define ZV_HALF(y, z, t, u)                                                                         \
    "vpslld $4, " ZV_Z(z) ", " ZV_Z(t) "\n\tvpsrld $5, " ZV_Z(z) ", " ZV_Z(u) "\n\t"                \
    "vpxord " ZV_Z(u) ", " ZV_Z(t) ", " ZV_Z(t) "\n\tvpaddd " ZV_Z(z) ", " ZV_Z(t) ", " ZV_Z(t) "\n\t" \
    "vpxord %%zmm31, " ZV_Z(t) ", " ZV_Z(t) "\n\tvpaddd " ZV_Z(t) ", " ZV_Z(y) ", " ZV_Z(y) "\n\t"
#define ZV_PAIR(y, z, t, u) ZV_HALF(y, z, t, u) ZV_HALF(z, y, t, u)

long halfRound512Loop(long rounds)
{
    asm volatile("vpbroadcastd %0, %%zmm31\n\t"
                 "vpxord %%zmm0, %%zmm0, %%zmm0\n\tvmovdqa64 %%zmm31, %%zmm7\n\t"
                 : : "r"(0x9e3779b9) : "xmm0", "xmm7", "xmm31");
    for (long i = 0; i < rounds; ++i) {
        asm volatile(ZV_PAIR(0, 7, 14, 21) ZV_PAIR(1, 8, 15, 22) ZV_PAIR(2, 9, 16, 23) ZV_PAIR(3, 10, 17, 24)
                     ZV_PAIR(4, 11, 18, 25) ZV_PAIR(5, 12, 19, 26) ZV_PAIR(6, 13, 20, 27)
                     :
                     :
                     : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10",
                       "xmm11", "xmm12", "xmm13", "xmm14", "xmm15", "xmm16", "xmm17", "xmm18", "xmm19", "xmm20",
                       "xmm21", "xmm22", "xmm23", "xmm24", "xmm25", "xmm26", "xmm27", "xmm31");
    }
    asm volatile("vzeroupper" ::: "xmm0");
    return 14 * rounds;
}

}  // namespace zv::bench

#endif
