// sha256_fuzz.cpp -- zv::sha256::digest, and the digest through each block
// function (portable, and the x86 SHA extensions where the processor has
// them), and the digest fed in pieces (their sizes drawn from the message's
// own bytes), against OpenSSL's SHA-256 on any message.
#include "binary/hash/sha256_core.h"

#include <openssl/sha.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // A copy of exactly the message's size, so that a read beyond its end
    // is seen by the sanitizer.
    std::unique_ptr<std::uint8_t[]> message(new std::uint8_t[size == 0 ? 1 : size]);
    std::memcpy(message.get(), data, size);
    std::uint8_t ours[32], theirs[32];
    zv::sha256::digest(message.get(), size, ours);
    SHA256(message.get(), size, theirs);
    if (std::memcmp(ours, theirs, sizeof ours) != 0) {
        std::abort();
    }
    for (const zv::sha256::Kernel *kernel : zv::sha256::kernels()) {
        if (!kernel->runs()) {
            continue;
        }
        zv::sha256::digest(message.get(), size, ours, *kernel);
        if (std::memcmp(ours, theirs, sizeof ours) != 0) {
            std::abort();
        }
    }
    // In pieces: each byte b of the message, in turn, cuts the next piece of
    // 1 + b bytes, with an empty update before pieces of odd length.
    zv::sha256::Stream stream;
    for (std::size_t offset = 0, i = 0; offset < size; ++i) {
        std::size_t piece = 1 + std::size_t{message[i % size]};
        piece = piece < size - offset ? piece : size - offset;
        if (piece % 2 == 1) {
            stream.update(message.get() + offset, 0);
        }
        stream.update(message.get() + offset, piece);
        offset += piece;
    }
    stream.finish(ours);
    if (std::memcmp(ours, theirs, sizeof ours) != 0) {
        std::abort();
    }
    return 0;
}
