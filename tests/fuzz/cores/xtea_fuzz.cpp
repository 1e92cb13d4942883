// xtea_fuzz.cpp -- the cipher frame of binary/cipher/xtea_core.h fed arbitrary bytes and
// keys: decrypting anything must stay inside the buffer and report a length
// that fits it, encrypting must round-trip, the block cipher must agree
// with the published XTEA routine, and every vector kernel this processor
// runs must give the portable kernel's bytes in both directions.
//
// Input: one byte of key length (0 to 20 are tried), the key bytes, then
// the data.
#include "binary/cipher/xtea_core.h"
#include "../../support/xtea_reference.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// Needham and Wheeler's XTEA encipher, 32 cycles.
void ReferenceEncipher(std::uint32_t v[2], const std::uint32_t k[4])
{
    std::uint32_t y = v[0], z = v[1], sum = 0;
    const std::uint32_t delta = 0x9E3779B9u;
    for (int n = 0; n < 32; ++n) {
        y += (((z << 4) ^ (z >> 5)) + z) ^ (sum + k[sum & 3]);
        sum += delta;
        z += (((y << 4) ^ (y >> 5)) + y) ^ (sum + k[(sum >> 11) & 3]);
    }
    v[0] = y;
    v[1] = z;
}

std::uint32_t LittleEndianWord(const std::uint8_t *p)
{
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1) {
        return 0;
    }
    std::size_t keyLength = data[0] % 21;
    if (size < 1 + keyLength) {
        return 0;
    }
    const std::uint8_t *keyBytes = data + 1;
    const std::uint8_t *rest = data + 1 + keyLength;
    int n = static_cast<int>(size - 1 - keyLength);

    std::uint32_t key[4] = {1, 2, 3, 4};
    bool keyOk = zv::xtea::KeyWords(keyBytes, static_cast<int>(keyLength), key);
    if (keyOk != (keyLength >= 1 && keyLength <= 16)) {
        std::abort();
    }
    if (!keyOk) {
        if (key[0] != 1 || key[1] != 2 || key[2] != 3 || key[3] != 4) {
            std::abort();  // a refused key must leave the words alone
        }
        return 0;
    }

    // Deciphering arbitrary bytes, in a buffer of exactly their size.
    {
        std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[n == 0 ? 1 : n]);
        std::memcpy(buffer.get(), rest, static_cast<std::size_t>(n));
        int length = zv::xtea::DecryptFrame(key, buffer.get(), n);
        if (n == 0 || n % 8 != 0) {
            if (length != -1 || std::memcmp(buffer.get(), rest, static_cast<std::size_t>(n)) != 0) {
                std::abort();
            }
        } else if (length < -1 || length > n - 4) {
            std::abort();
        }
    }

    // Round trip, and the first block against the reference cipher.
    int frameSize = zv::xtea::FrameSize(n);
    if (frameSize < 8 || frameSize % 8 != 0 || frameSize < n + 4 || frameSize > n + 11) {
        std::abort();
    }
    std::unique_ptr<std::uint8_t[]> frame(new std::uint8_t[static_cast<std::size_t>(frameSize)]);
    if (!zv::xtea::EncryptFrame(key, rest, n, frame.get())) {
        std::abort();
    }
    std::uint8_t plain[8] = {};
    std::memcpy(plain + 4, rest, static_cast<std::size_t>(n < 4 ? n : 4));
    std::uint32_t block[2] = {static_cast<std::uint32_t>(n),
                              (std::uint32_t{plain[4]} << 24) | (std::uint32_t{plain[5]} << 16) |
                                  (std::uint32_t{plain[6]} << 8) | plain[7]};
    ReferenceEncipher(block, key);
    if (LittleEndianWord(frame.get()) != block[0] || LittleEndianWord(frame.get() + 4) != block[1]) {
        std::abort();
    }
    // Every kernel: the same ciphertext as the portable one, and back.
    const std::size_t bytes = static_cast<std::size_t>(frameSize);
    std::unique_ptr<std::uint8_t[]> portable(new std::uint8_t[bytes]);
    std::unique_ptr<std::uint8_t[]> other(new std::uint8_t[bytes]);
    zv::xtea::EncryptFrame(key, rest, n, portable.get(), zv::xtea::kPortableKernel);
    for (const zv::xtea::Kernel *kernel : zv::xtea::kernels()) {
        if (!kernel->runs() || kernel == &zv::xtea::kPortableKernel) {
            continue;
        }
        zv::xtea::EncryptFrame(key, rest, n, other.get(), *kernel);
        if (std::memcmp(other.get(), portable.get(), bytes) != 0) {
            std::abort();
        }
        std::unique_ptr<std::uint8_t[]> plain(new std::uint8_t[bytes - 4]);
        if (zv::xtea::DecryptFrameTo(key, other.get(), frameSize, plain.get(), *kernel) != n ||
            std::memcmp(plain.get(), rest, static_cast<std::size_t>(n)) != 0) {
            std::abort();
        }
        // Arbitrary bytes deciphered in place agree with the portable kernel.
        if (n > 0 && n % 8 == 0) {
            std::memcpy(other.get(), rest, static_cast<std::size_t>(n));
            std::memcpy(portable.get(), rest, static_cast<std::size_t>(n));
            const zv::xtea::RoundKeys keys(key);
            kernel->decipher(keys, other.get(), other.get(), static_cast<std::size_t>(n));
            zv::xtea::decipherPortable(keys, portable.get(), portable.get(), static_cast<std::size_t>(n));
            if (std::memcmp(other.get(), portable.get(), static_cast<std::size_t>(n)) != 0) {
                std::abort();
            }
            zv::xtea::EncryptFrame(key, rest, n, portable.get(), zv::xtea::kPortableKernel);
        }
    }

    int length = zv::xtea::DecryptFrame(key, frame.get(), frameSize);
    if (length != n || std::memcmp(frame.get() + 4, rest, static_cast<std::size_t>(n)) != 0) {
        std::abort();
    }
    return 0;
}
