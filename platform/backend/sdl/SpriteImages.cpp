#include "platform/backend/sdl/SpriteImages.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/core/Resources.h"

namespace platform::sdl {

namespace {

Bitmap toBitmap(SDL_Surface* loaded) {
    Bitmap b;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return b;
    b = Bitmap(argb->w, argb->h);
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(argb->pixels) + static_cast<ptrdiff_t>(y) * argb->pitch);
        std::copy(row, row + argb->w, b.argb.begin() + static_cast<ptrdiff_t>(y) * argb->w);
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return b;
}

}  // namespace

SpriteImages::SpriteImages(std::filesystem::path dir, Log& log) : dir_(std::move(dir)), log_(log) {
    std::error_code ec;
    dirExists_ = !dir_.empty() && std::filesystem::is_directory(dir_, ec);
}

size_t SpriteImages::loadedCount() const {
    size_t n = 0;
    for (const auto& [name, b] : pictures_) n += b.empty() ? 0 : 1;
    return n;
}

const Bitmap* SpriteImages::find(std::string_view spriteName) {
    if (!dirExists_ || spriteName.empty()) return nullptr;
    auto it = pictures_.find(std::string(spriteName));
    if (it != pictures_.end()) return it->second.empty() ? nullptr : &it->second;

    Bitmap picture;
    if (Resources::isSafePath(spriteName)) {
        const std::filesystem::path file = dir_ / (std::string(spriteName) + ".png");
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) {
            if (SDL_Surface* loaded = IMG_Load(file.c_str())) {
                picture = toBitmap(loaded);
                SDL_FreeSurface(loaded);
            }
            if (picture.empty())
                log_.error("sprite \"" + std::string(spriteName) + "\": cannot load " +
                           file.string() + ": " + IMG_GetError() + "; drawing a placeholder");
        }
    } else {
        log_.error("sprite name \"" + std::string(spriteName) +
                   "\" is not a plain relative name; drawing a placeholder");
    }
    auto [pos, inserted] = pictures_.emplace(std::string(spriteName), std::move(picture));
    return pos->second.empty() ? nullptr : &pos->second;
}

}  // namespace platform::sdl
