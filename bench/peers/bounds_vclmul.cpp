// bounds_vclmul.cpp -- VPCLMULQDQ throughput on 256- and 512-bit registers
// (bounds.h), built with -mvpclmulqdq -mavx512f.
#include "bounds.h"

#if defined(__x86_64__)
#include "bounds_loop.h"

#include <immintrin.h>

#define ZV_STEP(n) "vpclmulqdq $0x00, %12, %" n ", %" n "\n\t"

namespace zv::bench {

long clmul256Loop(long rounds)
{
    const __m256i k = _mm256_set1_epi64x(0x1f7011641);
    ZV_TWELVE_FROM(k);
    for (long i = 0; i < rounds; ++i) {
        asm volatile(ZV_TWELVE(ZV_STEP) : ZV_TWELVE_OPERANDS : "v"(k));
    }
    return 12 * rounds;
}

long clmul512Loop(long rounds)
{
    const __m512i k = _mm512_set1_epi64(0x1f7011641);
    ZV_TWELVE_FROM(k);
    for (long i = 0; i < rounds; ++i) {
        asm volatile(ZV_TWELVE(ZV_STEP) : ZV_TWELVE_OPERANDS : "v"(k));
    }
    return 12 * rounds;
}

}  // namespace zv::bench

#endif
