// hexdump_fuzz.cpp -- the hex-dump line formatter against the layout built
// the way the command describes it: "%06x  %65s" with the offset, then each
// byte's two digits at columns 8+3i and its character at column 57+i.
//
// Input: four bytes of offset (big-endian), then up to 20 data bytes (the
// formatter looks at 16 at most).
#include "binary/hexdump/hexdump_core.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 4) {
        return 0;
    }
    std::uint32_t offset = (std::uint32_t{data[0]} << 24) | (std::uint32_t{data[1]} << 16) |
                           (std::uint32_t{data[2]} << 8) | data[3];
    std::span<const std::uint8_t> bytes(data + 4, size - 4 > 20 ? 20 : size - 4);

    char model[200];
    int length = std::snprintf(model, sizeof model, "%06x  %65s", static_cast<unsigned>(offset), "");
    for (std::size_t i = 0; i < bytes.size() && i < 16; ++i) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
        std::memcpy(model + 8 + 3 * i, hex, 2);
        model[57 + i] = (bytes[i] >= 0x20 && bytes[i] <= 0x7E) ? static_cast<char>(bytes[i]) : '.';
    }

    // Guard bytes after the line show a write beyond the returned length.
    std::array<char, zv::hexdump::kMaxLineLength + 8> out;
    out.fill('\x7f');
    std::size_t got = zv::hexdump::FormatLine(offset, bytes,
                                              std::span<char, zv::hexdump::kMaxLineLength>(out.data(), zv::hexdump::kMaxLineLength));
    if (got != static_cast<std::size_t>(length) || std::memcmp(out.data(), model, got) != 0) {
        std::abort();
    }
    for (std::size_t i = got; i < out.size(); ++i) {
        if (i >= zv::hexdump::kMaxLineLength && out[i] != '\x7f') {
            std::abort();
        }
    }
    return 0;
}
