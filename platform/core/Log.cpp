/*
 * Stores each line first, then echoes it to stderr if enabled and hands the stored copy to the
 * sink; the queries scan only what is still stored.
 */
#include "platform/core/Log.h"

#include <cstdio>

namespace platform {

void Log::write(LogLevel level, std::string_view text) {
    // At 100000 lines the oldest 50000 go in one erase, so later writes seldom shift the vector.
    if (lines_.size() >= kMaxLines) lines_.erase(lines_.begin(), lines_.begin() + kMaxLines / 2);
    lines_.push_back({level, std::string(text)});
    if (echo_ && (verbose_ || level != LogLevel::Info)) {
        const char* tag = level == LogLevel::Error     ? "error"
                          : level == LogLevel::Warning ? "warning"
                                                       : "info";
        // The length is passed because a string_view need not end in a null.
        std::fprintf(stderr, "[%s] %.*s\n", tag, static_cast<int>(text.size()), text.data());
    }
    if (sink_) sink_(lines_.back());
}

int Log::count(LogLevel atLeast) const {
    int n = 0;
    for (const auto& l : lines_)
        if (static_cast<int>(l.level) >= static_cast<int>(atLeast)) ++n;
    return n;
}

bool Log::contains(std::string_view needle) const {
    for (const auto& l : lines_)
        if (l.text.find(needle) != std::string::npos) return true;
    return false;
}

}  // namespace platform
