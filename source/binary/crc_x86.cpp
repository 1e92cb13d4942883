// crc_x86.cpp -- the two checks of crc.h with the x86 carry-less multiply
// (PCLMULQDQ).  The message is read 16 bytes at a time as a polynomial of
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
// The functions carry their own target attributes, so the rest of the library
// is built for the baseline processor; selectedCheck16() and selectedCrc32()
// in crc.cpp call this code only after haveCarrylessMultiply() has found the
// instructions.
#include "binary/crc.h"

#if defined(__x86_64__) || defined(__i386__)

#include <cpuid.h>
#include <immintrin.h>

#include <cstring>

#define ZV_CLMUL __attribute__((target("pclmul,ssse3")))

namespace zv::crc {

namespace {

// Below this many bytes the table code is as fast.
constexpr std::size_t kMinimumLength = 64;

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

constexpr Multipliers kCheck16By128 = Natural16(128), kCheck16By512 = Natural16(512);
constexpr Multipliers kCrc32By128 = Reflected32(128), kCrc32By512 = Reflected32(512);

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
ZV_CLMUL std::size_t FoldMessage(const std::uint8_t *p, std::size_t n, __m128i first, Multipliers by128,
                                 Multipliers by512, std::uint8_t *rest)
{
    const __m128i k128 = Vector(by128);
    const __m128i k512 = Vector(by512);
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

}  // namespace

ZV_CLMUL std::uint16_t check16CarrylessMultiply(std::span<const std::uint8_t> data) noexcept
{
    if (data.size() < kMinimumLength) {
        return check16Portable(data);
    }
    // The check has no preset: the remainder of the shorter message is the
    // remainder of the whole.
    std::uint8_t rest[32];
    const std::size_t length =
        FoldMessage<false>(data.data(), data.size(), _mm_setzero_si128(), kCheck16By128, kCheck16By512, rest);
    return check16Portable({rest, length});
}

ZV_CLMUL std::uint32_t crc32CarrylessMultiply(std::span<const std::uint8_t> data) noexcept
{
    if (data.size() < kMinimumLength) {
        return crc32Portable(data);
    }
    // The preset of all ones is the same as complementing the first four
    // bytes and starting from a register of zero.
    std::uint8_t rest[32];
    const std::size_t length = FoldMessage<true>(data.data(), data.size(), _mm_cvtsi32_si128(-1), kCrc32By128,
                                                 kCrc32By512, rest);
    return ~crc32Register(0, {rest, length});
}

bool haveCarrylessMultiply() noexcept
{
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        return false;
    }
    return (ecx & bit_PCLMUL) != 0 && (ecx & bit_SSSE3) != 0;
}

}  // namespace zv::crc

#else

namespace zv::crc {
std::uint16_t check16CarrylessMultiply(std::span<const std::uint8_t> data) noexcept
{
    return check16Portable(data);
}
std::uint32_t crc32CarrylessMultiply(std::span<const std::uint8_t> data) noexcept
{
    return crc32Portable(data);
}
bool haveCarrylessMultiply() noexcept
{
    return false;
}
}  // namespace zv::crc

#endif
