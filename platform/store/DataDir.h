#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

// The preference store's file inside the data folder.
inline constexpr std::string_view kPrefsFileName = "prefs.json";

// Where the game keeps its data when not told otherwise:
// $XDG_DATA_HOME/<game> if that is set to an absolute path, else $HOME/.local/share/<game>,
// else <current folder>/<game>-data.
std::filesystem::path defaultDataDir(std::string_view gameName);

// The folder given as `--data-dir DIR` or `--data-dir=DIR`, if any. The last one wins; arguments
// after "--" are not options. A flag with no folder after it is ignored.
std::optional<std::filesystem::path> dataDirFromArgs(int argc, char** argv);

}  // namespace platform
