#include "platform/backend/sdl/TextRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

#include "platform/backend/sdl/TextLayout.h"

namespace platform::sdl {

namespace {

constexpr SDL_Color kWhite{255, 255, 255, 255};
constexpr uint32_t kOpaque = 255;

uint64_t glyphKey(int pixelSize, bool outline, char32_t c) {
    return (static_cast<uint64_t>(pixelSize) << 33) | (static_cast<uint64_t>(outline) << 32) | c;
}

inline uint32_t mul255(uint32_t x, uint32_t y) {
    const uint32_t t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

}  // namespace

TextRenderer::TextRenderer(std::optional<FontFace> face, Log& log)
    : face_(std::move(face)), log_(log) {}

TextRenderer::~TextRenderer() {
    for (auto& [size, f] : fonts_) {
        if (f.plain) TTF_CloseFont(f.plain);
        if (f.outlined) TTF_CloseFont(f.outlined);
    }
}

int TextRenderer::clampSize(int pixelSize) {
    return std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
}

TTF_Font* TextRenderer::open(int pixelSize) {
    if (!face_ || openFailed_) return nullptr;
    TTF_Font* f = TTF_OpenFontIndex(face_->file.c_str(), pixelSize, face_->index);
    if (!f) {
        // Once: the same file will not open at another size either.
        openFailed_ = true;
        log_.error("fonts: cannot open " + face_->file.string() + ": " + TTF_GetError() +
                   "; labels are not drawn");
    }
    return f;
}

TextRenderer::Fonts* TextRenderer::fonts(int pixelSize) {
    pixelSize = clampSize(pixelSize);
    auto it = fonts_.find(pixelSize);
    if (it == fonts_.end()) {
        TTF_Font* plain = open(pixelSize);
        if (!plain) return nullptr;
        if (fonts_.size() >= kMaxOpenSizes) {
            // The size used longest ago goes, with its glyphs; composed lines stay.
            auto oldest = std::min_element(
                fonts_.begin(), fonts_.end(),
                [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
            const int gone = oldest->first;
            if (oldest->second.plain) TTF_CloseFont(oldest->second.plain);
            if (oldest->second.outlined) TTF_CloseFont(oldest->second.outlined);
            fonts_.erase(oldest);
            std::erase_if(
                glyphs_, [gone](const auto& g) { return static_cast<int>(g.first >> 33) == gone; });
        }
        Fonts f;
        f.plain = plain;
        f.outlinePixels = std::max(1, pixelSize / kPixelsPerOutlinePixel);
        it = fonts_.emplace(pixelSize, f).first;
    }
    it->second.lastUse = ++fontUse_;
    return &it->second;
}

bool TextRenderer::covers(char32_t c) {
    Fonts* f = fonts(kMinPixelSize * 4);
    return f && TTF_GlyphIsProvided32(f->plain, static_cast<Uint32>(c)) != 0;
}

float TextRenderer::advance(int pixelSize, char32_t c) {
    pixelSize = clampSize(pixelSize);
    Fonts* f = fonts(pixelSize);
    if (!f) return static_cast<float>(pixelSize) * 0.5f;
    return static_cast<float>(glyph(*f, pixelSize, false, c).advance);
}

int TextRenderer::lineSkip(int pixelSize) {
    if (Fonts* f = fonts(pixelSize)) return TTF_FontLineSkip(f->plain);
    return clampSize(pixelSize);
}

const TextRenderer::Glyph& TextRenderer::glyph(Fonts& f, int pixelSize, bool outline, char32_t c) {
    const uint64_t key = glyphKey(pixelSize, outline, c);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    if (glyphs_.size() >= kMaxGlyphs) glyphs_.clear();  // rare: a flood of distinct characters

    Glyph g;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
    if (TTF_GlyphMetrics32(f.plain, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy, &adv) == 0)
        g.advance = adv;
    // A one-character surface starts at the pen, or at the glyph's left edge when that lies
    // left of the pen.
    g.left = std::min(0, minx);
    TTF_Font* font = f.plain;
    if (outline) {
        if (!f.outlined) {
            f.outlined = open(pixelSize);
            if (f.outlined) TTF_SetFontOutline(f.outlined, f.outlinePixels);
        }
        font = f.outlined;
    }
    if (font && c != U' ' && c != 0x3000) {
        if (SDL_Surface* s = TTF_RenderGlyph32_Blended(font, static_cast<Uint32>(c), kWhite)) {
            if (SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0)) {
                g.width = argb->w, g.height = argb->h;
                g.coverage.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.height));
                SDL_LockSurface(argb);
                for (int y = 0; y < g.height; ++y) {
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

void TextRenderer::compose(Fonts& f, int pixelSize, std::string_view text, Color32 fill,
                           Color32 outline, Line& out) {
    const bool outlined = outline.a > 0;
    const int o = outlined ? f.outlinePixels : 0;
    const std::u32string chars = decodeUtf8(text);
    struct Placed {
        const Glyph* g;
        int x, y;
    };
    std::vector<Placed> edges, fills;
    int pen = 0, minX = 0, maxX = 0;
    for (char32_t c : chars) {
        const Glyph& fg = glyph(f, pixelSize, false, c);
        fills.push_back({&fg, o + pen + fg.left, o});
        if (outlined) {
            const Glyph& eg = glyph(f, pixelSize, true, c);
            edges.push_back({&eg, pen + fg.left, 0});
            maxX = std::max(maxX, pen + fg.left + eg.width);
        }
        minX = std::min(minX, o + pen + fg.left);
        maxX = std::max({maxX, o + pen + fg.left + fg.width, o + pen + fg.advance + o});
        pen += fg.advance;
    }
    const int w = maxX - minX;
    const int h = TTF_FontHeight(f.plain) + 2 * o;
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
    if (outline.a == 0) outline = {0, 0, 0, 0};
    std::string key;
    key.reserve(text.size() + 16);
    key.append(text);
    key.push_back('\0');
    key.append(std::to_string(pixelSize));
    for (unsigned char c : {fill.r, fill.g, fill.b, outline.r, outline.g, outline.b, outline.a})
        key.push_back(static_cast<char>(c));
    if (auto it = lines_.find(key); it != lines_.end()) {
        it->second.lastFrame = frame_;
        return &it->second.line;
    }
    Fonts* f = fonts(pixelSize);
    if (!f) return nullptr;
    Entry e;
    e.lastFrame = frame_;
    compose(*f, pixelSize, text, fill, outline, e.line);
    ++rendered_;
    bytes_ += e.line.bitmap.bytes();
    return &lines_.emplace(std::move(key), std::move(e)).first->second.line;
}

void TextRenderer::endFrame() {
    if (bytes_ > kLineBudgetBytes) {
        std::vector<std::pair<uint64_t, const std::string*>> old;
        for (const auto& [key, e] : lines_)
            if (e.lastFrame < frame_) old.emplace_back(e.lastFrame, &key);
        std::sort(old.begin(), old.end());
        std::vector<std::string> drop;
        size_t bytes = bytes_;
        for (const auto& [frame, key] : old) {
            if (bytes <= kLineBudgetBytes) break;
            bytes -= lines_.at(*key).line.bitmap.bytes();
            drop.push_back(*key);
        }
        for (const std::string& key : drop) lines_.erase(key);
        bytes_ = bytes;
    }
    ++frame_;
}

}  // namespace platform::sdl
