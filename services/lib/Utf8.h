#pragma once

#include <cstddef>
#include <string_view>

namespace MyLib {

// Bytes of the UTF-8 character starting at text[pos] (pos < text.size()). A byte that starts no
// valid sequence counts as one character of its own, so broken text still types and never reads
// past its end. The typewriters step by it.
inline std::size_t charBytes(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t n = 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        n = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        n = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        n = 4;
    if (pos + n > text.size()) return 1;
    for (std::size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(text[pos + i]) & 0xC0) != 0x80) return 1;
    return n;
}

}  // namespace MyLib
