#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::sdl {

// A picture in memory: 0xAARRGGBB per pixel, row by row from the top left, alpha not
// premultiplied. Text lines and sprite pictures are kept this way and drawn by the Canvas.
struct Bitmap {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;

    Bitmap() = default;
    Bitmap(int w, int h)
        : width(w), height(h), argb(static_cast<size_t>(w) * static_cast<size_t>(h), 0) {}
    bool empty() const { return argb.empty(); }
    uint32_t at(int x, int y) const {
        return argb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
    size_t bytes() const { return argb.size() * sizeof(uint32_t); }
};

}  // namespace platform::sdl
