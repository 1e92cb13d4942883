// crc_core_x86.cpp -- the two checks of crc_core.h with the x86 carry-less multiply
// (PCLMULQDQ, and VPCLMULQDQ on 256- and 512-bit registers).  The message is read 16 bytes at a time as a polynomial of
// degree below 128; four such remainders run side by side over 64 bytes per
// step, each one multiplied forward by x^512 (modulo the check's polynomial)
// and added to the next block.  The four are then folded into one, the
// remaining whole blocks added one by one, and the 16 bytes left, followed by
// the last partial block, go through the portable table code, which gives the
// same check as the whole message.  This is the folding of Gopal et al.,
// "Fast CRC Computation for Generic Polynomials Using PCLMULQDQ Instruction"
// (Intel, 2009), with the multipliers computed below by constexpr code and the
// last reduction done by the tables instead of a Barrett step.
//
// The wide forms run the same loop on four 256-bit or 512-bit remainders,
// each register holding two or four 16-byte blocks side by side, and fold
// the register's halves into each other at the end (512 to 256 to 128 bits)
// before the 128-bit code takes over.
//
// The functions carry their own target attributes, so the rest of the library
// is built for the baseline processor; selected() in crc_core.cpp chooses
// this code only after haveCarrylessMultiply(),
// haveVector256() or haveVector512() has found the instructions and the
// system's support of the registers.
#include "binary/checksum/crc_core.h"

#if defined(__x86_64__) || defined(__i386__)

#include "binary/common/cpu_core.h"

#include <immintrin.h>

#include <cstring>

// GCC's AVX-512 headers start some results from deliberately undefined
// registers (_mm512_undefined_epi32), which its own flow analysis reports
// as uninitialised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#define ZV_CLMUL __attribute__((target("pclmul,ssse3")))
#define ZV_VCLMUL256 __attribute__((target("avx2,vpclmulqdq,pclmul,ssse3")))
#define ZV_VCLMUL512 __attribute__((target("avx512f,avx512bw,avx512vl,vpclmulqdq,pclmul,ssse3")))

namespace zv::crc {

namespace {

// Below this many bytes the table code is as fast.
constexpr std::size_t kMinimumLength = 64;
// Below these the 128-bit loop is as fast as the wide ones (at least two
// steps of the wide loop).
constexpr std::size_t kMinimumLength256 = kVector256From;
constexpr std::size_t kMinimumLength512 = kVector512From;

// x^e modulo poly (which has degree `degree`, its top term included), with
// bit d standing for x^d.
constexpr std::uint64_t PowerModulo(unsigned e, std::uint64_t poly, int degree)
{
    std::uint64_t r = 1;
    for (unsigned i = 0; i < e; ++i) {
        r <<= 1;
        if ((r >> degree) & 1u) {
            r ^= poly;
        }
    }
    return r;
}

constexpr std::uint64_t Reflect64(std::uint64_t v)
{
    std::uint64_t r = 0;
    for (int i = 0; i < 64; ++i) {
        r |= ((v >> i) & 1u) << (63 - i);
    }
    return r;
}

constexpr std::uint64_t kPoly16 = 0x11021;      // x^16 + x^12 + x^5 + 1
constexpr std::uint64_t kPoly32 = 0x104C11DB7;  // the CRC-32 polynomial, unreflected

static_assert(PowerModulo(16, kPoly16, 16) == 0x1021 && PowerModulo(32, kPoly32, 32) == 0x04C11DB7);

// A pair of multipliers that moves a 128-bit remainder forward by `distance`
// bits: low is for the register's low 64 bits, high for its high 64 bits.
struct Multipliers {
    std::uint64_t low, high;
};

// The 16-bit check is computed in the natural order: the 16 bytes of a block
// reversed into a 128-bit integer whose bit i is the coefficient of x^i.  The
// high half H stands for H(x) x^64, so H moves by x^(distance + 64), the low
// half L by x^distance.
constexpr Multipliers Natural16(unsigned distance)
{
    return {PowerModulo(distance, kPoly16, 16), PowerModulo(distance + 64, kPoly16, 16)};
}

// CRC-32 is computed in the reflected order: the block loaded as it stands,
// bit i (byte i / 8, bit i % 8) the coefficient of x^(127 - i), so the low
// half L stands for L(x) x^64.  In this order the carry-less product of two
// 64-bit values is the polynomial product times x, hence the multipliers
// carry one power less.
constexpr Multipliers Reflected32(unsigned distance)
{
    return {Reflect64(PowerModulo(distance + 63, kPoly32, 32)), Reflect64(PowerModulo(distance - 1, kPoly32, 32))};
}

// The multipliers of one check for every distance the loops move by.
struct Distances {
    Multipliers by128, by256, by512, by1024, by4096;
};

constexpr Distances kCheck16{Natural16(128), Natural16(256), Natural16(512), Natural16(1024), Natural16(4096)};
constexpr Distances kCrc32{Reflected32(128), Reflected32(256), Reflected32(512), Reflected32(1024),
                           Reflected32(4096)};

ZV_CLMUL inline __m128i Vector(Multipliers m)
{
    return _mm_set_epi64x(static_cast<long long>(m.high), static_cast<long long>(m.low));
}

ZV_CLMUL inline __m128i ByteReversal()
{
    return _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}

template <bool kReflected>
ZV_CLMUL inline __m128i Load(const std::uint8_t *p)
{
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    if constexpr (kReflected) {
        return block;
    } else {
        return _mm_shuffle_epi8(block, ByteReversal());
    }
}

template <bool kReflected>
ZV_CLMUL inline void Store(std::uint8_t *p, __m128i block)
{
    if constexpr (!kReflected) {
        block = _mm_shuffle_epi8(block, ByteReversal());
    }
    _mm_storeu_si128(reinterpret_cast<__m128i *>(p), block);
}

// acc moved forward by the distance of k, plus next.
ZV_CLMUL inline __m128i Fold(__m128i acc, __m128i k, __m128i next)
{
    const __m128i low = _mm_clmulepi64_si128(acc, k, 0x00);
    const __m128i high = _mm_clmulepi64_si128(acc, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

// Folds the n >= 64 bytes at p, with first added to their first block, and
// writes to rest a message of 16 to 31 bytes congruent to them: the final
// remainder followed by the bytes after the last whole block.  Returns its
// length.
template <bool kReflected>
ZV_CLMUL std::size_t FoldMessage(const std::uint8_t *p, std::size_t n, __m128i first, const Distances &d,
                                 std::uint8_t *rest)
{
    const __m128i k128 = Vector(d.by128);
    const __m128i k512 = Vector(d.by512);
    __m128i a0 = _mm_xor_si128(Load<kReflected>(p), first);
    __m128i a1 = Load<kReflected>(p + 16);
    __m128i a2 = Load<kReflected>(p + 32);
    __m128i a3 = Load<kReflected>(p + 48);
    p += 64;
    n -= 64;
    for (; n >= 64; p += 64, n -= 64) {
        a0 = Fold(a0, k512, Load<kReflected>(p));
        a1 = Fold(a1, k512, Load<kReflected>(p + 16));
        a2 = Fold(a2, k512, Load<kReflected>(p + 32));
        a3 = Fold(a3, k512, Load<kReflected>(p + 48));
    }
    __m128i acc = Fold(Fold(Fold(a0, k128, a1), k128, a2), k128, a3);
    for (; n >= 16; p += 16, n -= 16) {
        acc = Fold(acc, k128, Load<kReflected>(p));
    }
    Store<kReflected>(rest, acc);
    std::memcpy(rest + 16, p, n);
    return 16 + n;
}

// The final steps shared by every width: whole 16-byte blocks folded into
// acc, then the remainder and the bytes after the last whole block written
// to rest.  Returns the length of rest.
template <bool kReflected>
ZV_CLMUL std::size_t FinishMessage(const std::uint8_t *p, std::size_t n, __m128i acc, const Distances &d,
                                   std::uint8_t *rest)
{
    const __m128i k128 = Vector(d.by128);
    for (; n >= 16; p += 16, n -= 16) {
        acc = Fold(acc, k128, Load<kReflected>(p));
    }
    Store<kReflected>(rest, acc);
    std::memcpy(rest + 16, p, n);
    return 16 + n;
}

// 256-bit registers: two blocks per register, four registers, 128 bytes per
// step.  n >= 128.
template <bool kReflected>
ZV_VCLMUL256 inline __m256i Load256(const std::uint8_t *p)
{
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    if constexpr (kReflected) {
        return block;
    } else {
        return _mm256_shuffle_epi8(block, _mm256_broadcastsi128_si256(ByteReversal()));
    }
}

ZV_VCLMUL256 inline __m256i Fold256(__m256i acc, __m256i k, __m256i next)
{
    const __m256i low = _mm256_clmulepi64_epi128(acc, k, 0x00);
    const __m256i high = _mm256_clmulepi64_epi128(acc, k, 0x11);
    return _mm256_xor_si256(_mm256_xor_si256(low, high), next);
}

template <bool kReflected>
ZV_VCLMUL256 std::size_t FoldMessage256(const std::uint8_t *p, std::size_t n, __m128i first, const Distances &d,
                                        std::uint8_t *rest)
{
    const __m256i k256 = _mm256_broadcastsi128_si256(Vector(d.by256));
    const __m256i k1024 = _mm256_broadcastsi128_si256(Vector(d.by1024));
    __m256i a0 = _mm256_xor_si256(Load256<kReflected>(p), _mm256_inserti128_si256(_mm256_setzero_si256(), first, 0));
    __m256i a1 = Load256<kReflected>(p + 32);
    __m256i a2 = Load256<kReflected>(p + 64);
    __m256i a3 = Load256<kReflected>(p + 96);
    p += 128;
    n -= 128;
    for (; n >= 128; p += 128, n -= 128) {
        a0 = Fold256(a0, k1024, Load256<kReflected>(p));
        a1 = Fold256(a1, k1024, Load256<kReflected>(p + 32));
        a2 = Fold256(a2, k1024, Load256<kReflected>(p + 64));
        a3 = Fold256(a3, k1024, Load256<kReflected>(p + 96));
    }
    __m256i acc = Fold256(Fold256(Fold256(a0, k256, a1), k256, a2), k256, a3);
    for (; n >= 32; p += 32, n -= 32) {
        acc = Fold256(acc, k256, Load256<kReflected>(p));
    }
    // The first block of the register moved forward onto the second.
    const __m128i acc128 =
        Fold(_mm256_castsi256_si128(acc), Vector(d.by128), _mm256_extracti128_si256(acc, 1));
    return FinishMessage<kReflected>(p, n, acc128, d, rest);
}

// 512-bit registers: four blocks per register, eight registers, 512 bytes
// per step (enough of them in flight to cover the multiply's latency).
// n >= 512.
template <bool kReflected>
ZV_VCLMUL512 inline __m512i Load512(const std::uint8_t *p)
{
    const __m512i block = _mm512_loadu_si512(p);
    if constexpr (kReflected) {
        return block;
    } else {
        return _mm512_shuffle_epi8(block, _mm512_broadcast_i32x4(ByteReversal()));
    }
}

ZV_VCLMUL512 inline __m512i Fold512(__m512i acc, __m512i k, __m512i next)
{
    const __m512i low = _mm512_clmulepi64_epi128(acc, k, 0x00);
    const __m512i high = _mm512_clmulepi64_epi128(acc, k, 0x11);
    return _mm512_ternarylogic_epi64(low, high, next, 0x96);  // low ^ high ^ next
}

template <bool kReflected>
ZV_VCLMUL512 std::size_t FoldMessage512(const std::uint8_t *p, std::size_t n, __m128i first, const Distances &d,
                                        std::uint8_t *rest)
{
    const __m512i k512 = _mm512_broadcast_i32x4(Vector(d.by512));
    const __m512i k4096 = _mm512_broadcast_i32x4(Vector(d.by4096));
    __m512i a[8];
    a[0] = _mm512_xor_si512(Load512<kReflected>(p), _mm512_inserti32x4(_mm512_setzero_si512(), first, 0));
    for (int i = 1; i < 8; ++i) {
        a[i] = Load512<kReflected>(p + 64 * i);
    }
    p += 512;
    n -= 512;
    for (; n >= 512; p += 512, n -= 512) {
        for (int i = 0; i < 8; ++i) {
            a[i] = Fold512(a[i], k4096, Load512<kReflected>(p + 64 * i));
        }
    }
    __m512i acc = a[0];
    for (int i = 1; i < 8; ++i) {
        acc = Fold512(acc, k512, a[i]);
    }
    for (; n >= 64; p += 64, n -= 64) {
        acc = Fold512(acc, k512, Load512<kReflected>(p));
    }
    // The register's first half moved forward onto its second, then the
    // same for the two blocks left.
    const __m256i acc256 = Fold256(_mm512_castsi512_si256(acc), _mm256_broadcastsi128_si256(Vector(d.by256)),
                                   _mm512_extracti64x4_epi64(acc, 1));
    const __m128i acc128 =
        Fold(_mm256_castsi256_si128(acc256), Vector(d.by128), _mm256_extracti128_si256(acc256, 1));
    return FinishMessage<kReflected>(p, n, acc128, d, rest);
}

// The 16-bit check has no preset; a check c of earlier bytes is the
// remainder of c * x^(8n) for the n bytes that follow, which is
// (c * x^16 mod P) placed over the first two of them: added to the first
// block's top 16 bits.
ZV_CLMUL inline __m128i Check16First(std::uint16_t check)
{
    const std::uint16_t moved = kTables16[1][check >> 8] ^ kTables16[0][check & 0xFFu];
    return _mm_set_epi64x(static_cast<long long>(std::uint64_t{moved} << 48), 0);
}

// CRC-32 starts from the complement of the check so far (all ones for none),
// which is the same as complementing the first four bytes and starting from
// a register of zero.
ZV_CLMUL inline __m128i Crc32First(std::uint32_t crc)
{
    return _mm_cvtsi32_si128(static_cast<int>(~crc));
}

}  // namespace

ZV_CLMUL std::uint16_t check16CarrylessMultiply(std::uint16_t check, std::span<const std::uint8_t> data) noexcept
{
    if (data.size() < kMinimumLength) {
        return check16Portable(check, data);
    }
    // The remainder of the shorter message is the remainder of the whole.
    std::uint8_t rest[32];
    const std::size_t length = FoldMessage<false>(data.data(), data.size(), Check16First(check), kCheck16, rest);
    return check16Portable(0, {rest, length});
}

ZV_CLMUL std::uint32_t crc32CarrylessMultiply(std::uint32_t crc, std::span<const std::uint8_t> data) noexcept
{
    if (data.size() < kMinimumLength) {
        return crc32Portable(crc, data);
    }
    std::uint8_t rest[32];
    const std::size_t length = FoldMessage<true>(data.data(), data.size(), Crc32First(crc), kCrc32, rest);
    return ~crc32Register(0, {rest, length});
}

// The wide forms' long messages are kept out of line, so that short ones
// reach the 128-bit code without the wide functions' set-up.
static ZV_VCLMUL256 __attribute__((noinline)) std::uint16_t check16Vector256Long(
    std::uint16_t check, std::span<const std::uint8_t> data) noexcept
{
    std::uint8_t rest[32];
    const std::size_t length =
        FoldMessage256<false>(data.data(), data.size(), Check16First(check), kCheck16, rest);
    return check16Portable(0, {rest, length});
}

std::uint16_t check16Vector256(std::uint16_t check, std::span<const std::uint8_t> data) noexcept
{
    if (data.size() < kMinimumLength256) {
        return check16CarrylessMultiply(check, data);
    }
    return check16Vector256Long(check, data);
}

static ZV_VCLMUL256 __attribute__((noinline)) std::uint32_t crc32Vector256Long(
    std::uint32_t crc, std::span<const std::uint8_t> data) noexcept
{
    std::uint8_t rest[32];
    const std::size_t length = FoldMessage256<true>(data.data(), data.size(), Crc32First(crc), kCrc32, rest);
    return ~crc32Register(0, {rest, length});
}

std::uint32_t crc32Vector256(std::uint32_t crc, std::span<const std::uint8_t> data) noexcept
{
    if (data.size() < kMinimumLength256) {
        return crc32CarrylessMultiply(crc, data);
    }
    return crc32Vector256Long(crc, data);
}

static ZV_VCLMUL512 __attribute__((noinline)) std::uint16_t check16Vector512Long(
    std::uint16_t check, std::span<const std::uint8_t> data) noexcept
{
    std::uint8_t rest[32];
    const std::size_t length =
        FoldMessage512<false>(data.data(), data.size(), Check16First(check), kCheck16, rest);
    return check16Portable(0, {rest, length});
}

std::uint16_t check16Vector512(std::uint16_t check, std::span<const std::uint8_t> data) noexcept
{
    if (data.size() < kMinimumLength512) {
        return check16CarrylessMultiply(check, data);
    }
    return check16Vector512Long(check, data);
}

static ZV_VCLMUL512 __attribute__((noinline)) std::uint32_t crc32Vector512Long(
    std::uint32_t crc, std::span<const std::uint8_t> data) noexcept
{
    std::uint8_t rest[32];
    const std::size_t length = FoldMessage512<true>(data.data(), data.size(), Crc32First(crc), kCrc32, rest);
    return ~crc32Register(0, {rest, length});
}

std::uint32_t crc32Vector512(std::uint32_t crc, std::span<const std::uint8_t> data) noexcept
{
    if (data.size() < kMinimumLength512) {
        return crc32CarrylessMultiply(crc, data);
    }
    return crc32Vector512Long(crc, data);
}

bool haveVector256() noexcept
{
    const auto &f = cpu::x86();
    return f.avx2 && f.vpclmulqdq && f.ssse3;
}

bool haveVector512() noexcept
{
    const auto &f = cpu::x86();
    return f.avx512 && f.vpclmulqdq && f.ssse3;
}

bool haveCarrylessMultiply() noexcept
{
    const auto &f = cpu::x86();
    return f.pclmul && f.ssse3;
}

}  // namespace zv::crc

#else

// Other processors: the fast forms are never chosen; these give the portable
// results should anything call them.
namespace zv::crc {
std::uint16_t check16CarrylessMultiply(std::uint16_t check, std::span<const std::uint8_t> data) noexcept
{
    return check16Portable(check, data);
}
std::uint32_t crc32CarrylessMultiply(std::uint32_t crc, std::span<const std::uint8_t> data) noexcept
{
    return crc32Portable(crc, data);
}
std::uint16_t check16Vector256(std::uint16_t check, std::span<const std::uint8_t> data) noexcept
{
    return check16Portable(check, data);
}
std::uint32_t crc32Vector256(std::uint32_t crc, std::span<const std::uint8_t> data) noexcept
{
    return crc32Portable(crc, data);
}
std::uint16_t check16Vector512(std::uint16_t check, std::span<const std::uint8_t> data) noexcept
{
    return check16Portable(check, data);
}
std::uint32_t crc32Vector512(std::uint32_t crc, std::span<const std::uint8_t> data) noexcept
{
    return crc32Portable(crc, data);
}
bool haveCarrylessMultiply() noexcept
{
    return false;
}
bool haveVector256() noexcept
{
    return false;
}
bool haveVector512() noexcept
{
    return false;
}
}  // namespace zv::crc

#endif
