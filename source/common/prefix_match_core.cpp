// prefix_match_core.cpp -- see prefix_match_core.h.
#include "common/prefix_match_core.h"

namespace zv::match {

Result lookup(std::span<const std::string_view> names, std::string_view word) noexcept
{
    Matcher matcher(word);
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Only an exact match ends the scan; after a mere prefix, a later name may still match
        // exactly or make the word ambiguous.
        if (matcher.see(names[i], static_cast<int>(i))) {
            break;
        }
    }
    return matcher.result();
}

}  // namespace zv::match
