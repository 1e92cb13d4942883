// xtea_core.cpp -- XTEA with 32 cycles and the library's ciphertext frame.
#include "binary/cipher/xtea_core.h"

#include "binary/common/byteorder_core.h"
#include "binary/common/cpu_core.h"

#include <cstring>

using zv::xtea::kCycles;
using zv::xtea::kDelta;

namespace {

using zv::byteorder::LoadBigEndian32;
using zv::byteorder::LoadLittleEndian32;
using zv::byteorder::StoreBigEndian32;
using zv::byteorder::StoreLittleEndian32;

using zv::xtea::RoundKeys;

// From this many data bytes on, encrypting reads the data where it is
// instead of copying it into the frame first.
constexpr std::size_t kDirectLength = 512;

inline std::uint32_t Mix(std::uint32_t v) noexcept
{
    return ((v << 4) ^ (v >> 5)) + v;
}

// Enciphers (or deciphers) N consecutive 8-byte blocks from in to out
// (which may be the same place), words read with Load and written with
// Store.  The blocks are independent (no chaining), so their rounds run
// side by side: the lane loops become vector operations, and many lanes
// hide the latency of each round.
template <int N, bool Encipher, std::uint32_t (*Load)(const std::uint8_t *),
          void (*Store)(std::uint8_t *, std::uint32_t)>
void CipherBlocks(const RoundKeys &s, const std::uint8_t *in, std::uint8_t *out) noexcept
{
    std::uint32_t y[N], z[N];
    for (int l = 0; l < N; ++l) {
        y[l] = Load(in + 8 * l);
        z[l] = Load(in + 8 * l + 4);
    }
    if constexpr (Encipher) {
        for (int i = 0; i < kCycles; ++i) {
            for (int l = 0; l < N; ++l) {
                y[l] += Mix(z[l]) ^ s.first[i];
            }
            for (int l = 0; l < N; ++l) {
                z[l] += Mix(y[l]) ^ s.second[i];
            }
        }
    } else {
        for (int i = kCycles - 1; i >= 0; --i) {
            for (int l = 0; l < N; ++l) {
                z[l] -= Mix(y[l]) ^ s.second[i];
            }
            for (int l = 0; l < N; ++l) {
                y[l] -= Mix(z[l]) ^ s.first[i];
            }
        }
    }
    for (int l = 0; l < N; ++l) {
        Store(out + 8 * l, y[l]);
        Store(out + 8 * l + 4, z[l]);
    }
}

// Runs CipherBlocks over the size bytes at in (a multiple of 8): 32 blocks
// at a time, then 4, then one.
template <bool Encipher, std::uint32_t (*Load)(const std::uint8_t *),
          void (*Store)(std::uint8_t *, std::uint32_t)>
void CipherAll(const RoundKeys &keys, const std::uint8_t *in, std::uint8_t *out, std::size_t size) noexcept
{
    std::size_t offset = 0;
    for (; offset + 8 * 32 <= size; offset += 8 * 32) {
        CipherBlocks<32, Encipher, Load, Store>(keys, in + offset, out + offset);
    }
    for (; offset + 8 * 4 <= size; offset += 8 * 4) {
        CipherBlocks<4, Encipher, Load, Store>(keys, in + offset, out + offset);
    }
    for (; offset < size; offset += 8) {
        CipherBlocks<1, Encipher, Load, Store>(keys, in + offset, out + offset);
    }
}

// Up to this many bytes a frame (one or two blocks) is enciphered by
// CipherFew: with the round keys made as the rounds go, off the rounds'
// chain of dependent steps, instead of a table of them made first.
constexpr std::size_t kFewBytes = 16;

// Enciphers (or deciphers) N blocks from in to out as CipherBlocks does,
// under the key words themselves.
template <int N, bool Encipher, std::uint32_t (*Load)(const std::uint8_t *),
          void (*Store)(std::uint8_t *, std::uint32_t)>
void CipherFew(const std::uint32_t *key, const std::uint8_t *in, std::uint8_t *out) noexcept
{
    std::uint32_t y[N], z[N];
    for (int l = 0; l < N; ++l) {
        y[l] = Load(in + 8 * l);
        z[l] = Load(in + 8 * l + 4);
    }
    if constexpr (Encipher) {
        std::uint32_t sum = 0;
        for (int i = 0; i < kCycles; ++i) {
            const std::uint32_t first = sum + key[sum & 3];
            sum += kDelta;
            const std::uint32_t second = sum + key[(sum >> 11) & 3];
            for (int l = 0; l < N; ++l) {
                y[l] += Mix(z[l]) ^ first;
            }
            for (int l = 0; l < N; ++l) {
                z[l] += Mix(y[l]) ^ second;
            }
        }
    } else {
        std::uint32_t sum = kDelta * kCycles;
        for (int i = 0; i < kCycles; ++i) {
            const std::uint32_t second = sum + key[(sum >> 11) & 3];
            sum -= kDelta;
            const std::uint32_t first = sum + key[sum & 3];
            for (int l = 0; l < N; ++l) {
                z[l] -= Mix(y[l]) ^ second;
            }
            for (int l = 0; l < N; ++l) {
                y[l] -= Mix(z[l]) ^ first;
            }
        }
    }
    for (int l = 0; l < N; ++l) {
        Store(out + 8 * l, y[l]);
        Store(out + 8 * l + 4, z[l]);
    }
}

// CipherFew over size bytes (8 or 16).
template <bool Encipher, std::uint32_t (*Load)(const std::uint8_t *),
          void (*Store)(std::uint8_t *, std::uint32_t)>
void CipherFewBytes(const std::uint32_t *key, const std::uint8_t *in, std::uint8_t *out,
                    std::size_t size) noexcept
{
    if (size == 8) {
        CipherFew<1, Encipher, Load, Store>(key, in, out);
    } else {
        CipherFew<2, Encipher, Load, Store>(key, in, out);
    }
}

}  // namespace

namespace zv::xtea {

RoundKeys::RoundKeys(const std::uint32_t *key) noexcept
{
    std::uint32_t sum = 0;
    for (int i = 0; i < kCycles; ++i) {
        first[i] = sum + key[sum & 3];
        sum += kDelta;
        second[i] = sum + key[(sum >> 11) & 3];
    }
}

void encipherPortable(const RoundKeys &keys, const std::uint8_t *in, std::uint8_t *out, std::size_t size)
{
    CipherAll<true, LoadBigEndian32, StoreLittleEndian32>(keys, in, out, size);
}

void decipherPortable(const RoundKeys &keys, const std::uint8_t *in, std::uint8_t *out, std::size_t size)
{
    CipherAll<false, LoadLittleEndian32, StoreBigEndian32>(keys, in, out, size);
}

const Kernel kPortableKernel{"portable", cpu::Everywhere, encipherPortable, decipherPortable};
const Kernel kAvx2Kernel{"AVX2", haveAvx2, encipherAvx2, decipherAvx2};
const Kernel kAvx512Kernel{"AVX-512", haveAvx512, encipherAvx512, decipherAvx512};

namespace {

constexpr const Kernel *kAll[] = {&kAvx512Kernel, &kAvx2Kernel, &kPortableKernel};

}  // namespace

std::span<const Kernel *const> kernels() noexcept
{
    return kAll;
}

const Kernel &selected() noexcept
{
    static const Kernel &chosen = cpu::FirstRunnable(kernels());
    return chosen;
}

bool KeyWords(const std::uint8_t *key, int keyLength, std::uint32_t *words)
{
    if (keyLength < kMinKeyLength || keyLength > kMaxKeyLength) {
        return false;
    }
    std::uint8_t block[16];
    std::memset(block, 0xAA, sizeof block);
    std::memcpy(block, key, static_cast<std::size_t>(keyLength));
    for (int i = 0; i < 4; ++i) {
        words[i] = LoadBigEndian32(block + 4 * i);
    }
    return true;
}

int FrameSize(std::int64_t n)
{
    if (n < 0 || n > kMaxDataLength) {
        return -1;
    }
    return static_cast<int>(((n + 3) & ~std::int64_t{7}) + 8);
}

bool EncryptFrame(const std::uint32_t *key, const std::uint8_t *data, int n, std::uint8_t *frame)
{
    const int size = FrameSize(n);
    if (size >= 0 && static_cast<std::size_t>(size) <= kFewBytes) {
        std::uint8_t plain[kFewBytes] = {};
        StoreBigEndian32(plain, static_cast<std::uint32_t>(n));
        if (n > 0) {
            std::memcpy(plain + 4, data, static_cast<std::size_t>(n));
        }
        CipherFewBytes<true, LoadBigEndian32, StoreLittleEndian32>(key, plain, frame,
                                                                   static_cast<std::size_t>(size));
        return true;
    }
    return EncryptFrame(key, data, n, frame, selected());
}

bool EncryptFrame(const std::uint32_t *key, const std::uint8_t *data, int n, std::uint8_t *frame,
                  const Kernel &kernel)
{
    const int size = FrameSize(n);
    if (size < 0) {
        return false;
    }
    const RoundKeys keys(key);
    const auto count = static_cast<std::size_t>(n);
    // The length word enters the cipher as the integer n: stored most
    // significant byte first here, it is read back like every data word.
    if (count < kDirectLength) {
        // Short data: the frame assembled, then enciphered in one pass.
        std::memset(frame, 0, static_cast<std::size_t>(size));
        StoreBigEndian32(frame, static_cast<std::uint32_t>(n));
        if (count > 0) {
            std::memcpy(frame + 4, data, count);
        }
        kernel.encipher(keys, frame, frame, static_cast<std::size_t>(size));
        return true;
    }
    // Block 0 holds the length word and the first four data bytes; blocks
    // 1 to whole lie within the data (frame offset 8b is data offset
    // 8b - 4) and are enciphered straight from it; at most one block is
    // left, the last data bytes and zero fill.
    std::uint8_t first[8] = {};
    StoreBigEndian32(first, static_cast<std::uint32_t>(n));
    std::memcpy(first + 4, data, 4);
    kernel.encipher(keys, first, frame, 8);
    const std::size_t whole = (count - 4) / 8;
    kernel.encipher(keys, data + 4, frame + 8, 8 * whole);
    const std::size_t done = 8 + 8 * whole;
    if (done < static_cast<std::size_t>(size)) {
        std::uint8_t last[8] = {};
        std::memcpy(last, data + done - 4, count - (done - 4));
        kernel.encipher(keys, last, frame + done, 8);
    }
    return true;
}

int DecryptFrameTo(const std::uint32_t *key, const std::uint8_t *ciphertext, int m, std::uint8_t *data)
{
    if (m > 0 && m % 8 == 0 && static_cast<std::size_t>(m) <= kFewBytes) {
        std::uint8_t plain[kFewBytes];
        CipherFewBytes<false, LoadLittleEndian32, StoreBigEndian32>(key, ciphertext, plain,
                                                                    static_cast<std::size_t>(m));
        const auto length = static_cast<std::int32_t>(LoadBigEndian32(plain));
        if (length < 0 || length > m - 4) {
            return -1;
        }
        std::memcpy(data, plain + 4, static_cast<std::size_t>(m) - 4);
        return length;
    }
    return DecryptFrameTo(key, ciphertext, m, data, selected());
}

int DecryptFrameTo(const std::uint32_t *key, const std::uint8_t *ciphertext, int m, std::uint8_t *data,
                   const Kernel &kernel)
{
    if (m <= 0 || m % 8 != 0) {
        return -1;
    }
    // The first block decides whether the rest is worth deciphering.
    const RoundKeys keys(key);
    std::uint8_t first[8];
    kernel.decipher(keys, ciphertext, first, 8);
    const auto length = static_cast<std::int32_t>(LoadBigEndian32(first));
    if (length < 0 || length > m - 4) {
        return -1;
    }
    std::memcpy(data, first + 4, 4);
    kernel.decipher(keys, ciphertext + 8, data + 4, static_cast<std::size_t>(m) - 8);
    return length;
}

}  // namespace zv::xtea
