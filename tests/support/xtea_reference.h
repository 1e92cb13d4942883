// xtea_reference.h -- the cipher in the two forms that only the tests, the
// core fuzzers and the benchmarks call: one 64-bit block enciphered word by
// word (the reference the frame kernels are held to), and a frame
// deciphered in place.  The library itself deciphers into a buffer of its
// own (DecryptFrameTo).
#ifndef ZOVORMEL_TESTS_XTEA_REFERENCE_H
#define ZOVORMEL_TESTS_XTEA_REFERENCE_H

#include "binary/cipher/xtea_core.h"
#include "binary/common/byteorder_core.h"

#include <cstddef>
#include <cstdint>

// One 64-bit block (y, z) in place under the key words K0..K3.
inline void XteaEncipher(std::uint32_t *block, const std::uint32_t *key)
{
    using zv::xtea::kCycles;
    using zv::xtea::kDelta;
    std::uint32_t y = block[0], z = block[1], sum = 0;
    for (int i = 0; i < kCycles; ++i) {
        y += (((z << 4) ^ (z >> 5)) + z) ^ (sum + key[sum & 3]);
        sum += kDelta;
        z += (((y << 4) ^ (y >> 5)) + y) ^ (sum + key[(sum >> 11) & 3]);
    }
    block[0] = y;
    block[1] = z;
}

inline void XteaDecipher(std::uint32_t *block, const std::uint32_t *key)
{
    using zv::xtea::kCycles;
    using zv::xtea::kDelta;
    std::uint32_t y = block[0], z = block[1], sum = kDelta * kCycles;
    for (int i = 0; i < kCycles; ++i) {
        z -= (((y << 4) ^ (y >> 5)) + y) ^ (sum + key[(sum >> 11) & 3]);
        sum -= kDelta;
        y -= (((z << 4) ^ (z >> 5)) + z) ^ (sum + key[sum & 3]);
    }
    block[0] = y;
    block[1] = z;
}

namespace zv::xtea {

// Deciphers the m ciphertext bytes at buffer in place.  Returns the data
// length L recorded in the frame, whose bytes then stand at buffer + 4, or
// -1 when m is not a non-zero multiple of 8 (buffer untouched) or the
// deciphered length word is negative or above m - 4 (a wrong key or damaged
// data).
inline int DecryptFrame(const std::uint32_t *key, std::uint8_t *buffer, int m,
                        const Kernel &kernel = selected())
{
    if (m <= 0 || m % 8 != 0) {
        return -1;
    }
    kernel.decipher(RoundKeys(key), buffer, buffer, static_cast<std::size_t>(m));
    const auto length = static_cast<std::int32_t>(zv::byteorder::LoadBigEndian32(buffer));
    if (length < 0 || length > m - 4) {
        return -1;
    }
    return length;
}

}  // namespace zv::xtea

#endif
