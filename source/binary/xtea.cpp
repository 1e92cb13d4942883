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

namespace zv::xtea {

using byteorder::LoadBigEndian32;
using byteorder::LoadLittleEndian32;
using byteorder::StoreBigEndian32;
using byteorder::StoreLittleEndian32;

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
    for (int offset = 0; offset < size; offset += 8) {
        std::uint8_t *p = frame + offset;
        std::uint32_t block[2] = {LoadBigEndian32(p), LoadBigEndian32(p + 4)};
        XteaEncipher(block, key);
        StoreLittleEndian32(p, block[0]);
        StoreLittleEndian32(p + 4, block[1]);
    }
    return true;
}

int DecryptFrame(const std::uint32_t *key, std::uint8_t *buffer, int m)
{
    if (m <= 0 || m % 8 != 0) {
        return -1;
    }
    for (int offset = 0; offset < m; offset += 8) {
        std::uint8_t *p = buffer + offset;
        std::uint32_t block[2] = {LoadLittleEndian32(p), LoadLittleEndian32(p + 4)};
        XteaDecipher(block, key);
        StoreBigEndian32(p, block[0]);
        StoreBigEndian32(p + 4, block[1]);
    }
    const auto length = static_cast<std::int32_t>(LoadBigEndian32(buffer));
    if (length < 0 || length > m - 4) {
        return -1;
    }
    return length;
}

}  // namespace zv::xtea
