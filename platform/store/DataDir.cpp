/*
 * Works out the game's data folder, either from the environment or from the command line. The two
 * functions are independent, and neither creates or checks the folder it returns.
 */
#include "platform/store/DataDir.h"

#include <cstdlib>
#include <string>

namespace platform {

namespace fs = std::filesystem;

namespace {

// Unset and empty variables look the same to callers. The view points into the environment's own
// storage, so use it before the environment changes.
std::string_view env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string_view(v) : std::string_view();
}

}  // namespace

fs::path defaultDataDir(std::string_view gameName) {
    const fs::path game{std::string(gameName)};
    // XDG says relative values are invalid and must be ignored.
    if (const auto xdg = env("XDG_DATA_HOME"); !xdg.empty() && fs::path(xdg).is_absolute())
        return fs::path(xdg) / game;
    if (const auto home = env("HOME"); !home.empty())
        return fs::path(home) / ".local" / "share" / game;
    std::error_code ec;
    // On failure this is an empty path, which makes the result relative: "demo" gives "demo-data".
    fs::path here = fs::current_path(ec);  // fails if the current folder was deleted
    return here / (std::string(gameName) + "-data");
}

std::optional<fs::path> dataDirFromArgs(int argc, char** argv) {
    constexpr std::string_view kFlag = "--data-dir";
    std::optional<fs::path> found;
    for (int i = 1; i < argc && argv[i]; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") break;
        if (arg == kFlag) {
            // Another option is not a folder: `--data-dir --verbose` is a mistake.
            if (i + 1 < argc && argv[i + 1] && argv[i + 1][0] != '\0' &&
                std::string_view(argv[i + 1]).substr(0, 2) != "--") {
                // Stepping past the folder keeps it from being scanned as an argument itself.
                found = fs::path(argv[++i]);
            }
        } else if (arg.size() > kFlag.size() && arg.substr(0, kFlag.size()) == kFlag &&
                   arg[kFlag.size()] == '=') {
            const auto dir = arg.substr(kFlag.size() + 1);
            // An empty `--data-dir=` leaves an earlier folder in force.
            if (!dir.empty()) found = fs::path(std::string(dir));
        }
    }
    return found;
}

}  // namespace platform
