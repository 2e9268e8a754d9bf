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

// Text in one Japanese face at any pixel size. The font file is opened once: every size and
// the outline are settings of that one face (each open copy of a CJK face costs megabytes). Each
// character is rasterised once per size (and once more as its outline) and kept; a line is
// composed from those in its colours and kept by (text, size, colours), so a line that is being
// typed costs one composition a frame and the lines above it cost nothing. Lines no frame has
// used lately are dropped oldest first once they pass a budget of about one screen's pixels.
class TextRenderer {
  public:
    static constexpr int kMinPixelSize = 4;
    static constexpr int kMaxPixelSize = 256;
    // Sizes whose metrics and glyphs are kept; a resized window asks for new sizes.
    static constexpr size_t kMaxSizes = 12;
    static constexpr size_t kMaxGlyphs = 8192;
    // Lines kept beyond those of the current frame: as many bytes as the screen's pixels (at
    // least this much, for a small window).
    static constexpr size_t kMinLineBudgetBytes = size_t{1} * 1024 * 1024;
    static constexpr int kBytesPerPixel = 4;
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

    // The screen the lines are drawn on, in pixels: the line budget follows its size.
    void setScreenSize(int width, int height);
    size_t lineBudgetBytes() const { return lineBudget_; }
    // Called once a frame: forgets lines beyond the budget that this frame did not draw.
    void endFrame();
    size_t cachedLines() const { return lines_.size(); }
    size_t cachedBytes() const { return bytes_; }
    // Lines composed since the start (tests watch the cache work).
    uint64_t renderedLines() const { return rendered_; }
    // Times the font file was opened (once, however many sizes are used).
    int fontOpens() const { return opens_; }

  private:
    struct Size {
        int lineSkip = 0;
        int height = 0;
        int outlinePixels = 0;
        uint64_t lastUse = 0;
    };
    struct Glyph {
        std::vector<uint8_t> coverage;
        int width = 0, height = 0;
        int left = 0;  // from the pen position (plain glyphs only)
        int advance = 0;
    };
    struct Entry {
        Line line;
        uint64_t lastFrame = 0;
    };

    // The face set to the size and outline; nullptr without a font.
    TTF_Font* font(int pixelSize, int outlinePixels);
    const Size* size(int pixelSize);
    // Glyph references stay valid until the next call of trimGlyphs.
    const Glyph& glyph(int pixelSize, int outlinePixels, char32_t c);
    void trimGlyphs();
    void compose(const Size& s, int pixelSize, std::string_view text, Color32 fill, Color32 outline,
                 Line& out);

    std::optional<FontFace> face_;
    Log& log_;
    TTF_Font* font_ = nullptr;
    int fontSize_ = 0;
    int fontOutline_ = 0;
    int opens_ = 0;
    std::map<int, Size> sizes_;
    std::unordered_map<uint64_t, Glyph> glyphs_;
    std::unordered_map<std::string, Entry> lines_;
    size_t bytes_ = 0;
    size_t lineBudget_;
    uint64_t frame_ = 1;
    uint64_t rendered_ = 0;
    uint64_t sizeUse_ = 0;
    bool openFailed_ = false;
};

}  // namespace platform::sdl
