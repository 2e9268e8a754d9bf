#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/backend/sdl/Bitmap.h"
#include "platform/core/Math.h"

namespace platform::sdl {

struct Image;

// A whole-pixel rectangle of the canvas.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

// Where a unit square lands on the canvas: the point s, t (each 0..1) goes to
// origin + s * across + t * down. A widget's rectangle under any scale, turn or flip is one.
struct Placement {
    float ox = 0, oy = 0;  // the corner of s = 0, t = 0
    float ax = 0, ay = 0;  // along s
    float bx = 0, by = 0;  // along t
    static Placement rect(float x, float y, float w, float h) { return {x, y, w, 0, 0, h}; }
    bool isAxisAligned() const { return ay == 0.0f && bx == 0.0f; }
    std::array<float, 4> bounds() const;  // x, y, width, height
};

// The frame, drawn on the CPU into 0x00RRGGBB pixels: the same picture on every machine, with
// or without a graphics card, and it costs little: spans of a colour are filled a row at a time.
// A pixel is covered when its centre lies inside a shape (no edge smoothing; text and pictures
// bring their own). Everything is cut to the clip rectangle.
class Canvas {
  public:
    void resize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint32_t>& pixels() const { return pixels_; }

    void clear(Color32 color);
    void setClip(PixelRect clip);
    void resetClip() { clip_ = {0, 0, width_, height_}; }
    PixelRect clip() const { return clip_; }

    // The placed unit square in one colour (its alpha blends it over what is there).
    void fill(const Placement& p, Color32 color);
    // Its one-pixel edge.
    void stroke(const Placement& p, Color32 color);
    // The ellipse inscribed in the placed square: the pixels whose centres lie inside it.
    void fillEllipse(const Placement& p, Color32 color);
    // A band `thickness` pixels wide just inside the placed square's edges; the middle is left
    // as it is. Each pixel is covered once, so a see-through band is even.
    void band(const Placement& p, float thickness, Color32 color);
    // The part u0..u1, v0..v1 (0..1, v from the top row) of a bitmap on the placed square, each
    // pixel's colour times `tint` (alpha included). Nearest pixel: text is drawn at its own size.
    void draw(const Bitmap& bitmap, const Placement& p, Color32 tint, float u0 = 0, float v0 = 0,
              float u1 = 1, float v1 = 1);

    Image snapshot() const;

  private:
    PixelRect coverage(const Placement& p) const;
    void blendPixel(uint32_t& dst, uint32_t r, uint32_t g, uint32_t b, uint32_t a);
    // Set when opaque, blended otherwise.
    void plot(uint32_t& dst, Color32 c);
    void line(float x0, float y0, float x1, float y1, Color32 color);

    int width_ = 0, height_ = 0;
    std::vector<uint32_t> pixels_;
    PixelRect clip_;
};

}  // namespace platform::sdl
