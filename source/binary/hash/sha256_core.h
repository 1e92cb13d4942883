// sha256_core.h -- SHA-256 (FIPS 180-2, "Secure Hash Standard") over a message
// held in memory.
#ifndef ZOVORMEL_SHA256_H
#define ZOVORMEL_SHA256_H

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr int kSha256DigestSize = 32;

// Writes the 32-byte digest of the length bytes at data to digest (H0 first,
// each state word most significant byte first).  length is 0 or more; the
// message is only read.  The blocks are compressed by selected().
void Sha256Digest(const std::uint8_t *data, std::size_t length, std::uint8_t *digest);

// The SHA-256 compression of one block: block holds the sixteen message
// words M0..M15 as host integers (it is not changed); state holds H0..H7 and
// is updated.
void Sha256Transform(std::uint32_t *state, const std::uint32_t *block);

namespace zv::sha256 {

// Compresses blocks consecutive 64-byte blocks of message bytes into the
// eight state words.
using BlockFunction = void (*)(std::uint32_t *state, const std::uint8_t *data, std::size_t blocks);

// Portable: each block's words converted to host order, then Sha256Transform.
void compressPortable(std::uint32_t *state, const std::uint8_t *data, std::size_t blocks);

// The x86 SHA extensions (SHA-NI); call only where haveShaExtensions() says so.
void compressShaExtensions(std::uint32_t *state, const std::uint8_t *data, std::size_t blocks);
bool haveShaExtensions() noexcept;

// The 64 round constants K0..K63 (generated from the cube roots of the
// first primes in sha256_core.cpp), aligned for 16-byte loads.
alignas(16) extern const std::array<std::uint32_t, 64> kRoundConstantTable;

// The fastest function this processor runs, chosen once for the process.
BlockFunction selected() noexcept;

// Sha256Digest through the given block function.
void digestWith(BlockFunction compress, const std::uint8_t *data, std::size_t length, std::uint8_t *digest);

// A digest of a message given in pieces of any size, for messages of any
// length (the bit count is kept in 64 bits).  Holds one partial block.
class Stream {
  public:
    explicit Stream(BlockFunction compress = selected()) noexcept;

    // Adds length more message bytes.
    void update(const std::uint8_t *data, std::size_t length) noexcept;

    // Writes the 32-byte digest of everything added; the stream is then
    // spent.
    void finish(std::uint8_t *digest) noexcept;

  private:
    BlockFunction compress_;
    std::uint32_t state_[8];
    std::uint8_t partial_[64];
    std::size_t used_ = 0;
    std::uint64_t bytes_ = 0;
};

}  // namespace zv::sha256

#endif
