#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/backend/sdl/Bitmap.h"
#include "platform/backend/sdl/FontLocator.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"

typedef struct _TTF_Font TTF_Font;  // NOLINT(bugprone-reserved-identifier): SDL_ttf's own name

namespace platform::sdl {

// Text in one Japanese face at any pixel size. Each character is rasterised once per size
// (and once more as its outline) and kept; a line is composed from those in its colours and
// kept by (text, size, colours), so a line that is being typed costs one composition a frame
// and the lines above it cost nothing. Lines no frame has used lately are dropped oldest first
// once they pass a memory budget.
class TextRenderer {
  public:
    static constexpr int kMinPixelSize = 4;
    static constexpr int kMaxPixelSize = 256;
    static constexpr size_t kMaxOpenSizes = 12;  // a resized window asks for new sizes
    static constexpr size_t kMaxGlyphs = 8192;
    static constexpr size_t kLineBudgetBytes = size_t{16} * 1024 * 1024;
    // One pixel of outline per this many pixels of type, at least one.
    static constexpr int kPixelsPerOutlinePixel = 18;

    struct Line {
        Bitmap bitmap;
        int outlinePixels = 0;  // the outline widens the line by this on every side
    };

    TextRenderer(std::optional<FontFace> face, Log& log);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    bool hasFont() const { return face_.has_value() && !openFailed_; }
    const std::optional<FontFace>& face() const { return face_; }
    // The face has a glyph for the character.
    bool covers(char32_t c);

    static int clampSize(int pixelSize);
    // Horizontal advance of a character, and the distance between lines, in pixels.
    float advance(int pixelSize, char32_t c);
    int lineSkip(int pixelSize);
    // The line in `fill` (its alpha is applied when drawing) over an outline in `outline`
    // (none when that is fully transparent). Nullptr for an empty line or without a font.
    const Line* line(std::string_view text, int pixelSize, Color32 fill, Color32 outline);

    // Called once a frame: forgets lines beyond the budget that this frame did not draw.
    void endFrame();
    size_t cachedLines() const { return lines_.size(); }
    // Lines composed since the start (tests watch the cache work).
    uint64_t renderedLines() const { return rendered_; }

  private:
    struct Fonts {
        TTF_Font* plain = nullptr;
        TTF_Font* outlined = nullptr;
        int outlinePixels = 0;
        uint64_t lastUse = 0;
    };
    struct Glyph {
        std::vector<uint8_t> coverage;
        int width = 0, height = 0;
        int left = 0;  // from the pen position
        int advance = 0;
    };
    struct Entry {
        Line line;
        uint64_t lastFrame = 0;
    };

    Fonts* fonts(int pixelSize);
    TTF_Font* open(int pixelSize);
    const Glyph& glyph(Fonts& f, int pixelSize, bool outline, char32_t c);
    void compose(Fonts& f, int pixelSize, std::string_view text, Color32 fill, Color32 outline,
                 Line& out);

    std::optional<FontFace> face_;
    Log& log_;
    std::map<int, Fonts> fonts_;
    std::unordered_map<uint64_t, Glyph> glyphs_;
    std::unordered_map<std::string, Entry> lines_;
    size_t bytes_ = 0;
    uint64_t frame_ = 1;
    uint64_t rendered_ = 0;
    uint64_t fontUse_ = 0;
    bool openFailed_ = false;
};

}  // namespace platform::sdl
