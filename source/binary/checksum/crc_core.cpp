/*
 * crc_core.cpp --
 *
 *   The two cyclic redundancy checks of crc_core.h: the portable table-driven
 *   code and the choice of implementation (the carry-less multiply code is in
 *   crc_core_x86.cpp).
 */
#include "binary/checksum/crc_core.h"

#include "binary/common/byteorder_core.h"
#include "binary/common/cpu_core.h"

namespace zv::crc {

static_assert(kTables16[0][0] == 0 && kTables16[0][1] == 0x1021 && kTables16[0][255] == 0x1ef0);
static_assert(kTables32[0][0] == 0 && kTables32[0][1] == 0x77073096u &&
              kTables32[0][128] == 0xEDB88320u);

namespace {

using byteorder::LoadBigEndian32;
using byteorder::LoadLittleEndian32;

// The lookups of one word's four bytes in four consecutive tables, the
// first byte of the word (in the check's bit order) in table `top`.  The
// XORs are grouped so that a step's lookups are added as a tree, not as one
// long chain.
inline std::uint16_t Lookup16(std::size_t top, std::uint32_t w) noexcept
{
    const auto &t = kTables16;
    return static_cast<std::uint16_t>((t[top][w >> 24] ^ t[top - 1][(w >> 16) & 0xFFu]) ^
                                      (t[top - 2][(w >> 8) & 0xFFu] ^ t[top - 3][w & 0xFFu]));
}

inline std::uint32_t Lookup32(std::size_t top, std::uint32_t w) noexcept
{
    const auto &t = kTables32;
    return (t[top][w & 0xFFu] ^ t[top - 1][(w >> 8) & 0xFFu]) ^ (t[top - 2][(w >> 16) & 0xFFu] ^ t[top - 3][w >> 24]);
}

}  // namespace

std::uint16_t check16Portable(std::uint16_t check, std::span<const std::uint8_t> data) noexcept
{
    const auto &t = kTables16;
    const std::uint8_t *p = data.data();
    std::size_t n = data.size();

    // The register is the remainder of the bytes so far.  After sixteen more
    // it is the remainder of reg * x^128 plus their polynomial: the register's
    // two bytes and the first fourteen new ones are reduced through the table
    // of their power (kTables16[k] holds x^(16 + 8k)), the last two are
    // below x^16 and are added as they are.  Words are read big-endian, so
    // the result does not depend on the host's byte order.
    std::uint16_t reg = check;
    while (n >= 16) {
        const std::uint32_t w0 = LoadBigEndian32(p);
        const std::uint32_t w1 = LoadBigEndian32(p + 4);
        const std::uint32_t w2 = LoadBigEndian32(p + 8);
        const std::uint32_t w3 = LoadBigEndian32(p + 12);
        const std::uint16_t message = static_cast<std::uint16_t>(
            (Lookup16(13, w0) ^ Lookup16(9, w1)) ^ (Lookup16(5, w2) ^ t[1][w3 >> 24]) ^
            (t[0][(w3 >> 16) & 0xFFu] ^ (w3 & 0xFFFFu)));
        reg = static_cast<std::uint16_t>((t[15][reg >> 8] ^ t[14][reg & 0xFFu]) ^ message);
        p += 16;
        n -= 16;
    }
    // Then one byte at a time: reg * x^8 plus the byte.
    for (; n > 0; --n) {
        reg = static_cast<std::uint16_t>(t[0][reg >> 8] ^ (reg << 8) ^ *p++);
    }
    return reg;
}

std::uint32_t crc32Register(std::uint32_t reg, std::span<const std::uint8_t> data) noexcept
{
    const auto &t = kTables32;
    const std::uint8_t *p = data.data();
    std::size_t n = data.size();

    // Sixteen bytes per pass, read as little-endian words: the register is
    // folded into the first four, and each byte takes one lookup in the
    // table of its distance from the end of the group.  The words are
    // assembled explicitly, so the result does not depend on the host's
    // byte order.
    while (n >= 16) {
        const std::uint32_t message =
            (Lookup32(11, LoadLittleEndian32(p + 4)) ^ Lookup32(7, LoadLittleEndian32(p + 8))) ^
            Lookup32(3, LoadLittleEndian32(p + 12));
        reg = Lookup32(15, LoadLittleEndian32(p) ^ reg) ^ message;
        p += 16;
        n -= 16;
    }
    for (; n > 0; --n) {
        reg = t[0][(reg ^ *p++) & 0xFFu] ^ (reg >> 8);
    }
    return reg;
}

std::uint32_t crc32Portable(std::uint32_t crc, std::span<const std::uint8_t> data) noexcept
{
    return ~crc32Register(~crc, data);
}

namespace {

constexpr const Kernel *kAll[] = {&kVector512Kernel, &kVector256Kernel, &kCarrylessMultiplyKernel,
                                  &kPortableKernel};

}  // namespace

const Kernel kPortableKernel{"portable", cpu::Everywhere, check16Portable, crc32Portable, 0, &kPortableKernel};
const Kernel kCarrylessMultiplyKernel{"carry-less multiply, 128-bit", haveCarrylessMultiply,
                                      check16CarrylessMultiply, crc32CarrylessMultiply, 0,
                                      &kCarrylessMultiplyKernel};
const Kernel kVector256Kernel{"carry-less multiply, 256-bit", haveVector256, check16Vector256, crc32Vector256,
                              kVector256From, &kCarrylessMultiplyKernel};
const Kernel kVector512Kernel{"carry-less multiply, 512-bit", haveVector512, check16Vector512, crc32Vector512,
                              kVector512From, &kCarrylessMultiplyKernel};

std::span<const Kernel *const> kernels() noexcept
{
    return kAll;
}

const Kernel &selected() noexcept
{
    static const Kernel &chosen = cpu::FirstRunnable(kernels());
    return chosen;
}

std::uint16_t check16(std::uint16_t check, std::span<const std::uint8_t> data) noexcept
{
    const Kernel &k = selected();
    return (data.size() >= k.shortBelow ? k.check16 : k.shorter->check16)(check, data);
}

std::uint32_t crc32(std::uint32_t crc, std::span<const std::uint8_t> data) noexcept
{
    const Kernel &k = selected();
    return (data.size() >= k.shortBelow ? k.crc32 : k.shorter->crc32)(crc, data);
}

std::uint16_t check16(std::span<const std::uint8_t> data) noexcept
{
    return check16(0, data);
}

std::uint32_t crc32(std::span<const std::uint8_t> data) noexcept
{
    return crc32(0, data);
}

}  // namespace zv::crc
