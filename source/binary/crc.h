/*
 * crc.h --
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
 *   Both are table-driven, one table lookup per byte.  The tables are built
 *   by constexpr code from the polynomials.
 */
#ifndef ZOVORMEL_BINARY_CRC_H
#define ZOVORMEL_BINARY_CRC_H

#include <array>
#include <cstdint>
#include <span>

namespace zv::crc {

/* T16[i]: the remainder of i * x^16 modulo the polynomial 0x1021. */
constexpr std::array<std::uint16_t, 256> MakeTable16() noexcept
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        std::uint32_t r = i << 8;
        for (int bit = 0; bit < 8; ++bit) {
            r = (r & 0x8000u) ? (r << 1) ^ 0x1021u : r << 1;
        }
        table[i] = static_cast<std::uint16_t>(r);
    }
    return table;
}

/* Tables of the reflected CRC-32 for eight bytes at a time: kTable32[0] is
 * the usual byte table (i shifted right eight times, XORed with 0xEDB88320
 * whenever a 1 is shifted out); kTable32[k][i] is the register contribution
 * of byte value i seen k bytes before the end of an eight-byte group. */
constexpr std::array<std::array<std::uint32_t, 256>, 8> MakeTables32() noexcept
{
    std::array<std::array<std::uint32_t, 256>, 8> tables{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t r = i;
        for (int bit = 0; bit < 8; ++bit) {
            r = (r & 1u) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
        }
        tables[0][i] = r;
    }
    for (std::size_t k = 1; k < 8; ++k) {
        for (std::size_t i = 0; i < 256; ++i) {
            std::uint32_t prev = tables[k - 1][i];
            tables[k][i] = tables[0][prev & 0xFFu] ^ (prev >> 8);
        }
    }
    return tables;
}

inline constexpr std::array<std::uint16_t, 256> kTable16 = MakeTable16();
inline constexpr std::array<std::array<std::uint32_t, 256>, 8> kTables32 = MakeTables32();

/* The 16-bit check of data, 0 to 65535. */
std::uint16_t check16(std::span<const std::uint8_t> data) noexcept;

/* The CRC-32 of data (0 for no data). */
std::uint32_t crc32(std::span<const std::uint8_t> data) noexcept;

}  // namespace zv::crc

#endif /* ZOVORMEL_BINARY_CRC_H */
