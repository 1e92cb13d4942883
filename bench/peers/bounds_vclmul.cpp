// bounds_vclmul.cpp -- VPCLMULQDQ throughput on 256- and 512-bit registers
// (bounds.h), built with -mvpclmulqdq -mavx512f.
#include "bounds.h"

#if defined(__x86_64__)
#include "bounds_loop.h"

#include <immintrin.h>

#define ZV_STEP(n) "vpclmulqdq $0x00, %12, %" n ", %" n "\n\t"

namespace zv::bench {

ZV_BOUND_LOOP(clmul256Loop, _mm256_set1_epi64x(0x1f7011641), "v", 12)

ZV_BOUND_LOOP(clmul512Loop, _mm512_set1_epi64(0x1f7011641), "v", 12)

}  // namespace zv::bench

#endif
