// xtea_core.h -- the XTEA block cipher (Needham and Wheeler, "Tea extensions",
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

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

namespace zv::xtea {

inline constexpr int kMinKeyLength = 1;
inline constexpr int kMaxKeyLength = 16;
// The longest data whose frame size still fits a signed 32-bit count
// (2^31 - 12 bytes, frame 2^31 - 8 bytes: the last multiple of 8 below 2^31).
inline constexpr int kMaxDataLength = std::numeric_limits<std::int32_t>::max() - 11;

inline constexpr int kCycles = 32;
inline constexpr std::uint32_t kDelta = 0x9E3779B9;

// The round keys of one key: for each cycle, the running total plus the
// key word it selects, for the cycle's first and second half.
struct RoundKeys {
    std::uint32_t first[kCycles];
    std::uint32_t second[kCycles];

    explicit RoundKeys(const std::uint32_t *key) noexcept;
};

// Enciphers or deciphers the size bytes at in (a multiple of 8) as
// consecutive independent blocks in the frame's word orders, writing them to
// out: enciphering reads each word most significant byte first and writes
// it least significant byte first, deciphering the other way round.  out is
// in itself (in place) or a buffer that does not overlap it.
using FrameFunction = void (*)(const RoundKeys &keys, const std::uint8_t *in, std::uint8_t *out,
                               std::size_t size);

// One implementation of both directions (the shape of cpu_core.h).
struct Kernel {
    const char *name;
    bool (*runs)() noexcept;
    FrameFunction encipher;
    FrameFunction decipher;
};

// Portable: words assembled from bytes, many blocks side by side in plain
// C++.  The reference for the others.
void encipherPortable(const RoundKeys &keys, const std::uint8_t *in, std::uint8_t *out, std::size_t size);
void decipherPortable(const RoundKeys &keys, const std::uint8_t *in, std::uint8_t *out, std::size_t size);
extern const Kernel kPortableKernel;

// x86 AVX2, eight blocks per register; call only where haveAvx2() says so.
void encipherAvx2(const RoundKeys &keys, const std::uint8_t *in, std::uint8_t *out, std::size_t size);
void decipherAvx2(const RoundKeys &keys, const std::uint8_t *in, std::uint8_t *out, std::size_t size);
bool haveAvx2() noexcept;
extern const Kernel kAvx2Kernel;

// x86 AVX-512, sixteen blocks per register; call only where haveAvx512()
// says so.
void encipherAvx512(const RoundKeys &keys, const std::uint8_t *in, std::uint8_t *out, std::size_t size);
void decipherAvx512(const RoundKeys &keys, const std::uint8_t *in, std::uint8_t *out, std::size_t size);
bool haveAvx512() noexcept;
extern const Kernel kAvx512Kernel;

// Every kernel, fastest first, the portable one last.
std::span<const Kernel *const> kernels() noexcept;

// The kernel EncryptFrame and DecryptFrameTo use by default, chosen once
// for the process.
const Kernel &selected() noexcept;

// Fills words with the key words of the keyLength bytes at key.  Returns
// false, leaving words alone, when keyLength is not 1 to 16.
bool KeyWords(const std::uint8_t *key, int keyLength, std::uint32_t *words);

// The frame size S for n data bytes, or -1 when n is negative or above
// kMaxDataLength.
int FrameSize(std::int64_t n);

// Writes the FrameSize(n) bytes of the ciphertext of data[0..n) to frame.
// data and frame must not overlap; the data is enciphered straight from
// where it is.  Returns false, writing nothing, when n
// has no frame size.
// The frame is enciphered with the given kernel; by default with the
// selected one, or, for a frame of one or two blocks, by a plain loop that
// needs no table of round keys.
bool EncryptFrame(const std::uint32_t *key, const std::uint8_t *data, int n, std::uint8_t *frame);
bool EncryptFrame(const std::uint32_t *key, const std::uint8_t *data, int n, std::uint8_t *frame,
                  const Kernel &kernel);

// Deciphers the m ciphertext bytes at ciphertext into data, which has room
// for m - 4 bytes and does not overlap it: returns the data length L, the
// data then being the first L bytes at data, or -1 (data untouched) when m
// is not a non-zero multiple of 8 or the deciphered length word is negative
// or above m - 4 (a wrong key or damaged data).
int DecryptFrameTo(const std::uint32_t *key, const std::uint8_t *ciphertext, int m, std::uint8_t *data);
int DecryptFrameTo(const std::uint32_t *key, const std::uint8_t *ciphertext, int m, std::uint8_t *data,
                   const Kernel &kernel);

}  // namespace zv::xtea

#endif
