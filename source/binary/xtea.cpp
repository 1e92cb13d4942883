// xtea.cpp -- XTEA with 32 cycles and the library's ciphertext frame.
#include "binary/xtea.h"

#include "binary/byteorder.h"

#include <cstring>

namespace {
constexpr std::uint32_t kDelta = 0x9E3779B9;
constexpr int kCycles = 32;
}  // namespace

void XteaEncipher(std::uint32_t *block, const std::uint32_t *key)
{
    std::uint32_t y = block[0], z = block[1], sum = 0;
    for (int i = 0; i < kCycles; ++i) {
        y += (((z << 4) ^ (z >> 5)) + z) ^ (sum + key[sum & 3]);
        sum += kDelta;
        z += (((y << 4) ^ (y >> 5)) + y) ^ (sum + key[(sum >> 11) & 3]);
    }
    block[0] = y;
    block[1] = z;
}

void XteaDecipher(std::uint32_t *block, const std::uint32_t *key)
{
    std::uint32_t y = block[0], z = block[1], sum = kDelta * kCycles;
    for (int i = 0; i < kCycles; ++i) {
        z -= (((y << 4) ^ (y >> 5)) + y) ^ (sum + key[(sum >> 11) & 3]);
        sum -= kDelta;
        y -= (((z << 4) ^ (z >> 5)) + z) ^ (sum + key[sum & 3]);
    }
    block[0] = y;
    block[1] = z;
}

namespace {

using zv::byteorder::LoadBigEndian32;
using zv::byteorder::LoadLittleEndian32;
using zv::byteorder::StoreBigEndian32;
using zv::byteorder::StoreLittleEndian32;

// The 32 cycles' round keys of one key: the sums of the running total and
// the key word it selects, for the first and the second half of each cycle.
struct Schedule {
    std::uint32_t first[kCycles];
    std::uint32_t second[kCycles];

    explicit Schedule(const std::uint32_t *key) noexcept
    {
        std::uint32_t sum = 0;
        for (int i = 0; i < kCycles; ++i) {
            first[i] = sum + key[sum & 3];
            sum += kDelta;
            second[i] = sum + key[(sum >> 11) & 3];
        }
    }
};

inline std::uint32_t Mix(std::uint32_t v) noexcept
{
    return ((v << 4) ^ (v >> 5)) + v;
}

// Enciphers (or deciphers) N consecutive 8-byte blocks at p in place, words
// read with Load and written with Store.  The blocks are independent (no
// chaining), so their rounds run side by side: the lane loops become vector
// operations, and many lanes hide the latency of each round.
template <int N, bool Encipher, std::uint32_t (*Load)(const std::uint8_t *),
          void (*Store)(std::uint8_t *, std::uint32_t)>
void CipherBlocks(const Schedule &s, std::uint8_t *p) noexcept
{
    std::uint32_t y[N], z[N];
    for (int l = 0; l < N; ++l) {
        y[l] = Load(p + 8 * l);
        z[l] = Load(p + 8 * l + 4);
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
        Store(p + 8 * l, y[l]);
        Store(p + 8 * l + 4, z[l]);
    }
}

// Runs CipherBlocks over the size bytes at p (a multiple of 8): 32 blocks at
// a time, then 4, then one.
template <bool Encipher, std::uint32_t (*Load)(const std::uint8_t *),
          void (*Store)(std::uint8_t *, std::uint32_t)>
void CipherAll(const std::uint32_t *key, std::uint8_t *p, std::size_t size) noexcept
{
    const Schedule schedule(key);
    std::size_t offset = 0;
    for (; offset + 8 * 32 <= size; offset += 8 * 32) {
        CipherBlocks<32, Encipher, Load, Store>(schedule, p + offset);
    }
    for (; offset + 8 * 4 <= size; offset += 8 * 4) {
        CipherBlocks<4, Encipher, Load, Store>(schedule, p + offset);
    }
    for (; offset < size; offset += 8) {
        CipherBlocks<1, Encipher, Load, Store>(schedule, p + offset);
    }
}

}  // namespace

namespace zv::xtea {

bool KeyWords(const std::uint8_t *key, int keyLength, std::uint32_t *words)
{
    if (keyLength < kMinKeyLength || keyLength > kMaxKeyLength) {
        return false;
    }
    std::uint8_t block[16];
    std::memset(block, 0xAA, sizeof block);
    std::memcpy(block, key, static_cast<std::size_t>(keyLength));
    SwapWordsToBigEndian(block, 16);
    std::memcpy(words, block, sizeof block);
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
    if (size < 0) {
        return false;
    }
    std::memset(frame, 0, static_cast<std::size_t>(size));
    // The length word enters the cipher as the integer n: stored most
    // significant byte first here, it is read back like every data word.
    StoreBigEndian32(frame, static_cast<std::uint32_t>(n));
    if (n > 0) {
        std::memcpy(frame + 4, data, static_cast<std::size_t>(n));
    }
    CipherAll<true, LoadBigEndian32, StoreLittleEndian32>(key, frame, static_cast<std::size_t>(size));
    return true;
}

int DecryptFrame(const std::uint32_t *key, std::uint8_t *buffer, int m)
{
    if (m <= 0 || m % 8 != 0) {
        return -1;
    }
    CipherAll<false, LoadLittleEndian32, StoreBigEndian32>(key, buffer, static_cast<std::size_t>(m));
    const auto length = static_cast<std::int32_t>(LoadBigEndian32(buffer));
    if (length < 0 || length > m - 4) {
        return -1;
    }
    return length;
}

}  // namespace zv::xtea
