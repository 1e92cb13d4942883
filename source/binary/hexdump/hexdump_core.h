/*
 * hexdump_core.h --
 *
 *   The line formatter of the classic hex dump, with no Tcl types.  A line
 *   shows up to 16 bytes:
 *
 *     columns 0-5     the offset, six lowercase hex digits (more when the
 *                     offset needs them: seven from 2^24, eight from 2^28)
 *     then 2 spaces   (fewer when the offset is wider)
 *     8+3i, 9+3i      byte i as two lowercase hex digits, then a space
 *     55, 56          spaces
 *     57+i            byte i as itself when it lies from 0x20 to 0x7E,
 *                     otherwise "."
 *
 *   Columns of missing bytes on a short last line stay spaces, so every line
 *   with a six-digit offset is 73 characters long.  Each digit beyond six
 *   makes the line one character longer.  Up to eight digits the byte
 *   fields keep their columns (the extra spaces go at the end); from nine
 *   digits on (offsets from 2^32) every field moves right by the digits
 *   beyond eight, so an offset never wraps and never overwrites a byte.
 */
#ifndef ZOVORMEL_BINARY_HEXDUMP_CORE_H
#define ZOVORMEL_BINARY_HEXDUMP_CORE_H

#include <cstddef>
#include <cstdint>
#include <span>

namespace zv::hexdump {

inline constexpr std::size_t kBytesPerLine = 16;
/* Length of a line whose offset has six digits, and the most any line needs
 * (an offset of sixteen digits). */
inline constexpr std::size_t kLineLength = 73;
inline constexpr std::size_t kMaxLineLength = kLineLength + 10;

/* Writes the line for bytes (at most 16 of them; more are ignored) found at
 * offset into out and returns its length.  out is not terminated. */
std::size_t FormatLine(std::uint64_t offset, std::span<const std::uint8_t> bytes,
                       std::span<char, kMaxLineLength> out) noexcept;

/* Offsets below this have six digits: their lines are kLineLength long. */
inline constexpr std::uint32_t kSixDigitLimit = 1u << 24;

/* Writes the line of exactly 16 bytes at an offset below kSixDigitLimit
 * (a multiple of 16) into out (kLineLength characters, not terminated):
 * the same line as FormatLine gives. */
using FullLineFunction = void (*)(std::uint32_t offset, const std::uint8_t *bytes, char *out) noexcept;

/* One implementation of whole lines (the shape of cpu_core.h). */
struct Kernel {
    const char *name;
    bool (*runs)() noexcept;
    FullLineFunction full;
};

/* Portable: FormatLine itself.  The reference for the others. */
void FormatFullLinePortable(std::uint32_t offset, const std::uint8_t *bytes, char *out) noexcept;
extern const Kernel kPortableKernel;

/* x86 SSSE3: the digits and characters of all 16 bytes by byte shuffles;
 * call only where haveSsse3() says so. */
void FormatFullLineSsse3(std::uint32_t offset, const std::uint8_t *bytes, char *out) noexcept;
bool haveSsse3() noexcept;
extern const Kernel kSsse3Kernel;

/* Every kernel, fastest first, the portable one last. */
std::span<const Kernel *const> kernels() noexcept;

/* The kernel hexdump uses, chosen once for the process. */
const Kernel &selected() noexcept;

}  // namespace zv::hexdump

#endif /* ZOVORMEL_BINARY_HEXDUMP_CORE_H */
