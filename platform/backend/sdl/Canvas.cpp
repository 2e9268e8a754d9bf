/*
 * Rasterises placed unit squares, ellipses, bands, lines and bitmaps into one 0x00RRGGBB pixel
 * buffer. Shapes are cut to the clip by coverage() and then take one of two routes: an
 * axis-aligned fill, ellipse or band writes whole row spans, while turned or skewed ones, and
 * bitmaps at any angle, map pixel centres back to s, t through Inverse and test them there. Later
 * calls draw over earlier ones, so call order is the stacking order. resize() must come first, as
 * the buffer starts with no pixels, and it also resets the clip.
 */
#include "platform/backend/sdl/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/backend/sdl/PngImage.h"

namespace platform::sdl {

namespace {

// x * y / 255, rounded, for bytes.
inline uint32_t mul255(uint32_t x, uint32_t y) {
    // Adding 128 rounds to nearest, and the two shifts stand in for a division by 255: 255 * 255
    // gives 65153, then (65153 + 254) >> 8 = 255, so full times full stays full.
    const uint32_t t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

inline uint32_t pack(uint32_t r, uint32_t g, uint32_t b) {
    return (r << 16) | (g << 8) | b;
}

// Pixel columns (or rows) whose centres lie in [from, to).
inline void span(float from, float to, int& first, int& end) {
    // A pixel's centre is its index plus 0.5, so 10.5 to 12.5 gives first 10 and end 12, which is
    // pixels 10 and 11. The half-open range lets two shapes that share an edge meet without a gap
    // or a pixel drawn twice.
    first = static_cast<int>(std::ceil(from - 0.5f));
    end = static_cast<int>(std::ceil(to - 0.5f));
}

// The pixels whose centres the bounds (x, y, width, height) cover, unclipped.
PixelRect pixelBox(const std::array<float, 4>& b) {
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    span(b[0], b[0] + b[2], x0, x1);
    span(b[1], b[1] + b[3], y0, y1);
    return {x0, y0, x1 - x0, y1 - y0};
}

// s, t of a canvas point on the placed square; false when the square has no area.
struct Inverse {
    float ox, oy, sx, sy, tx, ty;  // s = (x - ox) * sx + (y - oy) * sy, t likewise
    bool ok = false;
    explicit Inverse(const Placement& p) : ox(p.ox), oy(p.oy), sx(0), sy(0), tx(0), ty(0) {
        // The determinant is the signed area of the placed shape: negative for a mirrored one,
        // which still inverts, and zero when it has collapsed to a line or point.
        const float det = p.ax * p.by - p.ay * p.bx;
        if (det == 0.0f || !std::isfinite(det)) return;
        sx = p.by / det, sy = -p.bx / det;
        tx = -p.ay / det, ty = p.ax / det;
        ok = true;
    }
    void at(float x, float y, float& s, float& t) const {
        const float dx = x - ox, dy = y - oy;
        s = dx * sx + dy * sy;
        t = dx * tx + dy * ty;
    }
};

// Calls put(pixel, s, t) for each pixel of the area whose centre lies on the placed square.
template <class Put>
void eachOnSquare(std::vector<uint32_t>& pixels, int width, const PixelRect& area,
                  const Inverse& inv, Put put) {
    // The area must already lie within the canvas, since rows are indexed without a check; callers
    // pass what coverage() returned.
    for (int y = area.y; y < area.y + area.height; ++y) {
        uint32_t* row = &pixels[static_cast<size_t>(y) * static_cast<size_t>(width)];
        const float cy = static_cast<float>(y) + 0.5f;
        for (int x = area.x; x < area.x + area.width; ++x) {
            float s = 0, t = 0;
            inv.at(static_cast<float>(x) + 0.5f, cy, s, t);
            if (s < 0 || s >= 1 || t < 0 || t >= 1) continue;
            put(row[x], s, t);
        }
    }
}

}  // namespace

std::array<float, 4> Placement::bounds() const {
    // Taking the extremes of all four corners covers turns and flips: ox = 10 with ax = -4 gives x
    // = 6 and width 4.
    const float xs[4] = {ox, ox + ax, ox + ax + bx, ox + bx};
    const float ys[4] = {oy, oy + ay, oy + ay + by, oy + by};
    const auto [x0, x1] = std::minmax_element(xs, xs + 4);
    const auto [y0, y1] = std::minmax_element(ys, ys + 4);
    return {*x0, *y0, *x1 - *x0, *y1 - *y0};
}

void Canvas::resize(int width, int height) {
    width = std::max(0, width), height = std::max(0, height);
    if (width != width_ || height != height_) {
        width_ = width, height_ = height;
        pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
    }
    resetClip();
}

void Canvas::clear(Color32 c) {
    std::fill(pixels_.begin(), pixels_.end(), pack(c.r, c.g, c.b));
}

void Canvas::setClip(PixelRect r) {
    const int x0 = std::clamp(r.x, 0, width_), y0 = std::clamp(r.y, 0, height_);
    // Both edges are clamped, not the width, so a clip at x = -5 of width 20 on a 100-pixel canvas
    // becomes x = 0, width 15.
    const int x1 = std::clamp(r.x + std::max(0, r.width), 0, width_);
    const int y1 = std::clamp(r.y + std::max(0, r.height), 0, height_);
    clip_ = {x0, y0, x1 - x0, y1 - y0};
}

PixelRect Canvas::coverage(const Placement& p) const {
    const auto b = p.bounds();
    // Converting an infinite or NaN float to int is undefined, so such a placement covers nothing.
    if (!std::isfinite(b[0]) || !std::isfinite(b[1]) || !std::isfinite(b[2]) ||
        !std::isfinite(b[3]))
        return {};
    const PixelRect box = pixelBox(b);
    const int x0 = std::max(box.x, clip_.x), y0 = std::max(box.y, clip_.y);
    const int x1 = std::min(box.x + box.width, clip_.x + clip_.width);
    const int y1 = std::min(box.y + box.height, clip_.y + clip_.height);
    // Width or height comes out negative when box and clip do not meet; callers must test empty()
    // before use.
    return {x0, y0, x1 - x0, y1 - y0};
}

inline void Canvas::blendPixel(uint32_t& dst, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    const uint32_t na = 255 - a;
    const uint32_t dr = (dst >> 16) & 0xFF, dg = (dst >> 8) & 0xFF, db = dst & 0xFF;
    // The first product is at most a and the second at most 255 - a, so no channel can overflow
    // into its neighbour.
    dst = pack(mul255(r, a) + mul255(dr, na), mul255(g, a) + mul255(dg, na),
               mul255(b, a) + mul255(db, na));
}

inline void Canvas::plot(uint32_t& dst, Color32 c) {
    if (c.a == 255)
        dst = pack(c.r, c.g, c.b);
    else
        blendPixel(dst, c.r, c.g, c.b, c.a);
}

namespace {

// One colour at one alpha over a row: red and blue share one multiplication, green another.
void blendRow(uint32_t* row, int n, Color32 c) {
    const uint32_t a = c.a, na = 255 - a;
    const uint32_t srcRb = ((static_cast<uint32_t>(c.r) << 16) | c.b) * a;
    const uint32_t srcG = (static_cast<uint32_t>(c.g) << 8) * a;
    for (int i = 0; i < n; ++i) {
        const uint32_t d = row[i];
        // Red and blue sit 16 bits apart, and each sum is at most 255 * 255 + 128 = 65153, which
        // fits in 16 bits, so neither carries into the other. 0x800080 is the rounding 128 for
        // both, and the next line does the shifts of mul255 on both at once.
        uint32_t rb = srcRb + (d & 0xFF00FFu) * na + 0x800080u;
        rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
        uint32_t g = srcG + (d & 0x00FF00u) * na + 0x008000u;
        g = ((g + ((g >> 8) & 0x00FF00u)) >> 8) & 0x00FF00u;
        row[i] = rb | g;
    }
}

}  // namespace

void Canvas::fill(const Placement& p, Color32 c) {
    if (c.a == 0) return;
    const PixelRect area = coverage(p);
    if (area.empty()) return;
    const uint32_t solid = pack(c.r, c.g, c.b);
    // Without a turn, coverage() is already the exact set of pixels, so no per-pixel test is
    // needed.
    if (p.isAxisAligned()) {
        for (int y = area.y; y < area.y + area.height; ++y) {
            uint32_t* row = &pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) +
                                     static_cast<size_t>(area.x)];
            if (c.a == 255)
                std::fill_n(row, area.width, solid);
            else
                blendRow(row, area.width, c);
        }
        return;
    }
    const Inverse inv(p);
    if (!inv.ok) return;
    eachOnSquare(pixels_, width_, area, inv, [&](uint32_t& px, float, float) { plot(px, c); });
}

void Canvas::line(float x0, float y0, float x1, float y1, Color32 c) {
    const float dx = x1 - x0, dy = y1 - y0;
    const int steps = static_cast<int>(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
    // One step per pixel along the longer axis leaves no holes. A line of no length, or one over
    // 65536 steps, draws nothing.
    if (steps <= 0 || steps > 1 << 16) return;
    for (int i = 0; i <= steps; ++i) {
        const int x = static_cast<int>(
            std::floor(x0 + dx * static_cast<float>(i) / static_cast<float>(steps)));
        const int y = static_cast<int>(
            std::floor(y0 + dy * static_cast<float>(i) / static_cast<float>(steps)));
        if (x < clip_.x || y < clip_.y || x >= clip_.x + clip_.width || y >= clip_.y + clip_.height)
            continue;
        plot(pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)],
             c);
    }
}

void Canvas::stroke(const Placement& p, Color32 c) {
    if (c.a == 0) return;
    if (p.isAxisAligned()) {
        // The outermost pixels the fill would cover.
        const PixelRect box = pixelBox(p.bounds());
        if (box.empty()) return;
        const float l = static_cast<float>(box.x), r = static_cast<float>(box.x + box.width - 1);
        const float t = static_cast<float>(box.y), bo = static_cast<float>(box.y + box.height - 1);
        fill(Placement::rect(l, t, r - l + 1, 1), c);
        // The bottom row is skipped in a box one pixel high, and the sides run only between the
        // two rows, so no corner is blended twice. A box 4 wide and 3 high gets two rows of 4 and
        // two sides of 1.
        if (bo > t) fill(Placement::rect(l, bo, r - l + 1, 1), c);
        if (bo - t > 1) {
            fill(Placement::rect(l, t + 1, 1, bo - t - 1), c);
            if (r > l) fill(Placement::rect(r, t + 1, 1, bo - t - 1), c);
        }
        return;
    }
    const float xs[5] = {p.ox, p.ox + p.ax, p.ox + p.ax + p.bx, p.ox + p.bx, p.ox};
    const float ys[5] = {p.oy, p.oy + p.ay, p.oy + p.ay + p.by, p.oy + p.by, p.oy};
    for (int i = 0; i < 4; ++i) line(xs[i], ys[i], xs[i + 1], ys[i + 1], c);
}

void Canvas::fillEllipse(const Placement& p, Color32 c) {
    if (c.a == 0) return;
    const PixelRect area = coverage(p);
    if (area.empty()) return;
    const Inverse inv(p);
    if (!inv.ok) return;
    const uint32_t solid = pack(c.r, c.g, c.b);
    constexpr float kHalf = 0.5f;
    for (int y = area.y; y < area.y + area.height; ++y) {
        uint32_t* row = &pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_)];
        const float cy = static_cast<float>(y) + kHalf;
        if (p.isAxisAligned()) {
            // One span a row: where the row's centre line crosses the ellipse.
            const float t = (cy - p.oy) / p.by - kHalf;  // -0.5..0.5 inside
            // The ellipse is s * s + t * t = 0.25 about the centre, so a row's half width is
            // sqrt(0.25 - t * t). In a circle 10 pixels wide at 0, the top row has t = -0.45 and
            // half = 2.18, so the span 2.82 to 7.18 fills pixels 3 to 6.
            const float room = kHalf * kHalf - t * t;
            if (room < 0) continue;
            const float half = std::sqrt(room) * std::fabs(p.ax);
            const float mid = p.ox + p.ax * kHalf;
            int first = 0, end = 0;
            span(mid - half, mid + half, first, end);
            first = std::max(first, area.x), end = std::min(end, area.x + area.width);
            if (end <= first) continue;
            if (c.a == 255)
                std::fill_n(row + first, end - first, solid);
            else
                blendRow(row + first, end - first, c);
            continue;
        }
        for (int x = area.x; x < area.x + area.width; ++x) {
            float s = 0, t = 0;
            inv.at(static_cast<float>(x) + kHalf, cy, s, t);
            s -= kHalf, t -= kHalf;
            if (s * s + t * t < kHalf * kHalf) plot(row[x], c);
        }
    }
}

void Canvas::band(const Placement& p, float thickness, Color32 c) {
    // The negated test also rejects a NaN thickness.
    if (c.a == 0 || !(thickness > 0)) return;
    if (p.isAxisAligned()) {
        // The square's pixel span, then four strips that do not overlap.
        const PixelRect box = pixelBox(p.bounds());
        if (box.empty()) return;
        const int x0 = box.x, x1 = box.x + box.width, y0 = box.y, y1 = box.y + box.height;
        const int n = std::max(1, static_cast<int>(std::lround(thickness)));
        // Top and left take the odd middle row or column of a box thinner than two bands.
        const int h = box.height, w = box.width;
        // With n = 3 and a box 5 high, top is 3 and bottom 2; nothing is left for the sides and
        // strip() drops them.
        const int top = std::min(n, (h + 1) / 2), bottom = std::min(n, h - top);
        const int left = std::min(n, (w + 1) / 2), right = std::min(n, w - left);
        auto strip = [&](int x, int y, int sw, int sh) {
            if (sw > 0 && sh > 0)
                fill(Placement::rect(static_cast<float>(x), static_cast<float>(y),
                                     static_cast<float>(sw), static_cast<float>(sh)),
                     c);
        };
        strip(x0, y0, w, top);
        strip(x0, y1 - bottom, w, bottom);
        strip(x0, y0 + top, left, h - top - bottom);
        strip(x1 - right, y0 + top, right, h - top - bottom);
        return;
    }
    const PixelRect area = coverage(p);
    if (area.empty()) return;
    const Inverse inv(p);
    if (!inv.ok) return;
    // The band's width in s and in t.
    const float ls = std::hypot(p.ax, p.ay), lt = std::hypot(p.bx, p.by);
    // Thickness is in pixels but s and t run 0 to 1, so it is divided by each side's length: 4
    // pixels on a side of 40 is 0.1.
    const float bs = thickness / ls, bt = thickness / lt;
    eachOnSquare(pixels_, width_, area, inv, [&](uint32_t& px, float s, float t) {
        if (s < bs || s >= 1 - bs || t < bt || t >= 1 - bt) plot(px, c);
    });
}

void Canvas::draw(const Bitmap& bitmap, const Placement& p, Color32 tint, float u0, float v0,
                  float u1, float v1) {
    if (bitmap.empty() || tint.a == 0) return;
    const PixelRect area = coverage(p);
    if (area.empty()) return;
    const Inverse inv(p);
    if (!inv.ok) return;
    const float du = u1 - u0, dv = v1 - v0;
    const float bw = static_cast<float>(bitmap.width), bh = static_cast<float>(bitmap.height);
    eachOnSquare(pixels_, width_, area, inv, [&](uint32_t& dst, float s, float t) {
        // With u from 0.5 to 1 on a bitmap 8 wide, s = 0.25 reads column 5. The clamp catches u =
        // 1, which would land one past the last column.
        const int sx = std::clamp(static_cast<int>((u0 + s * du) * bw), 0, bitmap.width - 1);
        const int sy = std::clamp(static_cast<int>((v0 + t * dv) * bh), 0, bitmap.height - 1);
        const uint32_t src = bitmap.at(sx, sy);
        const uint32_t a = mul255(src >> 24, tint.a);
        if (a == 0) return;
        const uint32_t r = mul255((src >> 16) & 0xFF, tint.r),
                       g = mul255((src >> 8) & 0xFF, tint.g), b = mul255(src & 0xFF, tint.b);
        if (a == 255)
            dst = pack(r, g, b);
        else
            blendPixel(dst, r, g, b, a);
    });
}

Image Canvas::snapshot() const {
    Image image(width_, height_);
    for (size_t i = 0; i < pixels_.size(); ++i) {
        const uint32_t p = pixels_[i];
        // The canvas keeps no alpha, so every pixel is written as opaque.
        image.pixels[i] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                           static_cast<unsigned char>(p), 255};
    }
    return image;
}

}  // namespace platform::sdl
