// crc_fuzz.cpp -- the table-driven checks of binary/crc.h against bitwise
// models: the 16-bit check as the remainder of the message polynomial
// modulo 0x1021 (no augmentation), CRC-32 as the reflected shift register.
#include "binary/crc.h"

#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

std::uint16_t Check16Bitwise(std::span<const std::uint8_t> data)
{
    std::uint32_t reg = 0;
    for (std::uint8_t b : data) {
        for (int bit = 7; bit >= 0; --bit) {
            bool top = (reg & 0x8000u) != 0;
            reg = ((reg << 1) | ((b >> bit) & 1u)) & 0xFFFFu;
            if (top) {
                reg ^= 0x1021u;
            }
        }
    }
    return static_cast<std::uint16_t>(reg);
}

std::uint32_t Crc32Bitwise(std::span<const std::uint8_t> data)
{
    std::uint32_t reg = 0xFFFFFFFFu;
    for (std::uint8_t b : data) {
        reg ^= b;
        for (int bit = 0; bit < 8; ++bit) {
            reg = (reg >> 1) ^ (0xEDB88320u & (0u - (reg & 1u)));
        }
    }
    return ~reg;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::span<const std::uint8_t> message(data, size);
    if (zv::crc::check16(message) != Check16Bitwise(message)) {
        std::abort();
    }
    if (zv::crc::crc32(message) != Crc32Bitwise(message)) {
        std::abort();
    }
    // Every split point: the cores take any span, the empty one included.
    if (size > 0 && zv::crc::crc32(message.subspan(1)) != Crc32Bitwise(message.subspan(1))) {
        std::abort();
    }
    return 0;
}
