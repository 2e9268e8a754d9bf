#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// What the command line of `gentou` asks for.
struct Options {
    static constexpr uint64_t kDefaultHeadlessFrames = 600;  // 10 s at the headless 60 fps
    static constexpr uint64_t kDefaultScreenshotFrames = 60;
    static constexpr double kMaxSeconds = 24.0 * 60.0 * 60.0;
    static constexpr int kMaxWindowSide = 16384;
    static constexpr uint64_t kDefaultMonkeyFrames = 36000;  // 10 minutes at 60 fps

    std::filesystem::path assets;
    std::optional<std::filesystem::path> dataDir;
    bool headless = false;
    std::optional<uint64_t> frames;
    std::optional<double> seconds;
    uint64_t seed = 1;
    std::optional<std::filesystem::path> screenshot;
    int windowWidth = 0, windowHeight = 0;
    bool fullscreen = false;
    bool verbose = false;
    bool showNames = false;  // write each sprite's own name on it (a debug aid)
    bool help = false;
    // --autoplay route|monkey (headless): the routes folder, the monkey's stage (--stage all:
    // kEveryStage).
    static constexpr int kEveryStage = 0;
    std::string autoplay;
    std::optional<std::filesystem::path> routes;
    int stage = 1;
};

struct ParsedOptions {
    Options options;
    std::string error;  // empty when the line was understood
    bool ok() const { return error.empty(); }
};

// Reads the options; `defaultAssets` is used without --assets. Every value is checked: a bad
// number, a missing value or an unknown option gives an error naming it.
ParsedOptions parseOptions(int argc, const char* const* argv, std::filesystem::path defaultAssets);
const char* usageText();
