#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform::sdl {

// An RGBA picture in memory: screenshots, and the images tests write and read back.
struct Image {
    int width = 0, height = 0;
    std::vector<Color32> pixels;  // row by row from the top left

    Image() = default;
    Image(int w, int h, Color32 fill = {0, 0, 0, 255})
        : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), fill) {}
    bool empty() const { return pixels.empty(); }
    // Points outside read as transparent black.
    Color32 at(int x, int y) const;
    void set(int x, int y, Color32 c);
};

// PNG files through SDL_image, read within the picture limits of PictureFile.h. On failure
// nothing is returned (false) and `error` says why.
std::optional<Image> loadPng(const std::filesystem::path& file, std::string& error);
// Into an existing folder only.
bool savePng(const Image& image, const std::filesystem::path& file, std::string& error);

}  // namespace platform::sdl
