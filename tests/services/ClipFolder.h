#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// An assets folder holding empty clip files under Resources/Audio: the headless audio output
// never decodes a clip, it only needs the file to exist.
struct ClipFolder {
    std::filesystem::path root;
    explicit ClipFolder(const std::vector<std::string>& clips) {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "gentou-clips-XXXXXX").string();
        root = mkdtemp(tmpl.data());
        std::filesystem::create_directories(root / "Resources" / "Audio");
        for (const auto& c : clips) std::ofstream(root / "Resources" / "Audio" / (c + ".ogg"));
    }
    ClipFolder(const ClipFolder&) = delete;
    ClipFolder& operator=(const ClipFolder&) = delete;
    ~ClipFolder() { std::filesystem::remove_all(root); }
};
