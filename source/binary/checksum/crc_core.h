/*
 * crc_core.h --
 *
 *   Cyclic redundancy checks over a buffer in memory, with no Tcl types:
 *
 *   - check16: the remainder of the message polynomial (the first byte's most
 *     significant bit is the highest power) divided by the CCITT polynomial
 *     x^16 + x^12 + x^5 + 1 (0x1021), without augmentation, initial value or
 *     final XOR.  One byte b gives b; two bytes b0 b1 give 256*b0 + b1.
 *   - crc32: the CRC-32 of ISO 3309 / IEEE 802.3 (reflected polynomial
 *     0xEDB88320, register preset to all ones, result complemented), the
 *     checksum of zlib, gzip and PNG.
 *
 *   Each check has these implementations, all with the same results:
 *
 *   - portable: table-driven, sixteen bytes per step, each byte looked up in
 *     the table of its distance from the end of the step (slicing by 16).
 *     The tables are built by constexpr code from the polynomials.  This is
 *     the reference for the others.
 *   - carry-less multiply (x86 PCLMULQDQ): the message is folded 64 bytes at
 *     a time into four 128-bit remainders, which are folded into one; its 16
 *     bytes and the last partial block go through the portable code.  Only
 *     for processors where haveCarrylessMultiply() says so.
 *   - wide carry-less multiply (x86 VPCLMULQDQ): the same folding with four
 *     256-bit (AVX2) or 512-bit (AVX-512) remainders, 128 or 256 bytes per
 *     step; messages shorter than a few steps go to the 128-bit code.  Only
 *     where haveVector256() or haveVector512() says so.
 *
 *   check16 and crc32 use the fastest one this processor runs, chosen once
 *   for the process.  Every implementation continues a check: given the
 *   check of some bytes (0 for none) and the bytes that follow them, it
 *   returns the check of all of them, so a message can be checked in pieces.
 */
#ifndef ZOVORMEL_BINARY_CRC_H
#define ZOVORMEL_BINARY_CRC_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zv::crc {

inline constexpr std::size_t kSlices = 16;

/* Slicing tables of the 16-bit check: kTables16[k][i] is the remainder of
 * i * x^(16 + 8k) modulo 0x1021 (the check of byte i followed by k + 2 zero
 * bytes), the contribution of a byte that has 16 + 8k bits after it.
 * kTables16[0] is the usual byte table. */
constexpr std::array<std::array<std::uint16_t, 256>, kSlices> MakeTables16() noexcept
{
    std::array<std::array<std::uint16_t, 256>, kSlices> tables{};
    for (unsigned i = 0; i < 256; ++i) {
        std::uint32_t r = i << 8;
        for (int bit = 0; bit < 8; ++bit) {
            r = (r & 0x8000u) ? (r << 1) ^ 0x1021u : r << 1;
        }
        tables[0][i] = static_cast<std::uint16_t>(r);
    }
    for (std::size_t k = 1; k < kSlices; ++k) {
        for (std::size_t i = 0; i < 256; ++i) {
            std::uint16_t prev = tables[k - 1][i];
            tables[k][i] = static_cast<std::uint16_t>(tables[0][prev >> 8] ^ (prev << 8));
        }
    }
    return tables;
}

/* Slicing tables of the reflected CRC-32: kTables32[0] is the usual byte
 * table (i shifted right eight times, XORed with 0xEDB88320 whenever a 1 is
 * shifted out); kTables32[k][i] is the register contribution of byte value
 * i seen k bytes before the end of a group. */
constexpr std::array<std::array<std::uint32_t, 256>, kSlices> MakeTables32() noexcept
{
    std::array<std::array<std::uint32_t, 256>, kSlices> tables{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t r = i;
        for (int bit = 0; bit < 8; ++bit) {
            r = (r & 1u) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
        }
        tables[0][i] = r;
    }
    for (std::size_t k = 1; k < kSlices; ++k) {
        for (std::size_t i = 0; i < 256; ++i) {
            std::uint32_t prev = tables[k - 1][i];
            tables[k][i] = tables[0][prev & 0xFFu] ^ (prev >> 8);
        }
    }
    return tables;
}

inline constexpr auto kTables16 = MakeTables16();
inline constexpr auto kTables32 = MakeTables32();

/* The 16-bit check of data, 0 to 65535. */
std::uint16_t check16(std::span<const std::uint8_t> data) noexcept;

/* The CRC-32 of data (0 for no data). */
std::uint32_t crc32(std::span<const std::uint8_t> data) noexcept;

/* The check of a message continued by data, from the check of the message
 * so far (0 before any byte): check16(check16(a), b) is check16(a b), and
 * crc32(crc32(a), b) is crc32(a b). */
std::uint16_t check16(std::uint16_t check, std::span<const std::uint8_t> data) noexcept;
std::uint32_t crc32(std::uint32_t crc, std::span<const std::uint8_t> data) noexcept;

/* The implementations behind them, in the continuing form above. */
using Check16Function = std::uint16_t (*)(std::uint16_t, std::span<const std::uint8_t>) noexcept;
using Crc32Function = std::uint32_t (*)(std::uint32_t, std::span<const std::uint8_t>) noexcept;

std::uint16_t check16Portable(std::uint16_t check, std::span<const std::uint8_t> data) noexcept;
std::uint32_t crc32Portable(std::uint32_t crc, std::span<const std::uint8_t> data) noexcept;

/* The reflected CRC-32 register after data, starting from reg, without the
 * preset and the final complement: crc32Portable(0, d) is
 * ~crc32Register(0xFFFFFFFF, d). */
std::uint32_t crc32Register(std::uint32_t reg, std::span<const std::uint8_t> data) noexcept;

/* Carry-less multiply; call only where haveCarrylessMultiply() is true. */
std::uint16_t check16CarrylessMultiply(std::uint16_t check, std::span<const std::uint8_t> data) noexcept;
std::uint32_t crc32CarrylessMultiply(std::uint32_t crc, std::span<const std::uint8_t> data) noexcept;
bool haveCarrylessMultiply() noexcept;

/* Wide carry-less multiply on 256-bit registers (AVX2 and VPCLMULQDQ);
 * call only where haveVector256() is true.  Shorter messages than
 * kVector256From go to the 128-bit code, as they do on 512-bit registers
 * below kVector512From. */
inline constexpr std::size_t kVector256From = 256;
inline constexpr std::size_t kVector512From = 1024;
std::uint16_t check16Vector256(std::uint16_t check, std::span<const std::uint8_t> data) noexcept;
std::uint32_t crc32Vector256(std::uint32_t crc, std::span<const std::uint8_t> data) noexcept;
bool haveVector256() noexcept;

/* The same on 512-bit registers (AVX-512 and VPCLMULQDQ); call only where
 * haveVector512() is true. */
std::uint16_t check16Vector512(std::uint16_t check, std::span<const std::uint8_t> data) noexcept;
std::uint32_t crc32Vector512(std::uint32_t crc, std::span<const std::uint8_t> data) noexcept;
bool haveVector512() noexcept;

/* One implementation of both checks (the shape of cpu_core.h).  A kernel
 * that hands messages shorter than shortBelow bytes to the kernel `shorter`
 * (the wide forms hand them to the 128-bit code) does so in its own
 * functions; check16() and crc32() call `shorter` for them directly, which
 * saves a step on every short call.  A kernel that takes every length has
 * shortBelow 0. */
struct Kernel {
    const char *name;
    bool (*runs)() noexcept;
    Check16Function check16;
    Crc32Function crc32;
    std::size_t shortBelow;
    const Kernel *shorter;
};

extern const Kernel kPortableKernel;
extern const Kernel kCarrylessMultiplyKernel;
extern const Kernel kVector256Kernel;
extern const Kernel kVector512Kernel;

/* Every kernel, fastest first, the portable one last. */
std::span<const Kernel *const> kernels() noexcept;

/* The kernel check16 and crc32 run, chosen once for the process. */
const Kernel &selected() noexcept;

}  // namespace zv::crc

#endif /* ZOVORMEL_BINARY_CRC_H */
