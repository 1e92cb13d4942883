// xtea_core_x86.cpp -- the frame kernels of xtea_core.h on x86 vector registers: eight
// blocks per 256-bit register (AVX2) or sixteen per 512-bit register
// (AVX-512), six or eight registers side by side so that the rounds of one
// hide the latency of the others (the chain of one half cycle is five
// operations long).
//
// Sixteen bytes of the frame hold two blocks (y0 z0 y1 z1).  One byte
// shuffle per 16 bytes puts each word into the cipher's integer order and
// groups them as y0 y1 z0 z1; two registers of such groups are then split
// into one register of y words and one of z words by 64-bit unpacks.  The
// way back is the same steps reversed (the shuffles are their own inverse).
// Whatever is left after the last whole register goes through the portable
// kernel.
//
// The functions carry their own target attributes, so the rest of the
// library is built for the baseline processor; selected() in xtea_core.cpp
// uses them only after haveAvx2() or haveAvx512() has found the instructions
// and the system's support of the registers.
#include "binary/cipher/xtea_core.h"

#if defined(__x86_64__) || defined(__i386__)

#include "binary/common/cpu_core.h"

#include <immintrin.h>

// GCC's AVX-512 headers start some results from deliberately undefined
// registers, which its own flow analysis reports as uninitialised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#define ZV_AVX2 __attribute__((target("avx2")))
#define ZV_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512vl")))

namespace zv::xtea {

namespace {

// Byte shuffles of one 16-byte lane, y0 z0 y1 z1 <-> y0 y1 z0 z1: words kept
// least significant byte first, or reversed (most significant byte first).
alignas(16) constexpr std::int8_t kLittleEndianWords[16] = {0, 1, 2, 3, 8, 9, 10, 11, 4, 5, 6, 7, 12, 13, 14, 15};
alignas(16) constexpr std::int8_t kBigEndianWords[16] = {3, 2, 1, 0, 11, 10, 9, 8, 7, 6, 5, 4, 15, 14, 13, 12};

ZV_AVX2 inline __m256i Shuffle256(const std::int8_t *mask)
{
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i *>(mask)));
}

ZV_AVX2 inline __m256i Mix(__m256i v)
{
    return _mm256_add_epi32(_mm256_xor_si256(_mm256_slli_epi32(v, 4), _mm256_srli_epi32(v, 5)), v);
}

// G registers of eight blocks each (64 G bytes) from src to dst.
template <int G, bool Encipher>
ZV_AVX2 inline void Blocks256(const RoundKeys &keys, const std::uint8_t *src, std::uint8_t *dst, __m256i in,
                              __m256i out)
{
    __m256i y[G], z[G];
    for (int g = 0; g < G; ++g) {
        const __m256i a = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + 64 * g)), in);
        const __m256i b =
            _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + 64 * g + 32)), in);
        y[g] = _mm256_unpacklo_epi64(a, b);
        z[g] = _mm256_unpackhi_epi64(a, b);
    }
    if constexpr (Encipher) {
        for (int i = 0; i < kCycles; ++i) {
            const __m256i k1 = _mm256_set1_epi32(static_cast<int>(keys.first[i]));
            for (int g = 0; g < G; ++g) {
                y[g] = _mm256_add_epi32(y[g], _mm256_xor_si256(Mix(z[g]), k1));
            }
            const __m256i k2 = _mm256_set1_epi32(static_cast<int>(keys.second[i]));
            for (int g = 0; g < G; ++g) {
                z[g] = _mm256_add_epi32(z[g], _mm256_xor_si256(Mix(y[g]), k2));
            }
        }
    } else {
        for (int i = kCycles - 1; i >= 0; --i) {
            const __m256i k2 = _mm256_set1_epi32(static_cast<int>(keys.second[i]));
            for (int g = 0; g < G; ++g) {
                z[g] = _mm256_sub_epi32(z[g], _mm256_xor_si256(Mix(y[g]), k2));
            }
            const __m256i k1 = _mm256_set1_epi32(static_cast<int>(keys.first[i]));
            for (int g = 0; g < G; ++g) {
                y[g] = _mm256_sub_epi32(y[g], _mm256_xor_si256(Mix(z[g]), k1));
            }
        }
    }
    for (int g = 0; g < G; ++g) {
        const __m256i a = _mm256_shuffle_epi8(_mm256_unpacklo_epi64(y[g], z[g]), out);
        const __m256i b = _mm256_shuffle_epi8(_mm256_unpackhi_epi64(y[g], z[g]), out);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + 64 * g), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + 64 * g + 32), b);
    }
}

template <bool Encipher>
ZV_AVX2 void Frame256(const RoundKeys &keys, const std::uint8_t *src, std::uint8_t *dst, std::size_t size)
{
    const __m256i in = Shuffle256(Encipher ? kBigEndianWords : kLittleEndianWords);
    const __m256i out = Shuffle256(Encipher ? kLittleEndianWords : kBigEndianWords);
    for (; size >= 384; src += 384, dst += 384, size -= 384) {
        Blocks256<6, Encipher>(keys, src, dst, in, out);
    }
    if (size >= 192) {
        Blocks256<3, Encipher>(keys, src, dst, in, out);
        src += 192;
        dst += 192;
        size -= 192;
    }
    for (; size >= 64; src += 64, dst += 64, size -= 64) {
        Blocks256<1, Encipher>(keys, src, dst, in, out);
    }
    if (size > 0) {
        (Encipher ? encipherPortable : decipherPortable)(keys, src, dst, size);
    }
}

ZV_AVX512 inline __m512i Mix(__m512i v)
{
    return _mm512_add_epi32(_mm512_xor_si512(_mm512_slli_epi32(v, 4), _mm512_srli_epi32(v, 5)), v);
}

// G registers of sixteen blocks each (128 G bytes) from src to dst.
template <int G, bool Encipher>
ZV_AVX512 inline void Blocks512(const RoundKeys &keys, const std::uint8_t *src, std::uint8_t *dst, __m512i in,
                                __m512i out)
{
    __m512i y[G], z[G];
    for (int g = 0; g < G; ++g) {
        const __m512i a = _mm512_shuffle_epi8(_mm512_loadu_si512(src + 128 * g), in);
        const __m512i b = _mm512_shuffle_epi8(_mm512_loadu_si512(src + 128 * g + 64), in);
        y[g] = _mm512_unpacklo_epi64(a, b);
        z[g] = _mm512_unpackhi_epi64(a, b);
    }
    if constexpr (Encipher) {
        for (int i = 0; i < kCycles; ++i) {
            const __m512i k1 = _mm512_set1_epi32(static_cast<int>(keys.first[i]));
            for (int g = 0; g < G; ++g) {
                y[g] = _mm512_add_epi32(y[g], _mm512_xor_si512(Mix(z[g]), k1));
            }
            const __m512i k2 = _mm512_set1_epi32(static_cast<int>(keys.second[i]));
            for (int g = 0; g < G; ++g) {
                z[g] = _mm512_add_epi32(z[g], _mm512_xor_si512(Mix(y[g]), k2));
            }
        }
    } else {
        for (int i = kCycles - 1; i >= 0; --i) {
            const __m512i k2 = _mm512_set1_epi32(static_cast<int>(keys.second[i]));
            for (int g = 0; g < G; ++g) {
                z[g] = _mm512_sub_epi32(z[g], _mm512_xor_si512(Mix(y[g]), k2));
            }
            const __m512i k1 = _mm512_set1_epi32(static_cast<int>(keys.first[i]));
            for (int g = 0; g < G; ++g) {
                y[g] = _mm512_sub_epi32(y[g], _mm512_xor_si512(Mix(z[g]), k1));
            }
        }
    }
    for (int g = 0; g < G; ++g) {
        _mm512_storeu_si512(dst + 128 * g, _mm512_shuffle_epi8(_mm512_unpacklo_epi64(y[g], z[g]), out));
        _mm512_storeu_si512(dst + 128 * g + 64, _mm512_shuffle_epi8(_mm512_unpackhi_epi64(y[g], z[g]), out));
    }
}

template <bool Encipher>
ZV_AVX512 void Frame512(const RoundKeys &keys, const std::uint8_t *src, std::uint8_t *dst, std::size_t size)
{
    const __m512i in = _mm512_broadcast_i32x4(
        _mm_load_si128(reinterpret_cast<const __m128i *>(Encipher ? kBigEndianWords : kLittleEndianWords)));
    const __m512i out = _mm512_broadcast_i32x4(
        _mm_load_si128(reinterpret_cast<const __m128i *>(Encipher ? kLittleEndianWords : kBigEndianWords)));
    for (; size >= 1024; src += 1024, dst += 1024, size -= 1024) {
        Blocks512<8, Encipher>(keys, src, dst, in, out);
    }
    if (size >= 512) {
        Blocks512<4, Encipher>(keys, src, dst, in, out);
        src += 512;
        dst += 512;
        size -= 512;
    }
    for (; size >= 128; src += 128, dst += 128, size -= 128) {
        Blocks512<1, Encipher>(keys, src, dst, in, out);
    }
    // Eight to fifteen blocks left: one 256-bit register of them.
    if (size >= 64) {
        Blocks256<1, Encipher>(keys, src, dst, _mm512_castsi512_si256(in), _mm512_castsi512_si256(out));
        src += 64;
        dst += 64;
        size -= 64;
    }
    if (size > 0) {
        (Encipher ? encipherPortable : decipherPortable)(keys, src, dst, size);
    }
}

}  // namespace

void encipherAvx2(const RoundKeys &keys, const std::uint8_t *in, std::uint8_t *out, std::size_t size)
{
    Frame256<true>(keys, in, out, size);
}

void decipherAvx2(const RoundKeys &keys, const std::uint8_t *in, std::uint8_t *out, std::size_t size)
{
    Frame256<false>(keys, in, out, size);
}

void encipherAvx512(const RoundKeys &keys, const std::uint8_t *in, std::uint8_t *out, std::size_t size)
{
    Frame512<true>(keys, in, out, size);
}

void decipherAvx512(const RoundKeys &keys, const std::uint8_t *in, std::uint8_t *out, std::size_t size)
{
    Frame512<false>(keys, in, out, size);
}

bool haveAvx2() noexcept
{
    return cpu::x86().avx2;
}

bool haveAvx512() noexcept
{
    const auto &f = cpu::x86();
    return f.avx512 && f.avx2;
}

}  // namespace zv::xtea

#else

// Other processors: the vector kernels are never chosen; these give the
// portable results should anything call them.
namespace zv::xtea {
void encipherAvx2(const RoundKeys &keys, const std::uint8_t *in, std::uint8_t *out, std::size_t size)
{
    encipherPortable(keys, in, out, size);
}
void decipherAvx2(const RoundKeys &keys, const std::uint8_t *in, std::uint8_t *out, std::size_t size)
{
    decipherPortable(keys, in, out, size);
}
void encipherAvx512(const RoundKeys &keys, const std::uint8_t *in, std::uint8_t *out, std::size_t size)
{
    encipherPortable(keys, in, out, size);
}
void decipherAvx512(const RoundKeys &keys, const std::uint8_t *in, std::uint8_t *out, std::size_t size)
{
    decipherPortable(keys, in, out, size);
}
bool haveAvx2() noexcept
{
    return false;
}
bool haveAvx512() noexcept
{
    return false;
}
}  // namespace zv::xtea

#endif
