// XTEA blocks and the ciphertext frame: published block vectors, Crypto++'s
// XTEA (32 cycles, big-endian blocks) as an independent oracle for blocks and
// for the whole frame format, the frame size rule, round trips and the
// rejection of a length word that does not fit the data.
#include "binary/common/byteorder_core.h"
#include "binary/cipher/xtea_core.h"
#include "../support/xtea_reference.h"

#include <cryptopp/tea.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using zv::byteorder::LoadBigEndian32;
using zv::byteorder::StoreBigEndian32;
using zv::byteorder::StoreLittleEndian32;
using Bytes = std::vector<std::uint8_t>;

// Takes two digits at a time, so "4142" becomes 0x41, 0x42. The bound i + 1 < size drops an
// unpaired last digit, and an empty string gives no bytes. std::stoul throws if a pair does not
// start with a number.
Bytes FromHex(const std::string &hex)
{
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// Joins each four bytes with the first as the most significant: 41 42 43 44 becomes 0x41424344.
// There is no bounds check, so bytes must hold at least 4 * count bytes.
void WordsOf(const Bytes &bytes, std::uint32_t *words, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        words[i] = LoadBigEndian32(bytes.data() + 4 * i);
    }
}

TEST(Xtea, PublishedBlockVectors)
{
    // key, plaintext, ciphertext; blocks and key words big-endian.
    const char *vectors[][3] = {
        {"000102030405060708090a0b0c0d0e0f", "4142434445464748", "497df3d072612cb5"},
        {"000102030405060708090a0b0c0d0e0f", "4141414141414141", "e78f2d13744341d8"},
        {"000102030405060708090a0b0c0d0e0f", "5a5b6e278948d77f", "4141414141414141"},
        {"00000000000000000000000000000000", "4142434445464748", "a0390589f8b8efa5"},
        {"00000000000000000000000000000000", "4141414141414141", "ed23375a821a8c2d"},
        {"00000000000000000000000000000000", "70e1225d6e4e7655", "4141414141414141"},
    };
    for (const auto &v : vectors) {
        std::uint32_t key[4], plain[2], cipher[2];
        WordsOf(FromHex(v[0]), key, 4);
        WordsOf(FromHex(v[1]), plain, 2);
        WordsOf(FromHex(v[2]), cipher, 2);
        // A copy, because both block functions work in place. The decipher step below starts from
        // what the encipher step left here and must lead back to plain.
        std::uint32_t block[2] = {plain[0], plain[1]};
        XteaEncipher(block, key);
        EXPECT_EQ(block[0], cipher[0]) << v[1];
        EXPECT_EQ(block[1], cipher[1]) << v[1];
        XteaDecipher(block, key);
        EXPECT_EQ(block[0], plain[0]) << v[1];
        EXPECT_EQ(block[1], plain[1]) << v[1];
    }
}

TEST(Xtea, BlocksAgreeWithCryptoPP)
{
    // The fixed seed gives the same keys and blocks on each run, so the round number printed on a
    // failure is enough to find the case again.
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        Bytes key(16), plain(8), expected(8), back(8);
        for (auto &b : key) b = static_cast<std::uint8_t>(random());
        for (auto &b : plain) b = static_cast<std::uint8_t>(random());
        CryptoPP::XTEA::Encryption(key.data(), key.size()).ProcessBlock(plain.data(), expected.data());

        std::uint32_t keyWords[4], block[2], cipher[2];
        WordsOf(key, keyWords, 4);
        WordsOf(plain, block, 2);
        WordsOf(expected, cipher, 2);
        XteaEncipher(block, keyWords);
        ASSERT_EQ(block[0], cipher[0]) << round;
        ASSERT_EQ(block[1], cipher[1]) << round;

        CryptoPP::XTEA::Decryption(key.data(), key.size()).ProcessBlock(plain.data(), back.data());
        // The block is loaded again because XteaEncipher overwrote it. Deciphering the plain bytes
        // rather than the ciphertext compares XteaDecipher with the oracle directly, not just as
        // the inverse of XteaEncipher.
        WordsOf(plain, block, 2);
        XteaDecipher(block, keyWords);
        // From here cipher holds the oracle's deciphered words, no longer its ciphertext.
        WordsOf(back, cipher, 2);
        ASSERT_EQ(block[0], cipher[0]) << round;
        ASSERT_EQ(block[1], cipher[1]) << round;
    }
}

TEST(XteaFrame, KeyWordsFillWithAA)
{
    // Starting values that differ from the key's words, so that a write by a refused call would
    // show.
    std::uint32_t words[4] = {1, 2, 3, 4};
    // One byte more than the longest key accepted, so that the call with length 17 still names
    // bytes that exist. Lengths 1 to 16 are valid.
    const std::uint8_t key[17] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                                  0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x10};
    EXPECT_FALSE(zv::xtea::KeyWords(key, 0, words));
    EXPECT_FALSE(zv::xtea::KeyWords(key, 17, words));
    EXPECT_FALSE(zv::xtea::KeyWords(key, -1, words));
    EXPECT_EQ(words[0], 1u);  // left alone on failure

    ASSERT_TRUE(zv::xtea::KeyWords(key, 16, words));
    EXPECT_EQ(words[0], 0x00010203u);
    EXPECT_EQ(words[3], 0x0c0d0e0fu);
    ASSERT_TRUE(zv::xtea::KeyWords(key, 5, words));
    EXPECT_EQ(words[0], 0x00010203u);
    // Five key bytes fill word 0 and only the top byte of word 1; the fill supplies the other
    // three bytes and the two words after it.
    EXPECT_EQ(words[1], 0x04AAAAAAu);
    EXPECT_EQ(words[2], 0xAAAAAAAAu);
    EXPECT_EQ(words[3], 0xAAAAAAAAu);
}

TEST(XteaFrame, SizeRule)
{
    // A frame is the four-byte length word plus the data, rounded up to whole eight-byte blocks.
    // So n = 4 makes 8 bytes and fits one block, while n = 5 makes 9 and needs 16. At the upper
    // end 2147483636 + 4 = 2147483640 is the last multiple of 8 below 2^31; one byte more would
    // round up to 2^31 itself. Sizes that cannot be given are -1.
    const std::pair<std::int64_t, int> sizes[] = {
        {0, 8}, {4, 8}, {5, 16}, {12, 16}, {13, 24}, {20, 24}, {21, 32},
        // The largest data whose frame fits a signed 32-bit count, and the
        // first that does not.
        {2147483636, 2147483640}, {2147483637, -1}, {2147483647, -1},
        {-1, -1}, {std::int64_t{1} << 40, -1},
    };
    for (const auto &[n, size] : sizes) {
        EXPECT_EQ(zv::xtea::FrameSize(n), size) << n;
    }
    EXPECT_EQ(zv::xtea::FrameSize(zv::xtea::kMaxDataLength), 2147483640);
}

// The whole format, rebuilt from its description with Crypto++ doing the
// enciphering: frame = n big-endian, data, zero fill; each block enciphered
// as a big-endian block; each cipher word stored least significant byte
// first.
Bytes ExpectedCiphertext(const Bytes &key, const Bytes &data)
{
    // Filling first and copying over it leaves 0xAA after a short key. The key must not be longer
    // than 16 bytes, or the copy runs past the block.
    Bytes keyBlock(16, 0xAA);
    std::copy(key.begin(), key.end(), keyBlock.begin());
    // The same as n + 4 rounded up to a multiple of 8: n = 4 gives (7 & ~7) + 8 = 8, n = 5 gives
    // (8 & ~7) + 8 = 16. It is worked out here without FrameSize, so the two can disagree.
    const std::size_t size = ((data.size() + 3) & ~std::size_t{7}) + 8;
    Bytes frame(size, 0);
    StoreBigEndian32(frame.data(), static_cast<std::uint32_t>(data.size()));
    std::copy(data.begin(), data.end(), frame.begin() + 4);
    CryptoPP::XTEA::Encryption cipher(keyBlock.data(), keyBlock.size());
    Bytes out(size);
    for (std::size_t off = 0; off < size; off += 8) {
        cipher.ProcessBlock(frame.data() + off, out.data() + off);
    }
    // Crypto++ writes each cipher word most significant byte first. Swapping the outer and the
    // inner pair of bytes reverses each word into the order of the frame.
    for (std::size_t off = 0; off < size; off += 4) {
        std::swap(out[off], out[off + 3]);
        std::swap(out[off + 1], out[off + 2]);
    }
    return out;
}

// Every kernel this processor runs.
std::vector<const zv::xtea::Kernel *> Kernels()
{
    std::vector<const zv::xtea::Kernel *> all;
    for (const zv::xtea::Kernel *kernel : zv::xtea::kernels()) {
        if (kernel->runs()) {
            all.push_back(kernel);
        }
    }
    return all;
}

TEST(XteaFrame, ThisProcessorsFastestKernelIsChosen)
{
    const zv::xtea::Kernel *fastest = zv::xtea::haveAvx512() ? &zv::xtea::kAvx512Kernel
                                      : zv::xtea::haveAvx2() ? &zv::xtea::kAvx2Kernel
                                                             : &zv::xtea::kPortableKernel;
    EXPECT_EQ(&zv::xtea::selected(), fastest);
}

TEST(XteaFrame, FormatAgreesWithCryptoPPAndRoundTrips)
{
    // Every length up to 140, and lengths around the sizes at which the
    // kernels change how many blocks they cipher at once (4, 8, 16, 24, 32,
    // 48, 64 and 128 blocks: 32 to 1024 bytes) and at which the data
    // starts being read in place (512), with frames of several such groups
    // and tails, through every kernel.
    std::vector<int> lengths;
    for (int n = 0; n <= 140; ++n) {
        lengths.push_back(n);
    }
    for (int n : {251, 252, 253, 259, 260, 283, 284, 507, 508, 509, 510, 511, 512, 513, 515, 516, 517, 520, 521,
                  1000, 1020, 1021, 1024, 1025, 1532, 1533, 2043, 4133}) {
        lengths.push_back(n);
    }
    std::mt19937 random(11);
    for (const zv::xtea::Kernel *kernel : Kernels())
    for (int n : lengths) {
        // Key lengths run from 1 to 16, the range KeyWords accepts. Both key and data are drawn
        // anew for each kernel and length.
        Bytes key(1 + random() % 16), data(static_cast<std::size_t>(n));
        for (auto &b : key) b = static_cast<std::uint8_t>(random());
        for (auto &b : data) b = static_cast<std::uint8_t>(random());
        if (n % 3 == 0 && n > 0) {
            data.back() = 0;  // trailing zero bytes survive the zero fill
        }
        std::uint32_t keyWords[4];
        ASSERT_TRUE(zv::xtea::KeyWords(key.data(), static_cast<int>(key.size()), keyWords));

        Bytes frame(static_cast<std::size_t>(zv::xtea::FrameSize(n)));
        ASSERT_TRUE(zv::xtea::EncryptFrame(keyWords, data.data(), n, frame.data(), *kernel));
        ASSERT_EQ(frame, ExpectedCiphertext(key, data)) << kernel->name << ", length " << n;

        // Room for everything after the length word, zero fill included: n = 5 has a frame of 16
        // bytes and takes 12 here, of which only the first 5 are compared.
        Bytes plain(frame.size() - 4);
        ASSERT_EQ(zv::xtea::DecryptFrameTo(keyWords, frame.data(), static_cast<int>(frame.size()), plain.data(), *kernel), n);
        ASSERT_EQ(Bytes(plain.begin(), plain.begin() + n), data) << kernel->name << ", length " << n;
        // Deciphers in place and leaves the data behind the length word, at frame + 4. It has to
        // come after DecryptFrameTo, which still needs the ciphertext in frame.
        ASSERT_EQ(zv::xtea::DecryptFrame(keyWords, frame.data(), static_cast<int>(frame.size()), *kernel), n);
        ASSERT_EQ(Bytes(frame.begin() + 4, frame.begin() + 4 + n), data) << kernel->name << ", length " << n;
    }
}

// The calls without a kernel, as the commands make them: frames of one or two
// blocks take a path of their own (round keys made as the rounds go), longer
// ones the selected kernel; both must give the format, and deciphering must
// reject a length word that does not fit, at every length around the switch.
TEST(XteaFrame, DefaultPathAgreesWithCryptoPPAtShortLengths)
{
    std::mt19937 random(23);
    for (int n = 0; n <= 40; ++n) {
        Bytes key(1 + random() % 16), data(static_cast<std::size_t>(n));
        for (auto &b : key) b = static_cast<std::uint8_t>(random());
        for (auto &b : data) b = static_cast<std::uint8_t>(random());
        std::uint32_t keyWords[4];
        ASSERT_TRUE(zv::xtea::KeyWords(key.data(), static_cast<int>(key.size()), keyWords));
        Bytes frame(static_cast<std::size_t>(zv::xtea::FrameSize(n)));
        ASSERT_TRUE(zv::xtea::EncryptFrame(keyWords, data.data(), n, frame.data()));
        ASSERT_EQ(frame, ExpectedCiphertext(key, data)) << "length " << n;
        Bytes plain(frame.size() - 4);
        ASSERT_EQ(zv::xtea::DecryptFrameTo(keyWords, frame.data(), static_cast<int>(frame.size()), plain.data()), n);
        ASSERT_EQ(Bytes(plain.begin(), plain.begin() + n), data) << "length " << n;
        // Under another key the length word comes out as noise: accepted only
        // when it happens to fit, and then never beyond the buffer.
        std::uint32_t otherWords[4] = {keyWords[0] ^ 1u, keyWords[1], keyWords[2], keyWords[3]};
        Bytes other(frame.size() - 4, 0x5A);
        int got = zv::xtea::DecryptFrameTo(otherWords, frame.data(), static_cast<int>(frame.size()), other.data());
        ASSERT_TRUE(got == -1 || (got >= 0 && got <= static_cast<int>(frame.size()) - 4)) << "length " << n;
    }
}

// Every vector kernel against the portable one in both directions, in place
// and from one buffer to another, on random bytes of random whole-block
// lengths up to 16 KiB at random offsets (the kernels take any alignment)
// under random keys.
TEST(XteaFrame, KernelsAgreeWithPortableOnRandomFrames)
{
    std::mt19937 random(23);
    // The largest size is 2048 * 8 = 16384 and the largest start is 15, so the blocks always end
    // inside the buffer.
    Bytes buffer(16384 + 16);
    for (int round = 0; round < 400; ++round) {
        std::uint32_t key[4];
        for (auto &k : key) k = random();
        const zv::xtea::RoundKeys keys(key);
        // The remainder is 0 to 2048 blocks, so a size of zero can come up too, for which a kernel
        // must write nothing.
        const std::size_t size = 8 * (random() % 2049);  // up to 16 KiB
        const std::size_t start = random() % 16;
        for (auto &b : buffer) b = static_cast<std::uint8_t>(random());
        Bytes enciphered(buffer.begin() + static_cast<std::ptrdiff_t>(start),
                         buffer.begin() + static_cast<std::ptrdiff_t>(start + size));
        // Copied before the line below enciphers the first vector, so both expected results start
        // from the same random bytes. Any bytes can be deciphered, as a block cipher maps each
        // block to exactly one other.
        Bytes deciphered = enciphered;
        zv::xtea::encipherPortable(keys, enciphered.data(), enciphered.data(), size);
        zv::xtea::decipherPortable(keys, deciphered.data(), deciphered.data(), size);
        for (const zv::xtea::Kernel *kernel : Kernels()) {
            // The extra byte is a guard: a kernel that stores a full vector for a short tail would
            // overwrite the 0x5A.
            Bytes out(size + 1, 0x5A);
            kernel->encipher(keys, buffer.data() + start, out.data(), size);
            ASSERT_TRUE(std::equal(enciphered.begin(), enciphered.end(), out.begin())) << kernel->name << ", " << size;
            ASSERT_EQ(out[size], 0x5A) << kernel->name << ", " << size;
            kernel->decipher(keys, buffer.data() + start, out.data(), size);
            ASSERT_TRUE(std::equal(deciphered.begin(), deciphered.end(), out.begin())) << kernel->name << ", " << size;

            // The whole buffer is copied, not just the blocks, so that the bytes on both sides can
            // be compared afterwards.
            Bytes work = buffer;
            kernel->encipher(keys, work.data() + start, work.data() + start, size);
            ASSERT_TRUE(std::equal(enciphered.begin(), enciphered.end(), work.begin() + static_cast<std::ptrdiff_t>(start)))
                << kernel->name << ", " << size << " bytes";
            // Nothing outside the blocks is touched.
            ASSERT_TRUE(std::equal(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(start), work.begin()));
            ASSERT_TRUE(std::equal(buffer.begin() + static_cast<std::ptrdiff_t>(start + size), buffer.end(),
                                   work.begin() + static_cast<std::ptrdiff_t>(start + size)));
            // Brings back the random bytes, since work now holds enciphered blocks and the
            // expected result was deciphered from the original ones.
            work = buffer;
            kernel->decipher(keys, work.data() + start, work.data() + start, size);
            ASSERT_TRUE(std::equal(deciphered.begin(), deciphered.end(), work.begin() + static_cast<std::ptrdiff_t>(start)))
                << kernel->name << ", " << size << " bytes";
        }
    }
}

// A one- or two-block ciphertext whose deciphered length word is the given
// value (the rest zero).
Bytes CiphertextWithLengthWord(const std::uint32_t *key, std::uint32_t lengthWord, int blocks)
{
    Bytes out(static_cast<std::size_t>(8 * blocks));
    for (int b = 0; b < blocks; ++b) {
        // Only the first word of the first block carries the length; with two blocks the other
        // three words are zero data or fill.
        std::uint32_t block[2] = {b == 0 ? lengthWord : 0, 0};
        XteaEncipher(block, key);
        // XteaEncipher leaves the result as word values, and the frame keeps cipher words least
        // significant byte first.
        StoreLittleEndian32(out.data() + 8 * b, block[0]);
        StoreLittleEndian32(out.data() + 8 * b + 4, block[1]);
    }
    return out;
}

TEST(XteaFrame, LengthWordMustFitTheData)
{
    std::uint32_t key[4];
    ASSERT_TRUE(zv::xtea::KeyWords(reinterpret_cast<const std::uint8_t *>("k"), 1, key));
    // A frame of b blocks has room for 8 * b - 4 data bytes: 4 in one block, 12 in two. So 4 and
    // 12 just fit, and 5 and 13 are one too many. The last three words are far above the room; the
    // first two of them would turn negative as signed 32-bit numbers, and the third would overflow
    // if 4 were added to it in that type.
    const struct {
        std::uint32_t lengthWord;
        int blocks;
        int result;
    } cases[] = {
        {0, 1, 0}, {4, 1, 4}, {5, 1, -1}, {12, 2, 12}, {13, 2, -1},
        {0xFFFFFFFF, 1, -1}, {0x80000000, 2, -1}, {0x7FFFFFFF, 2, -1},
    };
    for (const auto &c : cases) {
        Bytes data = CiphertextWithLengthWord(key, c.lengthWord, c.blocks);
        Bytes plain(data.size() - 4, 0x77);
        EXPECT_EQ(zv::xtea::DecryptFrameTo(key, data.data(), static_cast<int>(data.size()), plain.data()), c.result)
            << std::hex << c.lengthWord;
        if (c.result < 0) {
            EXPECT_EQ(plain, Bytes(data.size() - 4, 0x77));  // nothing written
        }
        // Runs last because it works in place and may replace the ciphertext that DecryptFrameTo
        // reads above.
        EXPECT_EQ(zv::xtea::DecryptFrame(key, data.data(), static_cast<int>(data.size())), c.result)
            << std::hex << c.lengthWord;
    }
    // Neither 7 nor 0 is a positive multiple of eight, so both lengths are refused. The fill
    // patterns let the last two checks see that input and output were left as they were.
    Bytes odd(9, 0x55);
    EXPECT_EQ(zv::xtea::DecryptFrame(key, odd.data(), 7), -1);
    EXPECT_EQ(zv::xtea::DecryptFrame(key, odd.data(), 0), -1);
    Bytes out(9, 0x66);
    EXPECT_EQ(zv::xtea::DecryptFrameTo(key, odd.data(), 7, out.data()), -1);
    EXPECT_EQ(zv::xtea::DecryptFrameTo(key, odd.data(), 0, out.data()), -1);
    EXPECT_EQ(out, Bytes(9, 0x66));
    EXPECT_EQ(odd, Bytes(9, 0x55));
}

TEST(XteaFrame, EmptyDataIsOneBlockOfZeroWords)
{
    std::uint32_t key[4];
    ASSERT_TRUE(zv::xtea::KeyWords(reinterpret_cast<const std::uint8_t *>("any key"), 7, key));
    std::uint8_t frame[8];
    // A null data pointer is accepted with length 0. The frame still takes FrameSize(0) = 8 bytes,
    // one block holding the length word and four bytes of fill.
    ASSERT_TRUE(zv::xtea::EncryptFrame(key, nullptr, 0, frame));
    std::uint8_t untouched[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE(zv::xtea::EncryptFrame(key, nullptr, -1, untouched));
    EXPECT_EQ(untouched[0], 1);
    // Loading least significant byte first undoes the frame's storage order, which gives
    // XteaDecipher the word values it works on.
    std::uint32_t block[2] = {zv::byteorder::LoadLittleEndian32(frame), zv::byteorder::LoadLittleEndian32(frame + 4)};
    XteaDecipher(block, key);
    EXPECT_EQ(block[0], 0u);
    EXPECT_EQ(block[1], 0u);
}

}  // namespace
