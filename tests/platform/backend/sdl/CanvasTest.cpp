#include <gtest/gtest.h>

#include "platform/backend/sdl/Canvas.h"
#include "platform/backend/sdl/PngImage.h"

using platform::Color32;
using platform::sdl::Bitmap;
using platform::sdl::Canvas;
using platform::sdl::Placement;

namespace {

constexpr Color32 kBlack{0, 0, 0, 255};
constexpr Color32 kRed{255, 0, 0, 255};

uint32_t at(const Canvas& c, int x, int y) {
    return c.pixels()[static_cast<size_t>(y * c.width() + x)];
}

// How many pixels hold the value.
int count(const Canvas& c, uint32_t v) {
    int n = 0;
    for (uint32_t p : c.pixels()) n += p == v ? 1 : 0;
    return n;
}

}  // namespace

TEST(Canvas, FillsThePixelsWhoseCentresLieInside) {
    Canvas c;
    c.resize(10, 10);
    c.clear(kBlack);
    c.fill(Placement::rect(1.4f, 2.6f, 3.2f, 2.0f), kRed);  // x 1.4..4.6, y 2.6..4.6
    EXPECT_EQ(count(c, 0xFF0000), 4 * 2) << "centres 1.5 .. 4.5 across, 3.5 and 4.5 down";
    EXPECT_EQ(at(c, 1, 3), 0xFF0000u);
    EXPECT_EQ(at(c, 4, 4), 0xFF0000u);
    EXPECT_EQ(at(c, 0, 3), 0u);
    EXPECT_EQ(at(c, 1, 2), 0u) << "centre 2.5 lies above the top edge at 2.6";
    // Two rectangles that meet share no pixel and leave no gap.
    c.clear(kBlack);
    c.fill(Placement::rect(0, 0, 2.5f, 1), kRed);
    c.fill(Placement::rect(2.5f, 0, 2.5f, 1), {0, 0, 255, 255});
    EXPECT_EQ(count(c, 0xFF0000) + count(c, 0x0000FF), 5);
}

TEST(Canvas, BlendsByAlphaAndKeepsToTheClip) {
    Canvas c;
    c.resize(4, 4);
    c.clear({200, 100, 0, 255});
    c.setClip({0, 0, 2, 4});
    c.fill(Placement::rect(0, 0, 4, 4), {0, 0, 200, 128});
    EXPECT_EQ(at(c, 0, 0), 0x643264u) << "(200, 100, 0) half over (0, 0, 200)";
    EXPECT_EQ(at(c, 3, 0), 0xC86400u) << "outside the clip nothing changes";
    c.resetClip();
    c.fill(Placement::rect(0, 0, 4, 4), {9, 9, 9, 0});
    EXPECT_EQ(at(c, 3, 3), 0xC86400u) << "fully transparent draws nothing";
}

TEST(Canvas, TurnedAndMirroredShapesLandWhereTheirCornersSay) {
    Canvas c;
    c.resize(20, 20);
    c.clear(kBlack);
    // A diamond: the unit square turned by 45 degrees around (10, 10), 8 pixels a side.
    const float h = 8.0f * 0.70710678f;
    c.fill({10 - h, 10, h, -h, h, h}, kRed);
    EXPECT_EQ(at(c, 10, 10), 0xFF0000u);
    EXPECT_EQ(at(c, 10, 5), 0xFF0000u);
    EXPECT_EQ(at(c, 6, 6), 0u) << "the square's corner regions stay empty";
    // Mirrored: a negative width covers the pixels to the left of the origin.
    c.clear(kBlack);
    c.fill({10, 0, -4, 0, 0, 2}, kRed);
    EXPECT_EQ(at(c, 7, 0), 0xFF0000u);
    EXPECT_EQ(at(c, 10, 0), 0u);
    EXPECT_EQ(count(c, 0xFF0000), 8);
    // A square with no area, or not a number, draws nothing.
    c.clear(kBlack);
    c.fill({5, 5, 0, 0, 0, 0}, kRed);
    c.fill({std::nanf(""), 5, 3, 0, 0, 3}, kRed);
    EXPECT_EQ(count(c, 0xFF0000), 0);
}

TEST(Canvas, DrawsABitmapTintedAndPartly) {
    Bitmap b(2, 1);
    b.argb = {0xFFFFFFFFu, 0x80FF0000u};  // opaque white, half red
    Canvas c;
    c.resize(4, 2);
    c.clear(kBlack);
    c.draw(b, Placement::rect(0, 0, 4, 2), {0, 255, 0, 255});
    EXPECT_EQ(at(c, 0, 0), 0x00FF00u) << "white times green";
    EXPECT_EQ(at(c, 2, 1), 0u) << "red times green is black, half over black";
    c.clear(kBlack);
    c.draw(b, Placement::rect(0, 0, 2, 1), {255, 255, 255, 255}, 0, 0, 0.5f, 1);
    EXPECT_EQ(at(c, 1, 0), 0xFFFFFFu) << "only the left half, stretched over the place";
}

TEST(Canvas, AStrokeIsTheOutermostRingOfTheFill) {
    Canvas c;
    c.resize(6, 6);
    c.clear(kBlack);
    c.stroke(Placement::rect(1, 1, 4, 4), kRed);
    EXPECT_EQ(count(c, 0xFF0000), 12);
    EXPECT_EQ(at(c, 1, 1), 0xFF0000u);
    EXPECT_EQ(at(c, 4, 4), 0xFF0000u);
    EXPECT_EQ(at(c, 2, 2), 0u);
    const platform::sdl::Image shot = c.snapshot();
    EXPECT_EQ(shot.at(1, 1), (Color32{255, 0, 0, 255}));
}

TEST(Canvas, AnEllipseCoversThePixelsWhoseCentresLieInsideIt) {
    Canvas c;
    c.resize(12, 10);
    c.clear(kBlack);
    const Placement box = Placement::rect(1.3f, 0.6f, 9.4f, 8.2f);
    c.fillEllipse(box, kRed);
    // Every pixel by the definition, against what was drawn.
    int inside = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            const float s = (x + 0.5f - 1.3f) / 9.4f - 0.5f, t = (y + 0.5f - 0.6f) / 8.2f - 0.5f;
            const bool in = s * s + t * t < 0.25f;
            inside += in ? 1 : 0;
            EXPECT_EQ(at(c, x, y), in ? 0xFF0000u : 0u) << x << ", " << y;
        }
    EXPECT_GT(inside, 40);
    EXPECT_EQ(at(c, 1, 0), 0u) << "the box's corners stay as they were";
    EXPECT_EQ(at(c, 10, 8), 0u);

    // Turned a quarter, the same ellipse stood up covers the same pixels as one drawn upright.
    Canvas upright, turned;
    for (Canvas* k : {&upright, &turned}) {
        k->resize(12, 12);
        k->clear(kBlack);
    }
    upright.fillEllipse(Placement::rect(2.2f, 1.3f, 6.1f, 9.4f), kRed);
    turned.fillEllipse({8.3f, 1.3f, 0, 9.4f, -6.1f, 0}, kRed);
    EXPECT_TRUE(upright.pixels() == turned.pixels());
    // See-through: blended once per pixel.
    c.clear(kBlack);
    c.fillEllipse(box, {200, 0, 0, 128});
    EXPECT_EQ(at(c, 6, 5), 0x640000u);
}

TEST(Canvas, ABandCoversItsEdgesOnceAndLeavesTheMiddle) {
    Canvas c;
    c.resize(12, 12);
    c.clear(kBlack);
    c.band(Placement::rect(1, 2, 10, 8), 2, kRed);
    EXPECT_EQ(count(c, 0xFF0000), 10 * 8 - 6 * 4);
    EXPECT_EQ(at(c, 1, 2), 0xFF0000u);
    EXPECT_EQ(at(c, 2, 3), 0xFF0000u) << "two pixels deep";
    EXPECT_EQ(at(c, 3, 4), 0u) << "the middle is left undrawn";
    EXPECT_EQ(at(c, 0, 2), 0u);
    // Half see-through: every band pixel blended once, corners too.
    c.clear(kBlack);
    c.band(Placement::rect(1, 2, 10, 8), 2, {200, 0, 0, 128});
    EXPECT_EQ(count(c, 0x640000), 10 * 8 - 6 * 4);
    // Thicker than half the box: all of it.
    c.clear(kBlack);
    c.band(Placement::rect(0, 0, 5, 3), 4, kRed);
    EXPECT_EQ(count(c, 0xFF0000), 15);
    // Turned a quarter: the same ring as the upright one.
    Canvas upright, turned;
    for (Canvas* k : {&upright, &turned}) {
        k->resize(12, 12);
        k->clear(kBlack);
    }
    upright.band(Placement::rect(2, 1, 8, 10), 2, kRed);
    turned.band({10, 1, 0, 10, -8, 0}, 2, kRed);
    EXPECT_TRUE(upright.pixels() == turned.pixels());
    EXPECT_EQ(count(turned, 0xFF0000), 10 * 8 - 6 * 4);
}
