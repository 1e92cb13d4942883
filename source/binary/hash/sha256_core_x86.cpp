// sha256_core_x86.cpp -- SHA-256 block compression with the x86 SHA extensions
// (SHA-NI: sha256rnds2, sha256msg1, sha256msg2), four rounds per step.  The
// functions carry their own target attributes, so the rest of the library
// is built for the baseline processor; selected() in sha256_core.cpp calls this
// code only after haveShaExtensions() has found the instructions.
#include "binary/hash/sha256_core.h"
#include "binary/common/cpu_core.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

namespace zv::sha256 {

__attribute__((target("sha,sse4.1"))) void compressShaExtensions(std::uint32_t *state, const std::uint8_t *data,
                                                                  std::size_t blocks)
{
    // Big-endian message words to host order, within each 32-bit lane.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);

    // The instructions keep the state as ABEF and CDGH.
    __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i *>(state));
    __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i *>(state + 4));
    __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
    __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);

    for (; blocks > 0; --blocks, data += 64) {
        const __m128i abefStart = abef;
        const __m128i cdghStart = cdgh;
        __m128i w[4];  // the last four groups of four schedule words
        for (int i = 0; i < 16; ++i) {
            __m128i words;
            if (i < 4) {
                words = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(data + 16 * i)),
                                         byteSwap);
            } else {
                // W[t] = s1(W[t-2]) + W[t-7] + s0(W[t-15]) + W[t-16], four at a time.
                __m128i partial = _mm_sha256msg1_epu32(w[i & 3], w[(i - 3) & 3]);
                partial = _mm_add_epi32(partial, _mm_alignr_epi8(w[(i - 1) & 3], w[(i - 2) & 3], 4));
                words = _mm_sha256msg2_epu32(partial, w[(i - 1) & 3]);
            }
            w[i & 3] = words;
            __m128i k = _mm_add_epi32(words, _mm_load_si128(reinterpret_cast<const __m128i *>(kRoundConstantTable.data() + 4 * i)));
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, k);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(k, 0x0E));
        }
        abef = _mm_add_epi32(abef, abefStart);
        cdgh = _mm_add_epi32(cdgh, cdghStart);
    }

    __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(state), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

bool haveShaExtensions() noexcept
{
    const auto &f = cpu::x86();
    return f.sha && f.sse41 && f.ssse3;
}

}  // namespace zv::sha256

#else

namespace zv::sha256 {
void compressShaExtensions(std::uint32_t *state, const std::uint8_t *data, std::size_t blocks)
{
    compressPortable(state, data, blocks);
}
bool haveShaExtensions() noexcept
{
    return false;
}
}  // namespace zv::sha256

#endif
