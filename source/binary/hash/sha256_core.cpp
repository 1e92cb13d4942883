// sha256_core.cpp -- SHA-256 as FIPS 180-2 defines it: padding, the 64-byte
// block loop and the compression function.
#include "binary/hash/sha256_core.h"

#include "binary/common/byteorder_core.h"
#include "binary/common/cpu_core.h"

#include <array>
#include <bit>
#include <cstring>

namespace {

using u128 = unsigned __int128;

// Largest x with x^root <= value (root 2 or 3).
constexpr u128 IntegerRoot(u128 value, int root)
{
    // The bounds keep the powers inside 128 bits: the first probe is 2^63 for a square or 2^42 for
    // a cube, and either power is 2^126. The values passed in here lie below 2^105, so that probe
    // is too large and the later ones are smaller.
    u128 lo = 0, hi = u128{1} << (root == 2 ? 64 : 43);
    while (lo < hi) {
        // Rounded up, so that with hi == lo + 1 the probe is hi; rounding down would probe lo
        // again and never end.
        u128 mid = lo + (hi - lo + 1) / 2;
        u128 power = root == 2 ? mid * mid : mid * mid * mid;
        if (power <= value) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    return lo;
}

template <std::size_t N>
constexpr std::array<unsigned, N> FirstPrimes()
{
    std::array<unsigned, N> primes{};
    std::size_t found = 0;
    for (unsigned candidate = 2; found < N; ++candidate) {
        bool prime = true;
        // Trial division by the primes already found, in ascending order, stopping once the square
        // passes the candidate: a composite number has a prime factor no larger than its root.
        for (std::size_t i = 0; i < found && primes[i] * primes[i] <= candidate; ++i) {
            if (candidate % primes[i] == 0) {
                prime = false;
                break;
            }
        }
        if (prime) {
            primes[found++] = candidate;
        }
    }
    return primes;
}

// The first 32 bits of the fractional parts of the square roots (initial
// hash value) and cube roots (round constants) of the first primes.
template <std::size_t N>
constexpr std::array<std::uint32_t, N> FractionalRootBits(int root)
{
    std::array<std::uint32_t, N> words{};
    auto primes = FirstPrimes<N>();
    for (std::size_t i = 0; i < N; ++i) {
        // The root of the scaled value is the prime's root times 2^32, and the cast below drops
        // its integer part. For p = 2 and root 2 that is 0x16a09e667, leaving 0x6a09e667.
        u128 scaled = u128{primes[i]} << (32 * root);  // p * 2^(32 root)
        words[i] = static_cast<std::uint32_t>(IntegerRoot(scaled, root));
    }
    return words;
}

constexpr auto kInitialHash = FractionalRootBits<8>(2);
constexpr auto kRoundConstants = FractionalRootBits<64>(3);
static_assert(kInitialHash[0] == 0x6a09e667 && kInitialHash[7] == 0x5be0cd19);
static_assert(kRoundConstants[0] == 0x428a2f98 && kRoundConstants[63] == 0xc67178f2);

constexpr std::uint32_t Rotr(std::uint32_t x, int n)
{
    return std::rotr(x, n);
}

}  // namespace

namespace zv::sha256 {

void transform(std::uint32_t *state, const std::uint32_t *block)
{
    std::uint32_t w[64];
    for (int t = 0; t < 16; ++t) {
        w[t] = block[t];
    }
    // Ascending order matters: from t = 18 on, w[t - 2] is itself a word made by this loop.
    for (int t = 16; t < 64; ++t) {
        std::uint32_t s0 = Rotr(w[t - 15], 7) ^ Rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
        std::uint32_t s1 = Rotr(w[t - 2], 17) ^ Rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
        w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int t = 0; t < 64; ++t) {
        std::uint32_t S1 = Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25);
        std::uint32_t ch = (e & f) ^ (~e & g);
        std::uint32_t t1 = h + S1 + ch + kRoundConstants[t] + w[t];
        std::uint32_t S0 = Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22);
        std::uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
        std::uint32_t t2 = S0 + maj;
        // The shift runs from h down to a so that each variable takes its neighbour's old value;
        // t1 and t2 were computed from the old values beforehand.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // The block's result is added to the state it started from, modulo 2^32, so state carries the
    // chain from one block to the next.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

// The round constants for the fast paths, four to a 16-byte vector.
alignas(16) const std::array<std::uint32_t, 64> kRoundConstantTable = kRoundConstants;

void compressPortable(std::uint32_t *state, const std::uint8_t *data, std::size_t blocks)
{
    std::uint32_t block[16];
    for (; blocks > 0; --blocks, data += 64) {
        // The copy lets data have any alignment and leaves the caller's bytes unchanged, since the
        // swap works in place.
        std::memcpy(block, data, 64);
        SwapWordsToBigEndian(block, 64);
        transform(state, block);
    }
}

const Kernel kPortableKernel{"portable", cpu::Everywhere, compressPortable};
const Kernel kShaExtensionsKernel{"SHA extensions", haveShaExtensions, compressShaExtensions};

namespace {

constexpr const Kernel *kAll[] = {&kShaExtensionsKernel, &kPortableKernel};

}  // namespace

std::span<const Kernel *const> kernels() noexcept
{
    return kAll;
}

const Kernel &selected() noexcept
{
    // A function-local static is initialised once, even when several threads make the first call
    // together.
    static const Kernel &chosen = cpu::FirstRunnable(kernels());
    return chosen;
}

namespace {

// The end of a message of bytes bytes in all: its last used bytes (fewer
// than 64) at last, the 0x80 marker, zero fill and the message's length in
// bits, most significant byte first, in one final block when used <= 55 or
// two otherwise; then the digest from the state words.
void Finish(BlockFunction compress, std::uint32_t *state, const std::uint8_t *last, std::size_t used,
            std::uint64_t bytes, std::uint8_t *digest) noexcept
{
    std::uint8_t tail[128] = {};
    // With no bytes left over, last may be null, which memcpy must not be given even for a zero
    // count.
    if (used > 0) {
        std::memcpy(tail, last, used);
    }
    tail[used] = 0x80;
    // The marker and the length field take 9 bytes, so 55 + 9 just fills one block. With used = 56
    // the length goes to offset 120, in the second block.
    const std::size_t tailBlocks = used <= 55 ? 1 : 2;
    std::uint8_t *lengthField = tail + tailBlocks * 64 - 8;
    const std::uint64_t bits = bytes << 3;
    zv::byteorder::StoreBigEndian32(lengthField, static_cast<std::uint32_t>(bits >> 32));
    zv::byteorder::StoreBigEndian32(lengthField + 4, static_cast<std::uint32_t>(bits));
    compress(state, tail, tailBlocks);
    for (int i = 0; i < 8; ++i) {
        zv::byteorder::StoreBigEndian32(digest + 4 * i, state[i]);
    }
}

}  // namespace

void digest(const std::uint8_t *data, std::size_t length, std::uint8_t *out)
{
    digest(data, length, out, selected());
}

void digest(const std::uint8_t *data, std::size_t length, std::uint8_t *out, const Kernel &kernel)
{
    const BlockFunction compress = kernel.compress;
    std::uint32_t state[8];
    for (int i = 0; i < 8; ++i) {
        state[i] = kInitialHash[i];
    }
    // Below 64 bytes the block count is 0 and state stays at its initial value. A length of 130
    // compresses two blocks here and leaves 2 bytes for Finish.
    compress(state, data, length / 64);
    const std::size_t whole = length & ~std::size_t{63};
    Finish(compress, state, data + whole, length - whole, length, out);
}

Stream::Stream(const Kernel &kernel) noexcept : compress_(kernel.compress)
{
    for (int i = 0; i < 8; ++i) {
        state_[i] = kInitialHash[i];
    }
}

void Stream::update(const std::uint8_t *data, std::size_t length) noexcept
{
    // Returning early also keeps a null data pointer with a zero length away from memcpy.
    if (length == 0) {
        return;
    }
    bytes_ += length;
    // A partial block must be completed before later bytes are compressed. With used_ = 60 and 70
    // new bytes, 4 complete it, 64 go straight through below and 2 are kept.
    if (used_ > 0) {
        const std::size_t take = length < 64 - used_ ? length : 64 - used_;
        std::memcpy(partial_ + used_, data, take);
        used_ += take;
        data += take;
        length -= take;
        // Still short of a block, so all the input has been stored. Between calls used_ stays
        // below 64, as Finish requires.
        if (used_ < 64) {
            return;
        }
        compress_(state_, partial_, 1);
        used_ = 0;
    }
    // Whole blocks straight from the caller's bytes.
    compress_(state_, data, length / 64);
    data += length & ~std::size_t{63};
    length %= 64;
    if (length > 0) {
        std::memcpy(partial_, data, length);
        used_ = length;
    }
}

void Stream::finish(std::uint8_t *digest) noexcept
{
    // The padding is compressed into state_ itself while used_ and bytes_ keep their values, so a
    // second call would not give the same digest.
    Finish(compress_, state_, partial_, used_, bytes_, digest);
}

}  // namespace zv::sha256
