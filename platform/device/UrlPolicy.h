#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Which links the game may hand to the desktop's opener. A link comes from scene data or
// settings, so it is outside input: only "http://", "https://" (with a host) and "mailto:"
// (with an address) are allowed, made of printable ASCII without spaces, and of bounded length.
// Anything else (file:, javascript:, a bare path, an option such as "--help") is refused.
class UrlPolicy {
  public:
    static constexpr size_t kMaxLength = 2048;

    // Why the link is refused, or nothing when it may be opened.
    static std::optional<std::string> refusal(std::string_view url);
    static bool isAllowed(std::string_view url) { return !refusal(url); }
    // The link cut to a readable length with unprintable bytes escaped, for log lines.
    static std::string printable(std::string_view url);
};

}  // namespace platform
