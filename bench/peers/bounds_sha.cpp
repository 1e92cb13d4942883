// bounds_sha.cpp -- SHA256RNDS2 latency (bounds.h), built with -msha
// -msse4.1: two state registers, each round writing one from the other, as
// the rounds of one SHA-256 block follow each other.  The implicit third
// operand (the message words plus constants) is xmm0.
#include "bounds.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace zv::bench {

long shaRoundsChainLoop(long rounds)
{
    __m128i abef = _mm_set_epi32(0x6a09e667, 0xbb67ae85, 0x510e527f, 0x9b05688c);
    __m128i cdgh = _mm_set_epi32(0x3c6ef372, 0xa54ff53a, 0x1f83d9ab, 0x5be0cd19);
    const __m128i words = _mm_set_epi32(0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5);
    for (long i = 0; i < rounds; ++i) {
        asm volatile(
            "sha256rnds2 %%xmm0, %1, %0\n\tsha256rnds2 %%xmm0, %0, %1\n\t"
            "sha256rnds2 %%xmm0, %1, %0\n\tsha256rnds2 %%xmm0, %0, %1\n\t"
            "sha256rnds2 %%xmm0, %1, %0\n\tsha256rnds2 %%xmm0, %0, %1\n\t"
            "sha256rnds2 %%xmm0, %1, %0\n\tsha256rnds2 %%xmm0, %0, %1\n\t"
            : "+x"(cdgh), "+x"(abef)
            : "Yz"(words));
    }
    return 8 * rounds;
}

}  // namespace zv::bench

#endif
