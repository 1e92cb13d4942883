// byteorder_core.cpp -- the word swap for both host orders, and
// SwapWordsToBigEndian for the host the library is built for.
#include "binary/common/byteorder_core.h"

namespace zv::byteorder {

template <std::endian Host>
void SwapWords(void *words, int byteCount) noexcept
{
    if constexpr (Host == std::endian::little) {
        auto *bytes = static_cast<std::uint8_t *>(words);
        const int count = byteCount >> 2;  // arithmetic: negative counts give no words
        for (int i = 0; i < count; ++i) {
            std::uint8_t *w = bytes + 4 * i;
            std::uint8_t b0 = w[0], b1 = w[1];
            w[0] = w[3];
            w[1] = w[2];
            w[2] = b1;
            w[3] = b0;
        }
    } else {
        (void)words;
        (void)byteCount;
    }
}

template void SwapWords<std::endian::little>(void *, int) noexcept;
template void SwapWords<std::endian::big>(void *, int) noexcept;

}  // namespace zv::byteorder

void SwapWordsToBigEndian(void *words, int byteCount)
{
    zv::byteorder::SwapWords<std::endian::native>(words, byteCount);
}
