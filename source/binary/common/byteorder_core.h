// byteorder_core.h -- byte order of 32-bit words.
//
// SwapWordsToBigEndian converts a buffer of 32-bit words in place between
// big-endian byte order and the host's integer order (the same pass serves
// both directions).  The host order is fixed when the library is built
// (std::endian::native), so there is no process-wide state to initialise and
// every thread sees the same answer.  The conversion is a template over the
// host order so that the path of the other order can be exercised on any
// machine.
#ifndef ZOVORMEL_BYTEORDER_H
#define ZOVORMEL_BYTEORDER_H

#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big,
              "hosts with mixed byte order are not supported");

namespace zv::byteorder {

// Converts the floor(byteCount / 4) whole words at words between big-endian
// and the integer order of a host of order Host: reverses the four bytes of
// each word on a little-endian host, leaves the buffer alone on a
// big-endian one.  Bytes after the last whole word are not touched; a count
// below 4, zero and negative counts included, changes nothing.
template <std::endian Host>
void SwapWords(void *words, int byteCount) noexcept;

extern template void SwapWords<std::endian::little>(void *, int) noexcept;
extern template void SwapWords<std::endian::big>(void *, int) noexcept;

// Host-independent word access for formats with a fixed byte order.
constexpr std::uint32_t LoadBigEndian32(const std::uint8_t *p) noexcept
{
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
constexpr std::uint64_t LoadBigEndian64(const std::uint8_t *p) noexcept
{
    return std::uint64_t{LoadBigEndian32(p)} << 32 | LoadBigEndian32(p + 4);
}
constexpr std::uint32_t LoadLittleEndian32(const std::uint8_t *p) noexcept
{
    return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}
constexpr void StoreBigEndian32(std::uint8_t *p, std::uint32_t w) noexcept
{
    p[0] = static_cast<std::uint8_t>(w >> 24);
    p[1] = static_cast<std::uint8_t>(w >> 16);
    p[2] = static_cast<std::uint8_t>(w >> 8);
    p[3] = static_cast<std::uint8_t>(w);
}
constexpr void StoreLittleEndian32(std::uint8_t *p, std::uint32_t w) noexcept
{
    p[0] = static_cast<std::uint8_t>(w);
    p[1] = static_cast<std::uint8_t>(w >> 8);
    p[2] = static_cast<std::uint8_t>(w >> 16);
    p[3] = static_cast<std::uint8_t>(w >> 24);
}

}  // namespace zv::byteorder

// SwapWords for this host.  byteCount counts bytes, not words.
void SwapWordsToBigEndian(void *words, int byteCount);

#endif
