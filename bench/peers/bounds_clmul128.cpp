// bounds_clmul128.cpp -- PCLMULQDQ throughput (bounds.h), built with
// -mpclmul.
#include "bounds.h"

#if defined(__x86_64__)
#include "bounds_loop.h"

#include <immintrin.h>

#define ZV_STEP(n) "pclmulqdq $0x00, %12, %" n "\n\t"

namespace zv::bench {

ZV_BOUND_LOOP(clmul128Loop, _mm_set_epi64x(0x1db710641, 0x1f7011641), "x", 12)

}  // namespace zv::bench

#endif
