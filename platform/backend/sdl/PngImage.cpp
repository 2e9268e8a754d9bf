/*
 * Moves pictures between PNG files and an Image in memory. Loading leaves the checks and the
 * decoding to loadPicture() and then splits its packed words into R, G, B, A. Saving lends the
 * Image's own memory to a short-lived SDL surface that SDL_image writes out. In both directions
 * `error` is set only on failure.
 */
#include "platform/backend/sdl/PngImage.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "platform/backend/sdl/PictureFile.h"

namespace platform::sdl {

namespace {
constexpr uint32_t kRgbaFormat = SDL_PIXELFORMAT_ABGR8888;  // bytes R, G, B, A in memory
constexpr int kBitsPerPixel = 32;
static_assert(sizeof(Color32) == 4, "pixels are copied as four bytes");
}  // namespace

Color32 Image::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    // Rows follow each other without gaps: in a picture 10 wide, point (3, 2) is index 23.
    // Widening before the multiplication keeps it out of int range limits.
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
}

// Points outside are dropped, so a caller may draw across the edge.
void Image::set(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = c;
}

std::optional<Image> loadPng(const std::filesystem::path& file, std::string& error) {
    std::string why;
    std::optional<Bitmap> picture = loadPicture(file, why);
    if (!picture) {
        error = "cannot read " + why;
        return std::nullopt;
    }
    Image image(picture->width, picture->height);
    for (size_t i = 0; i < picture->argb.size(); ++i) {
        const uint32_t p = picture->argb[i];
        // Alpha is in the top byte: 0x80FF4020 becomes red 0xFF, green 0x40, blue 0x20, alpha
        // 0x80.
        image.pixels[i] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                           static_cast<unsigned char>(p), static_cast<unsigned char>(p >> 24)};
    }
    return image;
}

bool savePng(const Image& image, const std::filesystem::path& file, std::string& error) {
    if (image.empty()) {
        error = "nothing to write to " + file.string();
        return false;
    }
    // The folder must be there already: a mistyped path is reported, not built.
    const std::filesystem::path folder = file.parent_path();
    std::error_code ec;
    // An empty folder means the current directory. With `ec` a failed lookup counts as no folder
    // instead of throwing.
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        error =
            "cannot write " + file.string() + ": the folder " + folder.string() + " does not exist";
        return false;
    }
    // SDL only reads the pixels through this surface.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<Color32*>(image.pixels.data()), image.width, image.height, kBitsPerPixel,
        image.width * static_cast<int>(sizeof(Color32)), kRgbaFormat);
    if (!surface) {
        error = std::string("cannot wrap the picture: ") + SDL_GetError();
        return false;
    }
    const bool ok = IMG_SavePNG(surface, file.c_str()) == 0;
    if (!ok) error = "cannot write " + file.string() + ": " + IMG_GetError();
    // Freed on success and failure alike. The pixels still belong to the image, and the error text
    // was taken before this call could change it.
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace platform::sdl
