#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend/sdl/Canvas.h"
#include "platform/backend/sdl/DrawReport.h"
#include "platform/core/Math.h"

namespace platform {
class Label;
class SceneObject;
class Sprite;
class UiCamera;
class World;
}  // namespace platform

namespace platform::sdl {

class LookBook;
struct Look;
class SpriteImages;
class TextRenderer;

// Draws one frame of the widget tree onto the canvas: every shown widget of the UI camera's
// draw list, back to front, into the letterboxed canvas area.
//
// - A sprite with a picture is drawn with it, the picture's colours times the widget colour.
//   One without a picture is drawn from its look (LookBook), each kind in its own way: a
//   button's raised face and word, a background's fill with its name small in the corner, a
//   search object's see-through face and clear outline, a portrait part's shapes only, a help
//   page's wrapped text, a frame's band with its middle left open, and so on. The widget colour
//   (the scene's tint) multiplies the look's colours. A sprite with neither is a plain grey
//   rectangle. Either way faded by its alpha and cut by its fill amount (gauges fill from the
//   left). A sprite's own name is written only when names are shown (a debug option).
// - A label is drawn in its colour over its outline colour, in lines broken at "\n" and "@" and
//   wrapped at its width. A centred label is centred on its object; a left (right) aligned
//   label hangs from its object's point by its top left (top right) corner, so its text grows
//   down and away from there as lines are typed.
// Sizes and positions follow each object's world transform (scale, turns about z, flips).
//
// A frame is laid out first (every widget's drawing steps) and only then drawn, and only where
// it differs from the frame before: while a line types, the label's lines are all that is
// drawn again, and a frame where nothing changed draws nothing at all.
class WidgetRenderer {
  public:
    static constexpr float kCaptionSize = 13.0f;          // canvas pixels: corner captions, names
    static constexpr float kButtonCaptionSize = 22.0f;    // a button's word
    static constexpr float kIconCaptionSize = 16.0f;      // icons and search objects
    static constexpr float kZoomCaptionSize = 24.0f;      // a zoom view's name
    static constexpr float kPageTextSize = 22.0f;         // a help page's text
    static constexpr int kMinCaptionPixels = 11;          // readable on any window
    static constexpr int kSmallestCaptionPixels = 9;      // a long caption may shrink to this
    static constexpr float kMinCaptionBoxPixels = 14.0f;  // smaller sprites stay unlabelled
    static constexpr float kCaptionMargin = 4.0f;         // pixels inside the sprite
    static constexpr float kPageMargin = 24.0f;           // canvas pixels around a page's text
    static constexpr int kEdgePixels = 2;                 // buttons, icons, panels, outlines
    static constexpr int kObjectEdgePixels = 3;           // search objects stand out more
    static constexpr float kObjectFillOpacity = 0.3f;     // the room shows through an object
    static constexpr Color32 kFallbackFill{128, 128, 128, 255};  // a sprite with no look

    // `looks` may be null (every sprite without a picture is then the grey fallback).
    WidgetRenderer(Canvas& canvas, TextRenderer& text, SpriteImages& images,
                   const LookBook* looks = nullptr);
    // Writes each sprite's own name small in its bottom left corner (a debug option).
    void setShowNames(bool show) {
        if (show != showNames_) full_ = true;
        showNames_ = show;
    }

    // Draws the world as it stands. Without a camera only the bars and an empty canvas show.
    // `canvasOffset` moves the whole canvas (the vibration shake), in canvas pixels. False when
    // the picture is the same as the last one (nothing was drawn).
    bool draw(World& world, const UiCamera* camera, Vec3 canvasOffset);
    // The next frame is drawn whole (the window lost its pixels).
    void invalidate() { full_ = true; }
    const DrawReport& report() const { return report_; }
    // Pixels drawn by the last frame (its changed area), for tests and benchmarks.
    int64_t lastDrawnPixels() const { return drawnPixels_; }

  private:
    // Screen point of a local point: origin + x * ux + y * uy.
    struct Basis {
        float ox, oy, uxx, uxy, uyx, uyy;
        void apply(float lx, float ly, float& sx, float& sy) const {
            sx = ox + lx * uxx + ly * uyx;
            sy = oy + lx * uxy + ly * uyy;
        }
        // Screen pixels per local unit, along the object's y axis.
        float pixelsPerUnit() const;
        // The local rectangle x0..x1, y0..y1 (y up) as a placement: s along x, t from the top.
        Placement place(float x0, float y0, float x1, float y1) const;
    };
    // One drawing step of a widget.
    struct Step {
        enum class Kind { Fill, Stroke, Picture, Ellipse, Band };
        Kind kind = Kind::Fill;
        Placement place;
        Color32 color;
        const Bitmap* bitmap = nullptr;
        float u1 = 1.0f;  // the part of the picture shown (a gauge's fill)
        PixelRect clip;   // cut to this (captions stay on their sprite); empty: canvas
        float width = 0;  // a band's, in pixels
    };
    // How a caption is set in its box.
    struct CaptionStyle {
        enum class Anchor { TopLeft, Top, Centre, BottomLeft };
        Anchor anchor = Anchor::TopLeft;
        float size = kCaptionSize;  // canvas pixels
        int maxLines = 1;
        Color32 text{255, 255, 255, 255};
        Color32 outline{0, 0, 0, 0};  // transparent: none
        bool avoid = false;           // moves clear of the corner captions laid before it
    };
    // What a widget looked like: whether it changed, and where it was.
    struct Seen {
        uint64_t id = 0;
        uint64_t look = 0;
        ScreenRect bounds;
    };

    Basis basisOf(const SceneObject& object, const UiCamera& camera, Vec3 offset) const;
    void laySprite(const Sprite& sprite, const Basis& basis, DrawnWidget& out);
    void layLabel(const Label& label, const Basis& basis, DrawnWidget& out);
    void layLook(const Look& look, const Sprite& sprite, const Basis& basis, DrawnWidget& out);
    // Shape captions are written (and added to `written`) only when it is given.
    void layShapes(const Look& look, const Basis& basis, float w, float h, Color32 tint,
                   float alpha, std::string* written);
    void layPage(const std::string& text, const ScreenRect& box, Color32 color, float alpha,
                 std::string& written);
    // The caption's lines as written (empty when it did not fit).
    std::string layCaption(const std::string& caption, const ScreenRect& box,
                           const CaptionStyle& style, float alpha);
    // A text line at its own size: snapped to whole pixels when nothing turns or scales it.
    void layText(const Bitmap& line, Placement p, Color32 tint, uint64_t content,
                 PixelRect clip = {});
    void add(Step step, uint64_t content);
    void render(const Step& step, const PixelRect& area);

    Canvas& canvas_;
    TextRenderer& text_;
    SpriteImages& images_;
    const LookBook* looks_;
    bool showNames_ = false;
    DrawReport report_;
    std::vector<ScreenRect> captions_;  // captions laid out this frame, in screen pixels
    // A frame look in this frame's draw list: its place there, its box and its open middle.
    struct FrameArea {
        size_t index;
        ScreenRect outer, inner;
    };
    std::vector<FrameArea> frames_;
    size_t widgetIndex_ = 0;   // of the widget being laid out
    std::vector<Step> steps_;  // this frame's, all widgets
    uint64_t look_ = 0;        // of the widget being laid out
    ScreenRect stepBounds_;
    std::vector<Seen> seen_, lastSeen_;
    std::array<float, 8> frameKey_{}, lastFrameKey_{};
    std::string lastScene_;
    bool full_ = true;
    int64_t drawnPixels_ = 0;
    float canvasScale_ = 1.0f;  // screen pixels per canvas pixel this frame
};

}  // namespace platform::sdl
