// sha256_core.h -- SHA-256 (FIPS 180-2, "Secure Hash Standard") over a message
// held in memory.
#ifndef ZOVORMEL_SHA256_H
#define ZOVORMEL_SHA256_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zv::sha256 {

inline constexpr int kDigestSize = 32;

// The SHA-256 compression of one block: block holds the sixteen message
// words M0..M15 as host integers (it is not changed); state holds H0..H7 and
// is updated.
void transform(std::uint32_t *state, const std::uint32_t *block);

// Compresses blocks consecutive 64-byte blocks of message bytes into the
// eight state words.
using BlockFunction = void (*)(std::uint32_t *state, const std::uint8_t *data, std::size_t blocks);

// One implementation of the block compression (the shape of cpu_core.h).
struct Kernel {
    const char *name;
    bool (*runs)() noexcept;
    BlockFunction compress;
};

// Portable: each block's words converted to host order, then transform.
void compressPortable(std::uint32_t *state, const std::uint8_t *data, std::size_t blocks);
extern const Kernel kPortableKernel;

// The x86 SHA extensions (SHA-NI); call only where haveShaExtensions() says so.
void compressShaExtensions(std::uint32_t *state, const std::uint8_t *data, std::size_t blocks);
bool haveShaExtensions() noexcept;
extern const Kernel kShaExtensionsKernel;

// Every kernel, fastest first, the portable one last.
std::span<const Kernel *const> kernels() noexcept;

// The kernel digest() and Stream use, chosen once for the process.
const Kernel &selected() noexcept;

// The 64 round constants K0..K63 (generated from the cube roots of the
// first primes in sha256_core.cpp), aligned for 16-byte loads.
alignas(16) extern const std::array<std::uint32_t, 64> kRoundConstantTable;

// Writes the 32-byte digest of the length bytes at data to out (H0 first,
// each state word most significant byte first).  length is 0 or more; the
// message is only read.  The blocks are compressed by the given kernel, by
// default the selected one.
void digest(const std::uint8_t *data, std::size_t length, std::uint8_t *out);
void digest(const std::uint8_t *data, std::size_t length, std::uint8_t *out, const Kernel &kernel);

// A digest of a message given in pieces of any size, for messages of any
// length (the bit count is kept in 64 bits).  Holds one partial block.
class Stream {
  public:
    explicit Stream(const Kernel &kernel = selected()) noexcept;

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
