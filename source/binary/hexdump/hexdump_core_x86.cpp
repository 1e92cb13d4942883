// hexdump_core_x86.cpp -- whole hex-dump lines with SSSE3 byte shuffles.
//
// The 16 bytes of a line are split into their high and low nibbles, which
// index a table of the 16 digits (one PSHUFB each); the digit pairs,
// interleaved, are then spread over the three 16-column pieces of the hex
// field (columns 8 to 55) by one shuffle each, the columns between the
// pairs left zero and filled with spaces.  The character columns are the
// bytes themselves where they lie from 0x20 to 0x7E and "." elsewhere, by
// two compares and a select.  The function carries its own target
// attribute, so the rest of the library is built for the baseline
// processor; hexdump_core.cpp calls it only after haveSsse3().
#include "binary/hexdump/hexdump_core.h"

#if defined(__x86_64__) || defined(__i386__)

#include "binary/common/cpu_core.h"

#include <immintrin.h>

#define ZV_SSSE3 __attribute__((target("ssse3")))

namespace zv::hexdump {

namespace {

constexpr char kDigits[] = "0123456789abcdef";

// For each of the 48 columns of the hex field, the place of its digit among
// the interleaved digit pairs (high digit of byte i at 2i, low at 2i + 1)
// within the 16 pairs' bytes the piece is shuffled from, or -1 (0x80) for
// a column between fields.  Piece 0 takes pair bytes 0-15, piece 1 bytes
// 8-23, piece 2 bytes 16-31.
constexpr signed char Place(int column, int from)
{
    return column % 3 == 2 ? -1 : static_cast<signed char>(2 * (column / 3) + column % 3 - from);
}

template <int Piece>
ZV_SSSE3 inline __m128i Spread(__m128i pairs)
{
    constexpr int base = 16 * Piece, from = 8 * Piece;
    const __m128i order = _mm_setr_epi8(
        Place(base + 0, from), Place(base + 1, from), Place(base + 2, from), Place(base + 3, from),
        Place(base + 4, from), Place(base + 5, from), Place(base + 6, from), Place(base + 7, from),
        Place(base + 8, from), Place(base + 9, from), Place(base + 10, from), Place(base + 11, from),
        Place(base + 12, from), Place(base + 13, from), Place(base + 14, from), Place(base + 15, from));
    const __m128i gaps = _mm_setr_epi8(
        Place(base + 0, from) < 0 ? ' ' : 0, Place(base + 1, from) < 0 ? ' ' : 0,
        Place(base + 2, from) < 0 ? ' ' : 0, Place(base + 3, from) < 0 ? ' ' : 0,
        Place(base + 4, from) < 0 ? ' ' : 0, Place(base + 5, from) < 0 ? ' ' : 0,
        Place(base + 6, from) < 0 ? ' ' : 0, Place(base + 7, from) < 0 ? ' ' : 0,
        Place(base + 8, from) < 0 ? ' ' : 0, Place(base + 9, from) < 0 ? ' ' : 0,
        Place(base + 10, from) < 0 ? ' ' : 0, Place(base + 11, from) < 0 ? ' ' : 0,
        Place(base + 12, from) < 0 ? ' ' : 0, Place(base + 13, from) < 0 ? ' ' : 0,
        Place(base + 14, from) < 0 ? ' ' : 0, Place(base + 15, from) < 0 ? ' ' : 0);
    return _mm_or_si128(_mm_shuffle_epi8(pairs, order), gaps);
}

static_assert(Place(0, 0) == 0 && Place(1, 0) == 1 && Place(2, 0) == -1 && Place(15, 0) == 10);
static_assert(Place(16, 8) == 3 && Place(31, 8) == 13 && Place(33, 16) == 6 && Place(46, 16) == 15);

}  // namespace

ZV_SSSE3 void FormatFullLineSsse3(std::uint32_t offset, const std::uint8_t *bytes, char *out) noexcept
{
    const __m128i digits = _mm_loadu_si128(reinterpret_cast<const __m128i *>(kDigits));
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes));
    const __m128i high = _mm_shuffle_epi8(digits, _mm_and_si128(_mm_srli_epi16(v, 4), nibble));
    const __m128i low = _mm_shuffle_epi8(digits, _mm_and_si128(v, nibble));
    const __m128i pairs0 = _mm_unpacklo_epi8(high, low);   // pair bytes 0-15
    const __m128i pairs1 = _mm_unpackhi_epi8(high, low);   // pair bytes 16-31
    const __m128i pairsMid = _mm_alignr_epi8(pairs1, pairs0, 8);  // 8-23

    // Bytes from 0x20 to 0x7E as signed numbers: above 0x1F and below 0x7F
    // (0x80 and up are negative).
    const __m128i shown = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(0x1F)),
                                        _mm_cmplt_epi8(v, _mm_set1_epi8(0x7F)));
    const __m128i text = _mm_or_si128(_mm_and_si128(shown, v), _mm_andnot_si128(shown, _mm_set1_epi8('.')));

    // The offset's six digits (its three low bytes, high nibble first,
    // most significant byte first) and the two spaces after them, as one
    // eight-byte store.
    const __m128i o = _mm_cvtsi32_si128(static_cast<int>(offset));
    const __m128i oNibbles = _mm_unpacklo_epi8(_mm_and_si128(_mm_srli_epi16(o, 4), nibble), _mm_and_si128(o, nibble));
    const __m128i oOrder = _mm_setr_epi8(4, 5, 2, 3, 0, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i oSpaces = _mm_setr_epi8(0, 0, 0, 0, 0, 0, ' ', ' ', 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i oDigits = _mm_shuffle_epi8(digits, _mm_shuffle_epi8(oNibbles, oOrder));
    // (Index -1 picks digit 0 from the table; the spaces replace those.)
    const __m128i oField = _mm_or_si128(_mm_and_si128(oDigits, _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0,
                                                                               0, 0, 0, 0, 0)),
                                        oSpaces);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out), oField);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), Spread<0>(pairs0));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 24), Spread<1>(pairsMid));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 40), Spread<2>(pairs1));
    out[56] = ' ';
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 57), text);
}

bool haveSsse3() noexcept
{
    return cpu::x86().ssse3;
}

}  // namespace zv::hexdump

#else

namespace zv::hexdump {

void FormatFullLineSsse3(std::uint32_t offset, const std::uint8_t *bytes, char *out) noexcept
{
    FormatFullLinePortable(offset, bytes, out);
}

bool haveSsse3() noexcept
{
    return false;
}

}  // namespace zv::hexdump

#endif
