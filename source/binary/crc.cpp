/*
 * crc.cpp --
 *
 *   The two cyclic redundancy checks of crc.h.
 */
#include "binary/crc.h"

#include <cstddef>

namespace zv::crc {

static_assert(kTable16[0] == 0 && kTable16[1] == 0x1021 && kTable16[255] == 0x1ef0);
static_assert(kTables32[0][0] == 0 && kTables32[0][1] == 0x77073096u &&
              kTables32[0][128] == 0xEDB88320u);

std::uint16_t check16(std::span<const std::uint8_t> data) noexcept
{
    // Direct division: the high byte of the register is reduced through the
    // table while the next message byte enters the low byte.
    std::uint16_t reg = 0;
    for (std::uint8_t b : data) {
        reg = static_cast<std::uint16_t>(kTable16[reg >> 8] ^ (reg << 8) ^ b);
    }
    return reg;
}

std::uint32_t crc32(std::span<const std::uint8_t> data) noexcept
{
    const auto &t = kTables32;
    const std::uint8_t *p = data.data();
    std::size_t n = data.size();
    std::uint32_t reg = 0xFFFFFFFFu;

    // Eight bytes per pass: the register is folded into the first four, and
    // each of the eight bytes takes one lookup in the table of its distance
    // from the end of the group.  Bytes are assembled explicitly, so the
    // result does not depend on the host's byte order.
    while (n >= 8) {
        std::uint32_t lo = reg ^ (std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                  std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
        reg = t[7][lo & 0xFFu] ^ t[6][(lo >> 8) & 0xFFu] ^ t[5][(lo >> 16) & 0xFFu] ^ t[4][lo >> 24] ^
              t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
        p += 8;
        n -= 8;
    }
    while (n-- > 0) {
        reg = t[0][(reg ^ *p++) & 0xFFu] ^ (reg >> 8);
    }
    return ~reg;
}

}  // namespace zv::crc
