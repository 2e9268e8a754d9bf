#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

// The debug log. Each world owns one, so tests read exactly the lines their own world wrote.
// Lines are kept in memory (bounded) and optionally echoed to stderr.
class Log {
  public:
    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void write(LogLevel level, std::string_view text);

    const std::vector<LogLine>& lines() const { return lines_; }
    void clear() { lines_.clear(); }
    // Number of lines at `level` or above.
    int count(LogLevel atLeast) const;
    int errorCount() const { return count(LogLevel::Error); }
    // True when some line contains `needle`.
    bool contains(std::string_view needle) const;

    // Echo Info lines too (errors and warnings always echo when echo is on).
    void setEcho(bool echo, bool verbose = false) {
        echo_ = echo;
        verbose_ = verbose;
    }
    // Extra observer, e.g. the autoplay harness counting error lines.
    void setSink(std::function<void(const LogLine&)> sink) { sink_ = std::move(sink); }

  private:
    static constexpr size_t kMaxLines = 100000;
    std::vector<LogLine> lines_;
    bool echo_ = false;
    bool verbose_ = false;
    std::function<void(const LogLine&)> sink_;
};

}  // namespace platform
