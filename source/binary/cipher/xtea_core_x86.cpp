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
//
// A frame runs in steps of the most registers (1024 or 384 bytes).  What
// is left after them runs as one more step of as many registers as it
// needs, the last one partly filled: its blocks are read and written with
// masks (the unused lanes read as zero and are not written back), so every
// block of the rest shares one chain of rounds instead of running through
// ever smaller steps, each a 64-half-round chain of its own.  The last few
// blocks and the caller's extra blocks (the frame's length-word block and
// its last, zero-filled one) run in general-purpose registers in the
// rounds of the last step, vector or whole; a frame of a few blocks in all
// runs in general-purpose registers alone.
//
// The functions carry their own target attributes, so the rest of the
// library is built for the baseline processor; selected() in xtea_core.cpp
// uses them only after haveAvx2() or haveAvx512() has found the instructions
// and the system's support of the registers.
#include "binary/cipher/xtea_core.h"

#if defined(__x86_64__) || defined(__i386__)

#include "binary/common/byteorder_core.h"
#include "binary/common/cpu_core.h"

#include <immintrin.h>

#include <cstring>

// GCC's AVX-512 headers start some results from deliberately undefined
// registers, which its own flow analysis reports as uninitialised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#define ZV_AVX2 __attribute__((target("avx2")))
#define ZV_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512vl")))
// A step of rounds is compiled into each place that runs it: left to the
// compiler, the widest step is called, which costs large frames about 2%.
#define ZV_STEP __attribute__((always_inline)) inline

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

// Up to this many blocks at the end of a frame run in general-purpose
// registers, alongside the last vector step (the integer units are idle
// there), instead of in a vector step of their own.
constexpr std::size_t kScalarBlocks = 4;
static_assert(kScalarBlocks > kMaxExtraBlocks);

// A frame of at most this many blocks in all runs without vector steps.
constexpr std::size_t kFewBlocks = 4;

// The widest steps: six 256-bit registers of eight blocks, eight 512-bit
// registers of sixteen.
constexpr std::size_t kAvx2Step = 384;
constexpr std::size_t kAvx512Step = 1024;

// The blocks ciphered in general-purpose registers (at most kScalarBlocks):
// the last ones of a frame beyond its vector steps, then the caller's
// extra blocks, their words in the cipher's integer order meanwhile.
struct ScalarBlocks {
    std::uint32_t y[kScalarBlocks] = {};
    std::uint32_t z[kScalarBlocks] = {};
    std::size_t count = 0;

    // Adds the n blocks at src.
    template <bool Encipher>
    void Add(const std::uint8_t *src, std::size_t n) noexcept
    {
        for (std::size_t l = 0; l < n; ++l, ++count) {
            y[count] = Encipher ? byteorder::LoadBigEndian32(src + 8 * l) : byteorder::LoadLittleEndian32(src + 8 * l);
            z[count] = Encipher ? byteorder::LoadBigEndian32(src + 8 * l + 4)
                                : byteorder::LoadLittleEndian32(src + 8 * l + 4);
        }
    }

    // Writes the first n blocks to dst.
    template <bool Encipher>
    void Put(std::uint8_t *dst, std::size_t n) const noexcept
    {
        for (std::size_t l = 0; l < n; ++l) {
            if (Encipher) {
                byteorder::StoreLittleEndian32(dst + 8 * l, y[l]);
                byteorder::StoreLittleEndian32(dst + 8 * l + 4, z[l]);
            } else {
                byteorder::StoreBigEndian32(dst + 8 * l, y[l]);
                byteorder::StoreBigEndian32(dst + 8 * l + 4, z[l]);
            }
        }
    }

    // Adds the extra blocks, and gives them back from the first-th block on.
    void AddExtra(const ExtraBlocks *extra) noexcept
    {
        for (std::size_t l = 0; extra != nullptr && l < extra->count; ++l, ++count) {
            y[count] = extra->y[l];
            z[count] = extra->z[l];
        }
    }
    void PutExtra(ExtraBlocks *extra, std::size_t first) const noexcept
    {
        for (std::size_t l = 0; extra != nullptr && l < extra->count; ++l) {
            extra->y[l] = y[first + l];
            extra->z[l] = z[first + l];
        }
    }
};

inline std::uint32_t MixWord(std::uint32_t v) noexcept
{
    return ((v << 4) ^ (v >> 5)) + v;
}

// One half cycle of the scalar blocks' words: target += (or -=) the mix of
// other XOR key, for all lanes (the unused ones are ciphered in vain).
template <bool Encipher>
inline void ScalarHalf(std::uint32_t *target, const std::uint32_t *other, std::uint32_t key) noexcept
{
    for (std::size_t l = 0; l < kScalarBlocks; ++l) {
        if (Encipher) {
            target[l] += MixWord(other[l]) ^ key;
        } else {
            target[l] -= MixWord(other[l]) ^ key;
        }
    }
    // The words stay in general-purpose registers: left to itself the
    // compiler moves them into a vector register and back every round.
    static_assert(kScalarBlocks == 4);
    __asm__("" : "+r"(target[0]), "+r"(target[1]), "+r"(target[2]), "+r"(target[3]));
}

// A frame of at most kFewBlocks blocks in all, which has no vector step:
// the blocks padded to kFewBlocks and ciphered side by side by the portable
// kernel (one chain of rounds, as short as the integer units make it).
template <bool Encipher>
void FewBlocks(const RoundKeys &keys, const std::uint8_t *src, std::uint8_t *dst, std::size_t size,
               ExtraBlocks *extra) noexcept
{
    std::uint8_t blocks[8 * kFewBlocks] = {};
    std::memcpy(blocks, src, size);
    std::uint8_t *after = blocks + size;
    for (std::size_t l = 0; extra != nullptr && l < extra->count; ++l) {
        (Encipher ? byteorder::StoreBigEndian32 : byteorder::StoreLittleEndian32)(after + 8 * l, extra->y[l]);
        (Encipher ? byteorder::StoreBigEndian32 : byteorder::StoreLittleEndian32)(after + 8 * l + 4, extra->z[l]);
    }
    (Encipher ? encipherPortable : decipherPortable)(keys, blocks, blocks, sizeof blocks, nullptr);
    std::memcpy(dst, blocks, size);
    for (std::size_t l = 0; extra != nullptr && l < extra->count; ++l) {
        extra->y[l] = (Encipher ? byteorder::LoadLittleEndian32 : byteorder::LoadBigEndian32)(after + 8 * l);
        extra->z[l] = (Encipher ? byteorder::LoadLittleEndian32 : byteorder::LoadBigEndian32)(after + 8 * l + 4);
    }
}

// How the blocks after a frame's whole vector steps are split: a last
// vector step of `registers` registers (0 for none) holding `vector`
// blocks, and `scalar` blocks (at most room) in general-purpose registers
// beside it or beside the last whole step.
struct Rest {
    int registers;
    std::size_t vector;
    std::size_t scalar;
};

constexpr Rest SplitRest(std::size_t blocks, std::size_t perRegister, std::size_t room) noexcept
{
    if (blocks <= room) {
        return {0, 0, blocks};
    }
    const std::size_t registers = (blocks - room + perRegister - 1) / perRegister;
    const std::size_t vector = registers * perRegister < blocks ? registers * perRegister : blocks;
    return {static_cast<int>(registers), vector, blocks - vector};
}

ZV_AVX2 inline __m256i Mix(__m256i v)
{
    return _mm256_add_epi32(_mm256_xor_si256(_mm256_slli_epi32(v, 4), _mm256_srli_epi32(v, 5)), v);
}

// The lanes of the i-th 32-byte load (four blocks) of a step that holds
// blocks blocks: all-ones words for the blocks that exist.
ZV_AVX2 inline __m256i Lanes256(std::size_t blocks, int i)
{
    const long long left = static_cast<long long>(blocks) - 4 * i;
    return _mm256_cmpgt_epi64(_mm256_set1_epi64x(left), _mm256_set_epi64x(3, 2, 1, 0));
}

template <bool Masked>
ZV_AVX2 inline __m256i Load256(const std::uint8_t *p, std::size_t blocks, int i)
{
    if constexpr (Masked) {
        return _mm256_maskload_epi64(reinterpret_cast<const long long *>(p), Lanes256(blocks, i));
    } else {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    }
}

template <bool Masked>
ZV_AVX2 inline void Store256(std::uint8_t *p, __m256i v, std::size_t blocks, int i)
{
    if constexpr (Masked) {
        _mm256_maskstore_epi64(reinterpret_cast<long long *>(p), Lanes256(blocks, i), v);
    } else {
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v);
    }
}

// G registers of eight blocks each (64 G bytes) from src to dst; Masked:
// only the first blocks blocks of them (more than 8 (G - 1)).  With
// Scalar, the scalar blocks in lanes are ciphered in the same rounds.
template <int G, bool Encipher, bool Masked, bool Scalar>
ZV_AVX2 ZV_STEP void Blocks256(const RoundKeys &keys, const std::uint8_t *src, std::uint8_t *dst, __m256i in,
                              __m256i out, std::size_t blocks, ScalarBlocks &lanes)
{
    __m256i y[G], z[G];
    ScalarBlocks local = lanes;
    for (int g = 0; g < G; ++g) {
        const __m256i a = _mm256_shuffle_epi8(Load256<Masked>(src + 64 * g, blocks, 2 * g), in);
        const __m256i b = _mm256_shuffle_epi8(Load256<Masked>(src + 64 * g + 32, blocks, 2 * g + 1), in);
        y[g] = _mm256_unpacklo_epi64(a, b);
        z[g] = _mm256_unpackhi_epi64(a, b);
    }
    if constexpr (Encipher) {
        for (int i = 0; i < kCycles; ++i) {
            const __m256i k1 = _mm256_set1_epi32(static_cast<int>(keys.first[i]));
            for (int g = 0; g < G; ++g) {
                y[g] = _mm256_add_epi32(y[g], _mm256_xor_si256(Mix(z[g]), k1));
            }
            if constexpr (Scalar) {
                ScalarHalf<true>(local.y, local.z, keys.first[i]);
            }
            const __m256i k2 = _mm256_set1_epi32(static_cast<int>(keys.second[i]));
            for (int g = 0; g < G; ++g) {
                z[g] = _mm256_add_epi32(z[g], _mm256_xor_si256(Mix(y[g]), k2));
            }
            if constexpr (Scalar) {
                ScalarHalf<true>(local.z, local.y, keys.second[i]);
            }
        }
    } else {
        for (int i = kCycles - 1; i >= 0; --i) {
            const __m256i k2 = _mm256_set1_epi32(static_cast<int>(keys.second[i]));
            for (int g = 0; g < G; ++g) {
                z[g] = _mm256_sub_epi32(z[g], _mm256_xor_si256(Mix(y[g]), k2));
            }
            if constexpr (Scalar) {
                ScalarHalf<false>(local.z, local.y, keys.second[i]);
            }
            const __m256i k1 = _mm256_set1_epi32(static_cast<int>(keys.first[i]));
            for (int g = 0; g < G; ++g) {
                y[g] = _mm256_sub_epi32(y[g], _mm256_xor_si256(Mix(z[g]), k1));
            }
            if constexpr (Scalar) {
                ScalarHalf<false>(local.y, local.z, keys.first[i]);
            }
        }
    }
    for (int g = 0; g < G; ++g) {
        const __m256i a = _mm256_shuffle_epi8(_mm256_unpacklo_epi64(y[g], z[g]), out);
        const __m256i b = _mm256_shuffle_epi8(_mm256_unpackhi_epi64(y[g], z[g]), out);
        Store256<Masked>(dst + 64 * g, a, blocks, 2 * g);
        Store256<Masked>(dst + 64 * g + 32, b, blocks, 2 * g + 1);
    }
    if constexpr (Scalar) {
        lanes = local;
    }
}

// The last step of a frame: g registers (1 to 6) holding its first blocks
// blocks, with the scalar blocks in lanes beside them.
template <bool Encipher, bool Scalar>
ZV_AVX2 void LastStep256(int g, const RoundKeys &keys, const std::uint8_t *src, std::uint8_t *dst, __m256i in,
                         __m256i out, std::size_t blocks, ScalarBlocks &lanes)
{
    switch (g) {
    case 1: Blocks256<1, Encipher, true, Scalar>(keys, src, dst, in, out, blocks, lanes); break;
    case 2: Blocks256<2, Encipher, true, Scalar>(keys, src, dst, in, out, blocks, lanes); break;
    case 3: Blocks256<3, Encipher, true, Scalar>(keys, src, dst, in, out, blocks, lanes); break;
    case 4: Blocks256<4, Encipher, true, Scalar>(keys, src, dst, in, out, blocks, lanes); break;
    case 5: Blocks256<5, Encipher, true, Scalar>(keys, src, dst, in, out, blocks, lanes); break;
    default: Blocks256<6, Encipher, true, Scalar>(keys, src, dst, in, out, blocks, lanes); break;
    }
}

template <bool Encipher>
ZV_AVX2 void Frame256(const RoundKeys &keys, const std::uint8_t *src, std::uint8_t *dst, std::size_t size,
                     ExtraBlocks *extra)
{
    const std::size_t extraCount = extra != nullptr ? extra->count : 0;
    if (size / 8 + extraCount <= kFewBlocks) {
        FewBlocks<Encipher>(keys, src, dst, size, extra);
        return;
    }
    const __m256i in = Shuffle256(Encipher ? kBigEndianWords : kLittleEndianWords);
    const __m256i out = Shuffle256(Encipher ? kLittleEndianWords : kBigEndianWords);
    constexpr std::size_t kStepBlocks = kAvx2Step / 8;
    const std::size_t steps = size / kAvx2Step;
    const Rest rest = SplitRest(size % kAvx2Step / 8, 8, kScalarBlocks - extraCount);
    const std::size_t scalarAt = kAvx2Step * steps + 8 * rest.vector;
    ScalarBlocks lanes;
    lanes.Add<Encipher>(src + scalarAt, rest.scalar);
    lanes.AddExtra(extra);
    // The scalar blocks go with the last step: the rest's vector step, or
    // else the last whole one.
    for (std::size_t k = 0; k < steps; ++k) {
        if (k + 1 == steps && rest.registers == 0 && lanes.count > 0) {
            Blocks256<6, Encipher, false, true>(keys, src, dst, in, out, kStepBlocks, lanes);
        } else {
            Blocks256<6, Encipher, false, false>(keys, src, dst, in, out, kStepBlocks, lanes);
        }
        src += kAvx2Step;
        dst += kAvx2Step;
    }
    if (rest.registers > 0) {
        if (lanes.count > 0) {
            LastStep256<Encipher, true>(rest.registers, keys, src, dst, in, out, rest.vector, lanes);
        } else {
            LastStep256<Encipher, false>(rest.registers, keys, src, dst, in, out, rest.vector, lanes);
        }
    }
    lanes.Put<Encipher>(dst + 8 * rest.vector, rest.scalar);
    lanes.PutExtra(extra, rest.scalar);
}

ZV_AVX512 inline __m512i Mix(__m512i v)
{
    return _mm512_add_epi32(_mm512_xor_si512(_mm512_slli_epi32(v, 4), _mm512_srli_epi32(v, 5)), v);
}

// The lanes of the i-th 64-byte load (eight blocks) of a step that holds
// blocks blocks: a bit for each block that exists.
inline __mmask8 Lanes512(std::size_t blocks, int i)
{
    const std::size_t before = 8 * static_cast<std::size_t>(i);
    const std::size_t left = blocks > before ? blocks - before : 0;
    return static_cast<__mmask8>(left >= 8 ? 0xFFu : (1u << left) - 1);
}

template <bool Masked>
ZV_AVX512 inline __m512i Load512(const std::uint8_t *p, std::size_t blocks, int i)
{
    if constexpr (Masked) {
        return _mm512_maskz_loadu_epi64(Lanes512(blocks, i), p);
    } else {
        return _mm512_loadu_si512(p);
    }
}

template <bool Masked>
ZV_AVX512 inline void Store512(std::uint8_t *p, __m512i v, std::size_t blocks, int i)
{
    if constexpr (Masked) {
        _mm512_mask_storeu_epi64(p, Lanes512(blocks, i), v);
    } else {
        _mm512_storeu_si512(p, v);
    }
}

// G registers of sixteen blocks each (128 G bytes) from src to dst; Masked:
// only the first blocks blocks of them (more than 16 (G - 1)).  With
// Scalar, the scalar blocks in lanes are ciphered in the same rounds.
template <int G, bool Encipher, bool Masked, bool Scalar>
ZV_AVX512 ZV_STEP void Blocks512(const RoundKeys &keys, const std::uint8_t *src, std::uint8_t *dst, __m512i in,
                                __m512i out, std::size_t blocks, ScalarBlocks &lanes)
{
    __m512i y[G], z[G];
    ScalarBlocks local = lanes;
    for (int g = 0; g < G; ++g) {
        const __m512i a = _mm512_shuffle_epi8(Load512<Masked>(src + 128 * g, blocks, 2 * g), in);
        const __m512i b = _mm512_shuffle_epi8(Load512<Masked>(src + 128 * g + 64, blocks, 2 * g + 1), in);
        y[g] = _mm512_unpacklo_epi64(a, b);
        z[g] = _mm512_unpackhi_epi64(a, b);
    }
    if constexpr (Encipher) {
        for (int i = 0; i < kCycles; ++i) {
            const __m512i k1 = _mm512_set1_epi32(static_cast<int>(keys.first[i]));
            for (int g = 0; g < G; ++g) {
                y[g] = _mm512_add_epi32(y[g], _mm512_xor_si512(Mix(z[g]), k1));
            }
            if constexpr (Scalar) {
                ScalarHalf<true>(local.y, local.z, keys.first[i]);
            }
            const __m512i k2 = _mm512_set1_epi32(static_cast<int>(keys.second[i]));
            for (int g = 0; g < G; ++g) {
                z[g] = _mm512_add_epi32(z[g], _mm512_xor_si512(Mix(y[g]), k2));
            }
            if constexpr (Scalar) {
                ScalarHalf<true>(local.z, local.y, keys.second[i]);
            }
        }
    } else {
        for (int i = kCycles - 1; i >= 0; --i) {
            const __m512i k2 = _mm512_set1_epi32(static_cast<int>(keys.second[i]));
            for (int g = 0; g < G; ++g) {
                z[g] = _mm512_sub_epi32(z[g], _mm512_xor_si512(Mix(y[g]), k2));
            }
            if constexpr (Scalar) {
                ScalarHalf<false>(local.z, local.y, keys.second[i]);
            }
            const __m512i k1 = _mm512_set1_epi32(static_cast<int>(keys.first[i]));
            for (int g = 0; g < G; ++g) {
                y[g] = _mm512_sub_epi32(y[g], _mm512_xor_si512(Mix(z[g]), k1));
            }
            if constexpr (Scalar) {
                ScalarHalf<false>(local.y, local.z, keys.first[i]);
            }
        }
    }
    for (int g = 0; g < G; ++g) {
        Store512<Masked>(dst + 128 * g, _mm512_shuffle_epi8(_mm512_unpacklo_epi64(y[g], z[g]), out), blocks, 2 * g);
        Store512<Masked>(dst + 128 * g + 64, _mm512_shuffle_epi8(_mm512_unpackhi_epi64(y[g], z[g]), out), blocks,
                         2 * g + 1);
    }
    if constexpr (Scalar) {
        lanes = local;
    }
}

// The last step of a frame: g registers (1 to 8) holding its first blocks
// blocks, with the scalar blocks in lanes beside them.
template <bool Encipher, bool Scalar>
ZV_AVX512 void LastStep512(int g, const RoundKeys &keys, const std::uint8_t *src, std::uint8_t *dst, __m512i in,
                           __m512i out, std::size_t blocks, ScalarBlocks &lanes)
{
    switch (g) {
    case 1: Blocks512<1, Encipher, true, Scalar>(keys, src, dst, in, out, blocks, lanes); break;
    case 2: Blocks512<2, Encipher, true, Scalar>(keys, src, dst, in, out, blocks, lanes); break;
    case 3: Blocks512<3, Encipher, true, Scalar>(keys, src, dst, in, out, blocks, lanes); break;
    case 4: Blocks512<4, Encipher, true, Scalar>(keys, src, dst, in, out, blocks, lanes); break;
    case 5: Blocks512<5, Encipher, true, Scalar>(keys, src, dst, in, out, blocks, lanes); break;
    case 6: Blocks512<6, Encipher, true, Scalar>(keys, src, dst, in, out, blocks, lanes); break;
    case 7: Blocks512<7, Encipher, true, Scalar>(keys, src, dst, in, out, blocks, lanes); break;
    default: Blocks512<8, Encipher, true, Scalar>(keys, src, dst, in, out, blocks, lanes); break;
    }
}

template <bool Encipher>
ZV_AVX512 void Frame512(const RoundKeys &keys, const std::uint8_t *src, std::uint8_t *dst, std::size_t size,
                     ExtraBlocks *extra)
{
    const std::size_t extraCount = extra != nullptr ? extra->count : 0;
    if (size / 8 + extraCount <= kFewBlocks) {
        FewBlocks<Encipher>(keys, src, dst, size, extra);
        return;
    }
    const __m512i in = _mm512_broadcast_i32x4(
        _mm_load_si128(reinterpret_cast<const __m128i *>(Encipher ? kBigEndianWords : kLittleEndianWords)));
    const __m512i out = _mm512_broadcast_i32x4(
        _mm_load_si128(reinterpret_cast<const __m128i *>(Encipher ? kLittleEndianWords : kBigEndianWords)));
    constexpr std::size_t kStepBlocks = kAvx512Step / 8;
    const std::size_t steps = size / kAvx512Step;
    const Rest rest = SplitRest(size % kAvx512Step / 8, 16, kScalarBlocks - extraCount);
    const std::size_t scalarAt = kAvx512Step * steps + 8 * rest.vector;
    ScalarBlocks lanes;
    lanes.Add<Encipher>(src + scalarAt, rest.scalar);
    lanes.AddExtra(extra);
    // The scalar blocks go with the last step: the rest's vector step, or
    // else the last whole one.
    for (std::size_t k = 0; k < steps; ++k) {
        if (k + 1 == steps && rest.registers == 0 && lanes.count > 0) {
            Blocks512<8, Encipher, false, true>(keys, src, dst, in, out, kStepBlocks, lanes);
        } else {
            Blocks512<8, Encipher, false, false>(keys, src, dst, in, out, kStepBlocks, lanes);
        }
        src += kAvx512Step;
        dst += kAvx512Step;
    }
    if (rest.registers > 0) {
        if (lanes.count > 0) {
            LastStep512<Encipher, true>(rest.registers, keys, src, dst, in, out, rest.vector, lanes);
        } else {
            LastStep512<Encipher, false>(rest.registers, keys, src, dst, in, out, rest.vector, lanes);
        }
    }
    lanes.Put<Encipher>(dst + 8 * rest.vector, rest.scalar);
    lanes.PutExtra(extra, rest.scalar);
}

}  // namespace

void encipherAvx2(const RoundKeys &keys, const std::uint8_t *in, std::uint8_t *out, std::size_t size,
                  ExtraBlocks *extra)
{
    Frame256<true>(keys, in, out, size, extra);
}

void decipherAvx2(const RoundKeys &keys, const std::uint8_t *in, std::uint8_t *out, std::size_t size,
                  ExtraBlocks *extra)
{
    Frame256<false>(keys, in, out, size, extra);
}

void encipherAvx512(const RoundKeys &keys, const std::uint8_t *in, std::uint8_t *out, std::size_t size,
                    ExtraBlocks *extra)
{
    Frame512<true>(keys, in, out, size, extra);
}

void decipherAvx512(const RoundKeys &keys, const std::uint8_t *in, std::uint8_t *out, std::size_t size,
                    ExtraBlocks *extra)
{
    Frame512<false>(keys, in, out, size, extra);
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
void encipherAvx2(const RoundKeys &keys, const std::uint8_t *in, std::uint8_t *out, std::size_t size,
                  ExtraBlocks *extra)
{
    encipherPortable(keys, in, out, size, extra);
}
void decipherAvx2(const RoundKeys &keys, const std::uint8_t *in, std::uint8_t *out, std::size_t size,
                  ExtraBlocks *extra)
{
    decipherPortable(keys, in, out, size, extra);
}
void encipherAvx512(const RoundKeys &keys, const std::uint8_t *in, std::uint8_t *out, std::size_t size,
                    ExtraBlocks *extra)
{
    encipherPortable(keys, in, out, size, extra);
}
void decipherAvx512(const RoundKeys &keys, const std::uint8_t *in, std::uint8_t *out, std::size_t size,
                    ExtraBlocks *extra)
{
    decipherPortable(keys, in, out, size, extra);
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
