#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/backend/sdl/Bitmap.h"
#include "platform/core/Log.h"

namespace platform::sdl {

// Pictures for sprites by name: <dir>/<sprite name>.png, loaded on first use. A name with no
// file (the normal case while the game has no art) is remembered as such, so the disk is asked
// once per name. Sprite names come from scene data: a name that is not a safe relative path is
// never looked up. A file that exists but does not load (not a PNG, broken, or claiming a size
// above the picture limits) is reported once and drawn as a placeholder.
class SpriteImages {
  public:
    explicit SpriteImages(std::filesystem::path dir, Log& log);

    // The picture, or nullptr when the sprite has none.
    const Bitmap* find(std::string_view spriteName);
    // Drops every loaded picture (a new scene loads what it needs).
    void clear() { pictures_.clear(); }
    size_t loadedCount() const;

  private:
    std::filesystem::path dir_;
    Log& log_;
    bool dirExists_ = false;
    std::unordered_map<std::string, Bitmap> pictures_;  // empty: no picture
};

}  // namespace platform::sdl
