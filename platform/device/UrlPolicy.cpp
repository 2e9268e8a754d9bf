/*
 * Decides from its text alone whether a link may be opened, and renders links for the log. The
 * checks run from cheap to specific: emptiness, length, a scan of the bytes, then the scheme and
 * whether something follows it. Nothing is parsed beyond that, and no state is kept.
 */
#include "platform/device/UrlPolicy.h"

#include <array>
#include <cctype>
#include <cstdio>

namespace platform {

namespace {

constexpr size_t kLogPreview = 120;
constexpr unsigned char kFirstPrintable = 0x21;  // '!': space and controls lie below
constexpr unsigned char kLastPrintable = 0x7E;   // '~': DEL and non-ASCII lie above

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

std::optional<std::string> UrlPolicy::refusal(std::string_view url) {
    if (url.empty()) return "the link is empty";
    if (url.size() > kMaxLength)
        return "the link is longer than " + std::to_string(kMaxLength) + " bytes";
    for (const char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < kFirstPrintable || c > kLastPrintable)
            return "the link holds a space, a control character or a byte outside ASCII";
    }
    for (std::string_view web : {"http://", "https://"}) {
        if (!startsWithNoCase(url, web)) continue;
        const std::string_view rest = url.substr(web.size());
        if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#')
            return "the web link names no host";
        return std::nullopt;
    }
    if (startsWithNoCase(url, "mailto:")) {
        if (url.size() == std::string_view("mailto:").size())
            return "the mail link names no address";
        return std::nullopt;
    }
    return "only http, https and mailto links are opened";
}

std::string UrlPolicy::printable(std::string_view url) {
    std::string out;
    // The limit counts input bytes, so 120 escaped bytes can give 480 characters.
    for (size_t i = 0; i < url.size() && i < kLogPreview; ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (c >= kFirstPrintable && c <= kLastPrintable) {
            out += static_cast<char>(c);
        } else {
            // Backslash, 'x', two digits and the terminator: a newline becomes \x0A.
            std::array<char, 5> hex{};
            std::snprintf(hex.data(), hex.size(), "\\x%02X", c);
            out += hex.data();
        }
    }
    if (url.size() > kLogPreview) out += "...";
    return out;
}

}  // namespace platform
