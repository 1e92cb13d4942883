// bounds_clmul128.cpp -- PCLMULQDQ throughput (bounds.h), built with
// -mpclmul.
#include "bounds.h"

#if defined(__x86_64__)
#include "bounds_loop.h"

#include <immintrin.h>

#define ZV_STEP(n) "pclmulqdq $0x00, %12, %" n "\n\t"

namespace zv::bench {

long clmul128Loop(long rounds)
{
    const __m128i k = _mm_set_epi64x(0x1db710641, 0x1f7011641);
    ZV_TWELVE_FROM(k);
    for (long i = 0; i < rounds; ++i) {
        asm volatile(ZV_TWELVE(ZV_STEP) : ZV_TWELVE_OPERANDS : "x"(k));
    }
    return 12 * rounds;
}

}  // namespace zv::bench

#endif
