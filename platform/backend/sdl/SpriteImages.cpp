/*
 * Looks up sprite pictures by name and keeps each answer, found or not, in one map until clear().
 * An empty Bitmap stands for "no picture", so find() turns it into nullptr and loadedCount()
 * leaves it out.
 */
#include "platform/backend/sdl/SpriteImages.h"

#include "platform/backend/sdl/PictureFile.h"
#include "platform/core/Resources.h"

namespace platform::sdl {

SpriteImages::SpriteImages(std::filesystem::path dir, Log& log) : dir_(std::move(dir)), log_(log) {
    std::error_code ec;
    // Asked once: without a folder here, find() returns nullptr for every name and records
    // nothing, even if the folder appears later.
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
            std::string error;
            if (std::optional<Bitmap> loaded = loadPicture(file, error))
                picture = std::move(*loaded);
            else
                log_.error("sprite \"" + std::string(spriteName) + "\": cannot load " + error +
                           "; drawing a placeholder");
        }
    } else {
        log_.error("sprite name \"" + std::string(spriteName) +
                   "\" is not a plain relative name; drawing a placeholder");
    }
    // Failures are stored too, which keeps their error from being logged at every draw. The
    // returned pointer survives later insertions, as unordered_map does not move its elements, but
    // not clear().
    auto [pos, inserted] = pictures_.emplace(std::string(spriteName), std::move(picture));
    return pos->second.empty() ? nullptr : &pos->second;
}

}  // namespace platform::sdl
