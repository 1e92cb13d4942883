// crc_fuzz.cpp -- every implementation of the checks of binary/checksum/crc_core.h that
// this processor runs (the portable tables, the 128-, 256- and 512-bit
// carry-less multiply folding, and the entry points that choose between
// them) against bitwise models: the
// 16-bit check as the remainder of the message polynomial modulo 0x1021 (no
// augmentation), CRC-32 as the reflected shift register.
#include "binary/checksum/crc_core.h"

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

std::uint16_t SelectedCheck16(std::uint16_t check, std::span<const std::uint8_t> data) noexcept
{
    return zv::crc::check16(check, data);
}
std::uint32_t SelectedCrc32(std::uint32_t crc, std::span<const std::uint8_t> data) noexcept
{
    return zv::crc::crc32(crc, data);
}

// Both checks of message, whole and in two pieces (the second continuing
// the check of the first), through one pair of functions.
void CheckWith(zv::crc::Check16Function check16, zv::crc::Crc32Function crc32, std::span<const std::uint8_t> message,
               std::uint16_t expect16, std::uint32_t expect32)
{
    const std::size_t cut = message.empty() ? 0 : message[0] * message.size() / 256;
    if (check16(0, message) != expect16 || crc32(0, message) != expect32) {
        std::abort();
    }
    if (check16(check16(0, message.first(cut)), message.subspan(cut)) != expect16 ||
        crc32(crc32(0, message.first(cut)), message.subspan(cut)) != expect32) {
        std::abort();
    }
}

// Every kernel this processor runs, and the dispatching entry points.
void Check(std::span<const std::uint8_t> message)
{
    const std::uint16_t check16 = Check16Bitwise(message);
    const std::uint32_t crc32 = Crc32Bitwise(message);
    for (const zv::crc::Kernel *kernel : zv::crc::kernels()) {
        if (kernel->runs()) {
            CheckWith(kernel->check16, kernel->crc32, message, check16, crc32);
        }
    }
    CheckWith(SelectedCheck16, SelectedCrc32, message, check16, crc32);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::span<const std::uint8_t> message(data, size);
    Check(message);
    // The same bytes from an odd address: the cores take any span.
    if (size > 0) {
        Check(message.subspan(1));
    }
    return 0;
}
