// xtea.h -- the XTEA block cipher (Needham and Wheeler, "Tea extensions",
// 1997) with 32 cycles, and the library's ciphertext frame around it.
//
// Frame format, the same on every host.  For n data bytes the frame has
//   S = ((n + 3) & ~7) + 8
// bytes: a length word holding n, the data, zero fill to a multiple of 8.
// The words that enter the cipher are n itself and then the data words read
// most significant byte first; the frame is enciphered block by block (two
// words, no chaining) under the key words, and every cipher word is stored
// least significant byte first.  The key is 1 to 16 bytes, filled up to 16
// with 0xAA bytes and read as four big-endian words.
#ifndef ZOVORMEL_XTEA_H
#define ZOVORMEL_XTEA_H

#include <cstdint>

// One 64-bit block (y, z) in place under the key words K0..K3.
void XteaEncipher(std::uint32_t *block, const std::uint32_t *key);
void XteaDecipher(std::uint32_t *block, const std::uint32_t *key);

namespace zv::xtea {

inline constexpr int kMinKeyLength = 1;
inline constexpr int kMaxKeyLength = 16;
// The longest data whose frame size still fits a signed 32-bit count
// (2^31 - 12 bytes, frame 2^31 - 8 bytes).
inline constexpr int kMaxDataLength = 2147483636;

// Fills words with the key words of the keyLength bytes at key.  Returns
// false, leaving words alone, when keyLength is not 1 to 16.
bool KeyWords(const std::uint8_t *key, int keyLength, std::uint32_t *words);

// The frame size S for n data bytes, or -1 when n is negative or above
// kMaxDataLength.
int FrameSize(std::int64_t n);

// Writes the FrameSize(n) bytes of the ciphertext of data[0..n) to frame.
// data and frame must not overlap.  Returns false, writing nothing, when n
// has no frame size.
bool EncryptFrame(const std::uint32_t *key, const std::uint8_t *data, int n, std::uint8_t *frame);

// Deciphers the m ciphertext bytes at buffer in place.  Returns the data
// length L recorded in the frame, whose bytes then stand at buffer + 4, or
// -1 when m is not a non-zero multiple of 8 (buffer untouched) or the
// deciphered length word is negative or above m - 4 (a wrong key or damaged
// data).
int DecryptFrame(const std::uint32_t *key, std::uint8_t *buffer, int m);

}  // namespace zv::xtea

#endif
