// SHA-256: FIPS 180-2 vectors, the lengths around the padding boundary,
// the compression function on its own, and OpenSSL's digest over random
// messages as an independent oracle.
#include "binary/hash/sha256_core.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Hex(const std::uint8_t *bytes, std::size_t count)
{
    std::string text;
    // Two hex digits and the terminating NUL that snprintf writes.
    char pair[3];
    for (std::size_t i = 0; i < count; ++i) {
        // The width of 2 with zero fill keeps leading zeros: byte 0x0a gives "0a", so the text has
        // exactly two characters for each byte.
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        text += pair;
    }
    return text;
}

// Every kernel this processor runs; each must give the same digests.
std::vector<const zv::sha256::Kernel *> Implementations()
{
    std::vector<const zv::sha256::Kernel *> all;
    for (const zv::sha256::Kernel *kernel : zv::sha256::kernels()) {
        // Kernels that this processor cannot run are dropped, so callers may use each kernel
        // returned without asking again.
        if (kernel->runs()) {
            all.push_back(kernel);
        }
    }
    return all;
}

// The digest of message from digest(), checked to be the same through
// every kernel.
std::string DigestHex(const std::string &message)
{
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(message.data());
    std::uint8_t digest[zv::sha256::kDigestSize];
    // The call that names no kernel gives the reference text; the loop below then repeats the
    // digest with each kernel named.
    zv::sha256::digest(bytes, message.size(), digest);
    std::string hex = Hex(digest, sizeof digest);
    for (const zv::sha256::Kernel *kernel : Implementations()) {
        std::uint8_t other[zv::sha256::kDigestSize];
        zv::sha256::digest(bytes, message.size(), other, *kernel);
        // A mismatch names the kernel and the length, since the caller sees only the returned
        // text.
        EXPECT_EQ(Hex(other, sizeof other), hex) << kernel->name << ", length " << message.size();
    }
    return hex;
}

struct Vector {
    std::string message;
    // Lower-case hex, as Hex writes it, because the two are compared as text.
    const char *digest;
};

TEST(Sha256, PublishedVectors)
{
    // The lengths are 3, 0, 56, 112 and 1000000 bytes. At 56 the 0x80 byte and the 8-byte length
    // no longer fit the block (56 + 1 + 8 = 65), and 1000000 is exactly 15625 blocks of 64, so its
    // padding takes a block of its own.
    const Vector vectors[] = {
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrs"
         "mnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto &v : vectors) {
        EXPECT_EQ(DigestHex(v.message), v.digest) << "length " << v.message.size();
    }
}

// A last block of up to 55 bytes takes one final compression, one of 56 to
// 63 bytes takes two.
TEST(Sha256, PaddingBoundaries)
{
    // 55 is the longest tail that fits: 55 + 1 + 8 = 64. At 64 the data ends on a block boundary
    // and a block of pure padding follows; 65 leaves one byte for the last block.
    const std::pair<int, const char *> vectors[] = {
        {55, "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {56, "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {63, "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {64, "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {65, "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
    };
    for (const auto &[length, digest] : vectors) {
        EXPECT_EQ(DigestHex(std::string(static_cast<std::size_t>(length), 'a')), digest) << length;
    }
}

TEST(Sha256, TransformOfOnePaddedBlock)
{
    // "abc" padded by hand, as host words: one compression from the initial
    // value gives the digest state; the block is not changed.
    std::uint32_t block[16] = {0x61626380};
    // The message length in bits, 3 * 8 = 24. Word 14, the high half of that length, stays 0, and
    // the first word holds 'a', 'b', 'c' and the padding byte 0x80.
    block[15] = 24;
    const std::uint32_t copy0 = block[0];
    std::uint32_t state[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                              0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    // Updates state in place, so the initial value must be set just before.
    zv::sha256::transform(state, block);
    // The published digest of "abc" read as eight big-endian words.
    const std::uint32_t expected[8] = {0xba7816bf, 0x8f01cfea, 0x414140de, 0x5dae2223,
                                       0xb00361a3, 0x96177a9c, 0xb410ff61, 0xf20015ad};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(state[i], expected[i]) << i;
    }
    // The first and last words, the two that are not zero, stand for the whole block in this
    // check.
    EXPECT_EQ(block[0], copy0);
    EXPECT_EQ(block[15], 24u);
}

std::vector<std::uint8_t> OpenSslDigest(const std::vector<std::uint8_t> &message)
{
    // Starts with room for the largest digest OpenSSL knows and is cut below to the size
    // EVP_Digest reports, 32 bytes for SHA-256, so that whole vectors can be compared.
    std::vector<std::uint8_t> digest(EVP_MAX_MD_SIZE);
    unsigned int size = 0;
    EXPECT_EQ(EVP_Digest(message.data(), message.size(), digest.data(), &size, EVP_sha256(), nullptr), 1);
    digest.resize(size);
    return digest;
}

TEST(Sha256, AgreesWithOpenSslOnRandomMessages)
{
    // A fixed seed gives the same messages in each run, so a reported length is enough to
    // reproduce a failure.
    std::mt19937 random(20240607);
    std::vector<std::size_t> lengths;
    // Runs through each possible tail length of a 64-byte block several times, from the empty
    // message up to four full blocks and 44 bytes.
    for (std::size_t n = 0; n <= 300; ++n) {
        lengths.push_back(n);
    }
    // Longer runs of blocks with different tails: 4096 ends on a block boundary, 4095 is one byte
    // short of it, 65537 one byte past, and the last length leaves 61 bytes, which need a second
    // padding block.
    for (std::size_t n : {1000u, 4095u, 4096u, 65537u, 1u << 20, (3u << 20) + 61}) {
        lengths.push_back(n);
    }
    for (std::size_t n : lengths) {
        std::vector<std::uint8_t> message(n);
        for (auto &b : message) {
            b = static_cast<std::uint8_t>(random());
        }
        const auto expected = OpenSslDigest(message);
        for (const zv::sha256::Kernel *kernel : Implementations()) {
            std::uint8_t ours[zv::sha256::kDigestSize];
            // For n = 0 the vector's data() may be null, so this also covers an empty message
            // without a buffer.
            zv::sha256::digest(message.data(), n, ours, *kernel);
            EXPECT_EQ(std::vector<std::uint8_t>(ours, ours + sizeof ours), expected) << kernel->name << ", length " << n;
        }
    }
}

TEST(Sha256, EveryByteValue)
{
    std::vector<std::uint8_t> message(256 * 3);
    for (std::size_t i = 0; i < message.size(); ++i) {
        // Counts down from 255 to 0 three times over 768 bytes, or 12 whole blocks, so high byte
        // values reach many positions within a word.
        message[i] = static_cast<std::uint8_t>(255 - i % 256);
    }
    for (const zv::sha256::Kernel *kernel : Implementations()) {
        std::uint8_t ours[zv::sha256::kDigestSize];
        zv::sha256::digest(message.data(), message.size(), ours, *kernel);
        EXPECT_EQ(std::vector<std::uint8_t>(ours, ours + sizeof ours), OpenSslDigest(message)) << kernel->name;
    }
}

// A message fed in random pieces (empty ones, pieces within one block,
// pieces across several) gives the digest of the whole, through every block
// function.
TEST(Sha256Stream, PiecesGiveTheDigestOfTheWhole)
{
    std::mt19937 random(321);
    for (int round = 0; round < 200; ++round) {
        // From 0 to 4999 bytes; with 0 the loop below makes no update and finish comes straight
        // after construction.
        std::vector<std::uint8_t> message(random() % 5000);
        for (auto &b : message) {
            b = static_cast<std::uint8_t>(random());
        }
        const auto expected = OpenSslDigest(message);
        for (const zv::sha256::Kernel *kernel : Implementations()) {
            // Each kernel gets a fresh stream and the same message, but cut differently, since the
            // generator runs on between kernels.
            zv::sha256::Stream stream(*kernel);
            for (std::size_t offset = 0; offset < message.size();) {
                // About one piece in three has 0 to 3 bytes, the others up to 299, more than four
                // blocks. An empty piece leaves offset where it is and the loop draws again.
                std::size_t piece = random() % 3 == 0 ? random() % 4 : random() % 300;
                // Keeps the piece within the message, so offset ends exactly at its size.
                piece = std::min(piece, message.size() - offset);
                stream.update(message.data() + offset, piece);
                offset += piece;
            }
            std::uint8_t ours[zv::sha256::kDigestSize];
            stream.finish(ours);
            ASSERT_EQ(std::vector<std::uint8_t>(ours, ours + sizeof ours), expected)
                << kernel->name << ", length " << message.size();
        }
    }
}

// A message of more than 2^32 bits: the high word of the bit count, which
// no byte array can reach, against OpenSSL fed the same pieces.
TEST(Sha256Stream, BitCountBeyond32Bits)
{
    std::vector<std::uint8_t> piece(1 << 20);
    for (std::size_t i = 0; i < piece.size(); ++i) {
        // The i * 7 part repeats every 256 bytes; adding i >> 12 shifts the pattern every 4096
        // bytes, so the blocks are not all alike.
        piece[i] = static_cast<std::uint8_t>(i * 7 + (i >> 12));
    }
    const std::size_t pieces = 513;  // 513 MiB = 0x100800000 bits
    zv::sha256::Stream stream;
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    ASSERT_EQ(EVP_DigestInit_ex(context, EVP_sha256(), nullptr), 1);
    for (std::size_t i = 0; i < pieces; ++i) {
        // The last piece is 9 bytes short, so the message ends 55 bytes into a block, the longest
        // tail with room for the padding. The total is still 4303355832 bits, above 2^32.
        stream.update(piece.data(), piece.size() - (i == pieces - 1 ? 9 : 0));
        EVP_DigestUpdate(context, piece.data(), piece.size() - (i == pieces - 1 ? 9 : 0));
    }
    std::uint8_t ours[zv::sha256::kDigestSize], theirs[EVP_MAX_MD_SIZE];
    unsigned theirLength = 0;
    stream.finish(ours);
    EVP_DigestFinal_ex(context, theirs, &theirLength);
    EVP_MD_CTX_free(context);
    // Checked before the comparison, because theirs has room for longer digests and only
    // theirLength bytes of it are set.
    ASSERT_EQ(theirLength, static_cast<unsigned>(zv::sha256::kDigestSize));
    EXPECT_EQ(Hex(ours, sizeof ours), Hex(theirs, theirLength));
}

TEST(Sha256, ThisProcessorsFastPathIsChosen)
{
    // Compares addresses: selected() must return the very kernel object expected, since equal
    // digests would not show which one was picked.
    EXPECT_EQ(&zv::sha256::selected(),
              zv::sha256::haveShaExtensions() ? &zv::sha256::kShaExtensionsKernel : &zv::sha256::kPortableKernel);
}

}  // namespace
