/*
 * Turns strings into cached bitmaps through SDL_ttf. A call to line() looks the request up by
 * text, size and colours; on a miss, compose() stamps the masks from glyph() into a new bitmap.
 * One TTF_Font serves every size, so font() has to set it up before SDL_ttf measures or draws with
 * it. Sizes, glyphs and lines are cached separately. endFrame() has to follow the frame's last
 * line() call, because it advances the frame number that keeps lines in use from being dropped.
 */
#include "platform/backend/sdl/TextRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

#include "platform/backend/sdl/TextLayout.h"
#include "platform/ui/UiCamera.h"

namespace platform::sdl {

namespace {

constexpr SDL_Color kWhite{255, 255, 255, 255};
constexpr uint32_t kOpaque = 255;

// Size 20 with an outline and 'A' gives 20 << 33 | 1 << 32 | 0x41. The character has the low 32
// bits to itself, and size() relies on key >> 33 being the pixel size when it drops a size's
// glyphs.
uint64_t glyphKey(int pixelSize, bool outline, char32_t c) {
    return (static_cast<uint64_t>(pixelSize) << 33) | (static_cast<uint64_t>(outline) << 32) | c;
}

// Rounded x * y / 255 without a division, for factors from 0 to 255. For 255 and 128, t is 32768
// and (32768 + 128) >> 8 is 128, so a factor of 255 leaves the other unchanged.
inline uint32_t mul255(uint32_t x, uint32_t y) {
    const uint32_t t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

}  // namespace

TextRenderer::TextRenderer(std::optional<FontFace> face, Log& log)
    : face_(std::move(face)), log_(log), lineBudget_(kMinLineBudgetBytes) {
    setScreenSize(static_cast<int>(UiCamera::kCanvasWidth),
                  static_cast<int>(UiCamera::kCanvasHeight));
}

TextRenderer::~TextRenderer() {
    // TTF_CloseFont has to run before TTF_Quit, so the renderer must be destroyed while SDL_ttf is
    // still initialised.
    if (font_) TTF_CloseFont(font_);
}

int TextRenderer::clampSize(int pixelSize) {
    return std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
}

// Opens the file on first use, then changes only the settings that differ from the last call. The
// pointer is shared: a later call may give it another size or outline, so use it at once. A failed
// open is remembered and makes hasFont() false; a failed size change leaves fontSize_ alone, so
// the next request tries again.
TTF_Font* TextRenderer::font(int pixelSize, int outlinePixels) {
    if (!font_) {
        if (!face_ || openFailed_) return nullptr;
        font_ = TTF_OpenFontIndex(face_->file.c_str(), pixelSize, face_->index);
        if (!font_) {
            // Once: the same file will not open at another size either.
            openFailed_ = true;
            log_.error("fonts: cannot open " + face_->file.string() + ": " + TTF_GetError() +
                       "; labels are not drawn");
            return nullptr;
        }
        ++opens_;
        fontSize_ = pixelSize;
        fontOutline_ = 0;
    }
    if (fontSize_ != pixelSize) {
        if (TTF_SetFontSize(font_, pixelSize) != 0) {
            log_.error("fonts: cannot set " + face_->file.string() + " to " +
                       std::to_string(pixelSize) + " pixels: " + TTF_GetError());
            return nullptr;
        }
        fontSize_ = pixelSize;
    }
    if (fontOutline_ != outlinePixels) {
        TTF_SetFontOutline(font_, outlinePixels);
        fontOutline_ = outlinePixels;
    }
    return font_;
}

const TextRenderer::Size* TextRenderer::size(int pixelSize) {
    pixelSize = clampSize(pixelSize);
    auto it = sizes_.find(pixelSize);
    if (it == sizes_.end()) {
        // Metrics are those of the plain face: the outline only widens what is drawn.
        TTF_Font* f = font(pixelSize, 0);
        if (!f) return nullptr;
        if (sizes_.size() >= kMaxSizes) {
            // The size used longest ago goes, with its glyphs; composed lines stay.
            auto oldest = std::min_element(
                sizes_.begin(), sizes_.end(),
                [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
            // Copied first, since erasing the entry invalidates the iterator.
            const int gone = oldest->first;
            sizes_.erase(oldest);
            std::erase_if(
                glyphs_, [gone](const auto& g) { return static_cast<int>(g.first >> 33) == gone; });
        }
        Size s;
        s.lineSkip = TTF_FontLineSkip(f);
        s.height = TTF_FontHeight(f);
        // Integer division with a floor of one: 17 pixels give 0 and so 1, 40 give 2.
        s.outlinePixels = std::max(1, pixelSize / kPixelsPerOutlinePixel);
        it = sizes_.emplace(pixelSize, s).first;
    }
    it->second.lastUse = ++sizeUse_;
    return &it->second;
}

bool TextRenderer::covers(char32_t c) {
    // Whether a glyph exists does not depend on the size: take the face as it is set.
    TTF_Font* f = font_ ? font_ : font(kMinPixelSize * 4, 0);
    return f && TTF_GlyphIsProvided32(f, static_cast<Uint32>(c)) != 0;
}

float TextRenderer::advance(int pixelSize, char32_t c) {
    pixelSize = clampSize(pixelSize);
    // Without a font the layout still gets a width, half the size: 10 for 20 pixels.
    if (!size(pixelSize)) return static_cast<float>(pixelSize) * 0.5f;
    trimGlyphs();
    return static_cast<float>(glyph(pixelSize, 0, c).advance);
}

int TextRenderer::lineSkip(int pixelSize) {
    if (const Size* s = size(pixelSize)) return s->lineSkip;
    return clampSize(pixelSize);
}

void TextRenderer::trimGlyphs() {
    if (glyphs_.size() >= kMaxGlyphs) glyphs_.clear();  // rare: a flood of distinct characters
}

// Rasterises on the first request and keeps the result even when SDL_ttf fails, so such a
// character stays an empty glyph while it is cached. Insertion into an unordered_map does not move
// its elements, which lets compose() hold glyph pointers while it adds more.
const TextRenderer::Glyph& TextRenderer::glyph(int pixelSize, int outlinePixels, char32_t c) {
    const uint64_t key = glyphKey(pixelSize, outlinePixels > 0, c);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

    Glyph g;
    if (outlinePixels == 0) {
        int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
        if (TTF_Font* f = font(pixelSize, 0);
            f &&
            TTF_GlyphMetrics32(f, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy, &adv) == 0)
            g.advance = adv;
        // A one-character surface starts at the pen, or at the glyph's left edge when that
        // lies left of the pen.
        g.left = std::min(0, minx);
    }
    // Both spaces have only an advance. Their width stays 0, so nothing is stamped for them.
    if (c != U' ' && c != 0x3000) {
        TTF_Font* f = font(pixelSize, outlinePixels);
        if (SDL_Surface* s =
                f ? TTF_RenderGlyph32_Blended(f, static_cast<Uint32>(c), kWhite) : nullptr) {
            if (SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0)) {
                g.width = argb->w, g.height = argb->h;
                g.coverage.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.height));
                SDL_LockSurface(argb);
                for (int y = 0; y < g.height; ++y) {
                    // Rows are stepped by pitch, which counts bytes and may exceed width * 4. The
                    // glyph was drawn in white, so its alpha is all that needs keeping.
                    const auto* row = reinterpret_cast<const uint32_t*>(
                        static_cast<const uint8_t*>(argb->pixels) +
                        static_cast<ptrdiff_t>(y) * argb->pitch);
                    for (int x = 0; x < g.width; ++x)
                        g.coverage[static_cast<size_t>(y) * static_cast<size_t>(g.width) +
                                   static_cast<size_t>(x)] = static_cast<uint8_t>(row[x] >> 24);
                }
                SDL_UnlockSurface(argb);
                SDL_FreeSurface(argb);
            }
            SDL_FreeSurface(s);
        }
    }
    return glyphs_.emplace(key, std::move(g)).first->second;
}

// Finds where each glyph goes, sizes the bitmap from the extremes, stamps text and outline into
// separate masks and only then colours them. The alpha of fill is not used here.
void TextRenderer::compose(const Size& s, int pixelSize, std::string_view text, Color32 fill,
                           Color32 outline, Line& out) {
    const bool outlined = outline.a > 0;
    const int o = outlined ? s.outlinePixels : 0;
    const std::u32string chars = decodeUtf8(text);
    struct Placed {
        const Glyph* g;
        int x, y;
    };
    std::vector<Placed> edges, fills;
    fills.reserve(chars.size());
    trimGlyphs();  // not while this line holds glyphs
    int pen = 0, minX = 0, maxX = 0;
    // All plain glyphs first, then all outlines: the face changes its outline setting once.
    for (char32_t c : chars) {
        const Glyph& fg = glyph(pixelSize, 0, c);
        fills.push_back({&fg, o + pen + fg.left, o});
        minX = std::min(minX, o + pen + fg.left);
        // With o = 1 and one glyph of left 0, width 9 and advance 10, this is max(10, 12) = 12:
        // the advance plus an outline pixel on either side.
        maxX = std::max({maxX, o + pen + fg.left + fg.width, o + pen + fg.advance + o});
        pen += fg.advance;
    }
    if (outlined) {
        edges.reserve(chars.size());
        for (size_t i = 0; i < chars.size(); ++i) {
            const Glyph& eg = glyph(pixelSize, o, chars[i]);
            // An outlined glyph is o pixels larger on each side, so it starts o to the left of its
            // plain glyph and, with y at 0, o above it.
            const int x = fills[i].x - o;
            edges.push_back({&eg, x, 0});
            maxX = std::max(maxX, x + eg.width);
        }
    }
    const int w = maxX - minX;
    const int h = s.height + 2 * o;
    out.outlinePixels = o;
    out.bitmap = Bitmap(std::max(w, 1), std::max(h, 1));
    std::vector<uint8_t> fillMask(out.bitmap.argb.size(), 0),
        edgeMask(outlined ? out.bitmap.argb.size() : 0, 0);
    auto stamp = [&](std::vector<uint8_t>& mask, const Placed& p) {
        for (int y = 0; y < p.g->height; ++y) {
            const int ty = p.y + y;
            if (ty < 0 || ty >= out.bitmap.height) continue;
            for (int x = 0; x < p.g->width; ++x) {
                const int tx = p.x - minX + x;
                if (tx < 0 || tx >= out.bitmap.width) continue;
                uint8_t& m = mask[static_cast<size_t>(ty) * static_cast<size_t>(out.bitmap.width) +
                                  static_cast<size_t>(tx)];
                // The maximum, not the sum, so overlapping glyphs cannot overflow the byte.
                m = std::max(
                    m, p.g->coverage[static_cast<size_t>(y) * static_cast<size_t>(p.g->width) +
                                     static_cast<size_t>(x)]);
            }
        }
    };
    for (const Placed& p : edges) stamp(edgeMask, p);
    for (const Placed& p : fills) stamp(fillMask, p);
    // The text over its outline, both in their colours, into straight-alpha pixels.
    for (size_t i = 0; i < out.bitmap.argb.size(); ++i) {
        const uint32_t af = fillMask[i];
        const uint32_t ao = outlined ? mul255(edgeMask[i], outline.a) : 0;
        // The outline gets only what the text leaves, which keeps a at 255 or less. With af = 128
        // and ao = 255, aoVisible is 127 and a is 255; white text over black then gives 255 * 128
        // / 255 = 128.
        const uint32_t aoVisible = mul255(ao, kOpaque - af);
        const uint32_t a = af + aoVisible;
        if (a == 0) continue;
        const uint32_t r = (fill.r * af + outline.r * aoVisible) / a;
        const uint32_t g = (fill.g * af + outline.g * aoVisible) / a;
        const uint32_t b = (fill.b * af + outline.b * aoVisible) / a;
        out.bitmap.argb[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
}

const TextRenderer::Line* TextRenderer::line(std::string_view text, int pixelSize, Color32 fill,
                                             Color32 outline) {
    if (text.empty()) return nullptr;
    pixelSize = clampSize(pixelSize);
    // Fully transparent outlines all become one value, so they share a cache entry.
    if (outline.a == 0) outline = {0, 0, 0, 0};
    std::string key;
    key.reserve(text.size() + 16);
    key.append(text);
    key.push_back('\0');
    key.append(std::to_string(pixelSize));
    // The alpha of fill is left out of the key, so text that fades reuses one bitmap.
    for (unsigned char c : {fill.r, fill.g, fill.b, outline.r, outline.g, outline.b, outline.a})
        key.push_back(static_cast<char>(c));
    if (auto it = lines_.find(key); it != lines_.end()) {
        it->second.lastFrame = frame_;
        return &it->second.line;
    }
    const Size* s = size(pixelSize);
    if (!s) return nullptr;
    Entry e;
    e.lastFrame = frame_;
    compose(*s, pixelSize, text, fill, outline, e.line);
    ++rendered_;
    bytes_ += e.line.bitmap.bytes();
    // The pointer holds as long as the entry: later insertions do not move it, and endFrame()
    // keeps what was requested in the frame it closes.
    return &lines_.emplace(std::move(key), std::move(e)).first->second.line;
}

void TextRenderer::setScreenSize(int width, int height) {
    const size_t pixels =
        static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
    // 1920 by 1080 gives 8,294,400 bytes; 100 by 100 would give 40,000 and is raised to the
    // minimum.
    lineBudget_ = std::max(kMinLineBudgetBytes, pixels * kBytesPerPixel);
}

void TextRenderer::endFrame() {
    if (bytes_ > lineBudget_) {
        std::vector<std::pair<uint64_t, const std::string*>> old;
        for (const auto& [key, e] : lines_)
            if (e.lastFrame < frame_) old.emplace_back(e.lastFrame, &key);
        std::sort(old.begin(), old.end());
        std::vector<std::string> drop;
        size_t bytes = bytes_;
        for (const auto& [frame, key] : old) {
            if (bytes <= lineBudget_) break;
            bytes -= lines_.at(*key).line.bitmap.bytes();
            // The key is copied, because the pointers in old lead into the entries about to be
            // erased.
            drop.push_back(*key);
        }
        for (const std::string& key : drop) lines_.erase(key);
        bytes_ = bytes;
    }
    ++frame_;
}

}  // namespace platform::sdl
