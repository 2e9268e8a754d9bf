/*
 * Paints a camera's widgets onto a canvas and repaints only what changed. draw() first lays out
 * every widget: laySprite and layLabel turn it into steps, which all pass through add(), where a
 * hash of the widget's look and its screen bounds build up. It then compares these hashes with
 * those of the previous call, joins the differences into one rectangle and has render() replay the
 * steps clipped to it. Captions share the frame's list of occupied places, so the order of widgets
 * decides which caption gets a corner first. Steps point at bitmaps they do not own, which have to
 * stay alive until the replay is over.
 */
#include "platform/backend/sdl/WidgetRenderer.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/backend/sdl/LookBook.h"
#include "platform/backend/sdl/SpriteImages.h"
#include "platform/backend/sdl/TextLayout.h"
#include "platform/backend/sdl/TextRenderer.h"
#include "platform/core/World.h"
#include "platform/ui/Label.h"
#include "platform/ui/PlaneTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiCamera.h"

namespace platform::sdl {

namespace {

constexpr float kOpaque = 255.0f;
// Names (a debug aid) are a little see-through so that they read as notes on the picture.
constexpr float kNameOpacity = 0.85f;
constexpr Color32 kNameText{255, 255, 255, 255};
constexpr Color32 kNameOutline{0, 0, 0, 255};
constexpr Color32 kWhite{255, 255, 255, 255};
// A button's lit top and shaded bottom: its fill this far towards white, and towards its edge.
constexpr float kButtonLight = 0.35f;
constexpr float kButtonShade = 0.5f;
// Around a changed widget, for rounding at its edges.
constexpr float kDirtyMargin = 2.0f;

// FNV-1a over whatever a widget's look is made of.
struct Hash {
    uint64_t h = 14695981039346656037ull;
    Hash& bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
        return *this;
    }
    // The length is hashed after the bytes, so that "ab" then "c" differs from "a" then "bc".
    Hash& text(std::string_view s) { return bytes(s.data(), s.size()).number(s.size()); }
    Hash& number(uint64_t v) { return bytes(&v, sizeof v); }
    // Hashes the bits of the float, so even a change in the last bit counts as a new look.
    Hash& number(float v) { return number(static_cast<uint64_t>(std::bit_cast<uint32_t>(v))); }
    Hash& color(Color32 c) {
        return number(static_cast<uint64_t>((c.r << 24) | (c.g << 16) | (c.b << 8) | c.a));
    }
};

// Names run from the root down: a Button in a Panel under Root gives Root/Panel/Button.
std::string pathOf(const SceneObject& object) {
    std::string path = object.name();
    for (const SceneObject* p = object.parent(); p; p = p->parent()) path = p->name() + "/" + path;
    return path;
}

// Rounds to the nearest value and stays within a byte: 200 * 0.85 gives 170, and 200 * 1.5 is held
// at 255.
unsigned char scaleByte(unsigned char v, float f) {
    return static_cast<unsigned char>(
        std::lround(std::clamp(static_cast<float>(v) * f, 0.0f, kOpaque)));
}

Color32 withAlpha(Color32 c, float alpha) {
    return {c.r, c.g, c.b, scaleByte(c.a, alpha)};
}

// `a` moved the share `t` of the way to `b` (alpha kept from `a`).
Color32 mix(Color32 a, Color32 b, float t) {
    // Computed in float because y - x can be negative. From 100 towards 255 by 0.35 is 154.25,
    // stored as 154.
    auto ch = [t](unsigned char x, unsigned char y) {
        return static_cast<unsigned char>(std::lround(
            static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * t));
    };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), a.a};
}

ScreenRect toScreenRect(const std::array<float, 4>& b) {
    return {b[0], b[1], b[2], b[3]};
}

// A rectangle with neither width nor height counts as nothing. A default one can therefore start a
// running union without pulling the origin into it.
ScreenRect unite(const ScreenRect& a, const ScreenRect& b) {
    if (a.width <= 0 && a.height <= 0) return b;
    if (b.width <= 0 && b.height <= 0) return a;
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const float x1 = std::max(a.x + a.width, b.x + b.width),
                y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Rounds outwards so that partly covered pixels are included: x 1.2 with width 2.5 reaches 3.7 and
// becomes x 1, width 3.
PixelRect toPixels(const ScreenRect& r) {
    const int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
    const int x1 = static_cast<int>(std::ceil(r.x + r.width)),
              y1 = static_cast<int>(std::ceil(r.y + r.height));
    return {x0, y0, x1 - x0, y1 - y0};
}

// Rectangles that do not meet give a width or height of 0 rather than a negative one.
PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width),
              y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

ScreenRect grow(const ScreenRect& r, float by) {
    // Nothing stays nothing. Otherwise a widget without steps would, with a margin of 2, add a 4
    // by 4 area around the origin to the redraw.
    if (r.width <= 0 && r.height <= 0) return r;
    return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by};
}

}  // namespace

// The length on screen of one local unit along the up axis. Turning the object does not change it,
// so layLabel can choose its pixel size from it.
float WidgetRenderer::Basis::pixelsPerUnit() const {
    return std::sqrt(uyx * uyx + uyy * uyy);
}

Placement WidgetRenderer::Basis::place(float x0, float y0, float x1, float y1) const {
    Placement p;
    // Local y points up, so (x0, y1) is the top left corner, and the second edge uses y0 - y1 to
    // run down the picture. With an up axis of (0, -2) on screen and y from -5 to 5, that edge is
    // (0, 20).
    apply(x0, y1, p.ox, p.oy);
    p.ax = (x1 - x0) * uxx, p.ay = (x1 - x0) * uxy;
    p.bx = (y0 - y1) * uyx, p.by = (y0 - y1) * uyy;
    // Below a millionth of a pixel a turn is rounding, not a turn.
    constexpr float kSkew = 1e-6f;
    if (std::fabs(p.ay) < kSkew) p.ay = 0;
    if (std::fabs(p.bx) < kSkew) p.bx = 0;
    return p;
}

// looks may be null. Sprites without a picture then get the plain grey fill, and draw() gathers no
// frame areas.
WidgetRenderer::WidgetRenderer(Canvas& canvas, TextRenderer& text, SpriteImages& images,
                               const LookBook* looks)
    : canvas_(canvas), text_(text), images_(images), looks_(looks) {}

WidgetRenderer::Basis WidgetRenderer::basisOf(const SceneObject& object, const UiCamera& camera,
                                              Vec3 offset) const {
    // Projects the object's origin and one unit along each axis; the differences are the local
    // axes in screen pixels, with turn and scale included. The offset goes on the origin alone,
    // since a shift cancels out in the differences. draw() has to set canvasScale_ before calling
    // this.
    const Vec3 s0 = camera.worldToScreen(localToWorldPoint(object, {0, 0, 0}));
    const Vec3 sx = camera.worldToScreen(localToWorldPoint(object, {1, 0, 0}));
    const Vec3 sy = camera.worldToScreen(localToWorldPoint(object, {0, 1, 0}));
    // Canvas y is up, screen y is down.
    return {s0.x + offset.x * canvasScale_,
            s0.y - offset.y * canvasScale_,
            sx.x - s0.x,
            sx.y - s0.y,
            sy.x - s0.x,
            sy.y - s0.y};
}

// Queues a step and folds it into look_ and stepBounds_, which draw() resets for each widget. The
// bitmap pointer is not part of the hash, so content has to stand for the pixels: if they change
// while content and the rest of the step stay equal, no redraw follows.
void WidgetRenderer::add(Step step, uint64_t content) {
    look_ = Hash{look_}
                .number(static_cast<uint64_t>(step.kind))
                .number(step.place.ox)
                .number(step.place.oy)
                .number(step.place.ax)
                .number(step.place.ay)
                .number(step.place.bx)
                .number(step.place.by)
                .color(step.color)
                .number(step.u1)
                .number(content)
                .number(static_cast<uint64_t>(step.clip.x))
                .number(static_cast<uint64_t>(step.clip.y))
                .number(static_cast<uint64_t>(step.clip.width))
                .number(static_cast<uint64_t>(step.clip.height))
                .number(step.width)
                .h;
    ScreenRect b = toScreenRect(step.place.bounds());
    if (!step.clip.empty()) {
        // Only the part inside the clip counts, so text cut off by its box does not enlarge the
        // area to repaint. An empty clip means the step has none.
        const PixelRect cut = intersect(toPixels(b), step.clip);
        b = {static_cast<float>(cut.x), static_cast<float>(cut.y), static_cast<float>(cut.width),
             static_cast<float>(cut.height)};
    }
    stepBounds_ = unite(stepBounds_, b);
    steps_.push_back(step);
}

// Returns whether anything was painted. Every call lays out all widgets and refills the report, so
// the report is up to date even after false. Only the painting is limited to the area that
// changed.
bool WidgetRenderer::draw(World& world, const UiCamera* camera, Vec3 canvasOffset) {
    if (world.sceneName() != lastScene_) {
        images_.clear();  // the new scene loads the pictures it shows
        lastScene_ = world.sceneName();
    }
    report_ = {};
    report_.width = canvas_.width();
    report_.height = canvas_.height();
    captions_.clear();
    steps_.clear();
    // The swap further down left the list from two calls ago in here; the previous call's list is
    // in lastSeen_.
    seen_.clear();

    ScreenRect area{0, 0, static_cast<float>(canvas_.width()),
                    static_cast<float>(canvas_.height())};
    canvasScale_ = 1.0f;
    if (camera) {
        area = camera->viewport();
        canvasScale_ = camera->screenScale();
        area.x += canvasOffset.x * canvasScale_;
        area.y -= canvasOffset.y * canvasScale_;
    }
    report_.canvas = area;
    // Steps are clipped to this later, so a widget that reaches beyond the camera's viewport does
    // not paint over the bars beside it.
    const PixelRect canvasRect =
        intersect(toPixels(area), {0, 0, canvas_.width(), canvas_.height()});

    // Frames over the scene (search mode's) leave their middle open: corner captions under
    // them move into that middle rather than hide under the band.
    frames_.clear();
    if (camera && looks_) {
        const std::vector<Widget*>& list = camera->drawList();
        for (size_t i = 0; i < list.size(); ++i) {
            const auto* sprite = dynamic_cast<const Sprite*>(list[i]);
            if (!sprite) continue;
            const Look* look = looks_->find(sprite->spriteName());
            // A frame that has a picture is skipped, because laySprite draws that picture instead
            // of the look's band.
            if (!look || look->kind != LookKind::Frame || images_.find(sprite->spriteName()))
                continue;
            const Basis basis = basisOf(sprite->gameObject(), *camera, canvasOffset);
            const float w = sprite->width() * 0.5f, h = sprite->height() * 0.5f;
            const ScreenRect outer = toScreenRect(basis.place(-w, -h, w, h).bounds());
            const float band = std::round(look->border * canvasScale_);
            // The index is the place in the draw list, from which layCaption tells whether the
            // frame is painted later. An outer width of 400 with a band of 20 leaves an inner
            // width of 360.
            frames_.push_back({i,
                               outer,
                               {outer.x + band, outer.y + band, outer.width - 2 * band,
                                outer.height - 2 * band}});
        }
    }
    // Counts along the same draw list as the frame indices above, so it has to advance for every
    // widget, whatever its type.
    widgetIndex_ = 0;

    // Lay out every widget, remembering what each looked like.
    std::vector<size_t> firstStep;
    if (camera) {
        for (Widget* w : camera->drawList()) {
            const Basis basis = basisOf(w->gameObject(), *camera, canvasOffset);
            DrawnWidget out;
            out.object = pathOf(w->gameObject());
            // The hash starts from the object's serial, so widgets with equal steps but different
            // serials do not compare equal, even at the same address.
            look_ = Hash{}.number(w->gameObject().serial()).h;
            stepBounds_ = {};
            // Widget i owns the steps from firstStep[i] up to firstStep[i + 1]; the extra entry
            // pushed after the loop closes the last widget.
            firstStep.push_back(steps_.size());
            if (const auto* sprite = dynamic_cast<const Sprite*>(w))
                laySprite(*sprite, basis, out);
            else if (const auto* label = dynamic_cast<const Label*>(w))
                layLabel(*label, basis, out);
            seen_.push_back({reinterpret_cast<uintptr_t>(w), look_, stepBounds_});
            ++widgetIndex_;
            // A label whose layout stopped early has no content and stays out of the report. It is
            // still in seen_, so that positions there keep matching the draw list.
            if (out.kind != DrawnWidget::Kind::Label || !out.content.empty())
                report_.widgets.push_back(std::move(out));
        }
    }
    firstStep.push_back(steps_.size());

    // Where this frame differs from the last.
    frameKey_ = {static_cast<float>(canvas_.width()),
                 static_cast<float>(canvas_.height()),
                 area.x,
                 area.y,
                 area.width,
                 area.height,
                 camera ? 1.0f : 0.0f,
                 canvasScale_};
    // A change in canvas size, area, scale or the presence of a camera affects the whole picture,
    // so widgets are not compared one by one. The same holds when the number of widgets differs,
    // as positions no longer correspond.
    bool full = full_ || frameKey_ != lastFrameKey_ || seen_.size() != lastSeen_.size();
    ScreenRect dirty{};
    for (size_t i = 0; !full && i < seen_.size(); ++i) {
        // A different widget at the same position means one was replaced or the order changed.
        // Overlaps may then differ anywhere, so everything is repainted.
        if (seen_[i].id != lastSeen_[i].id) {
            full = true;
        } else if (seen_[i].look != lastSeen_[i].look) {
            // Both places are needed: where the widget is now and where it was. Without the
            // second, a widget that moved or shrank would leave its old pixels behind.
            dirty = unite(dirty, grow(seen_[i].bounds, kDirtyMargin));
            dirty = unite(dirty, grow(lastSeen_[i].bounds, kDirtyMargin));
        }
    }
    lastSeen_.swap(seen_);
    lastFrameKey_ = frameKey_;
    full_ = false;

    PixelRect region = full ? PixelRect{0, 0, canvas_.width(), canvas_.height()} : toPixels(dirty);
    region = intersect(region, {0, 0, canvas_.width(), canvas_.height()});
    drawnPixels_ = static_cast<int64_t>(region.width) * region.height;
    // Nothing to paint, so the canvas keeps its pixels. The text cache still has to end its frame
    // here, or lines no longer in use would not age while the picture stands still.
    if (region.empty()) {
        text_.endFrame();
        return false;
    }
    canvas_.setClip(region);
    // A partial repaint needs no bar colour, since steps are clipped to canvasRect and do not
    // reach the bars.
    if (full) canvas_.clear(kBarColor);
    canvas_.fill(Placement::rect(area.x, area.y, area.width, area.height), kCanvasColor);
    const PixelRect inside = intersect(region, canvasRect);
    // All steps are replayed in draw order, not just those of the changed widgets. The canvas
    // colour has just covered the region, so unchanged widgets that reach into it have to be
    // painted again, below or above the changed ones.
    if (!inside.empty())
        for (size_t w = 0; w + 1 < firstStep.size(); ++w)
            for (size_t i = firstStep[w]; i < firstStep[w + 1]; ++i) render(steps_[i], inside);
    canvas_.resetClip();
    // Comes after the last line() request. Lines requested in this frame carry its number, so
    // their bitmaps are kept for the steps even when the budget is exceeded.
    text_.endFrame();
    return true;
}

void WidgetRenderer::render(const Step& step, const PixelRect& area) {
    // A step's own clip can only narrow the area. The canvas clip is set anew for each step that
    // paints, so one step's clip does not carry over to the next.
    const PixelRect clip = step.clip.empty() ? area : intersect(area, step.clip);
    if (clip.empty()) return;
    canvas_.setClip(clip);
    switch (step.kind) {
        case Step::Kind::Fill:
            canvas_.fill(step.place, step.color);
            break;
        case Step::Kind::Stroke:
            canvas_.stroke(step.place, step.color);
            break;
        case Step::Kind::Picture:
            if (step.bitmap) canvas_.draw(*step.bitmap, step.place, step.color, 0, 0, step.u1, 1);
            break;
        case Step::Kind::Ellipse:
            canvas_.fillEllipse(step.place, step.color);
            break;
        case Step::Kind::Band:
            canvas_.band(step.place, step.width, step.color);
            break;
    }
}

void WidgetRenderer::laySprite(const Sprite& sprite, const Basis& basis, DrawnWidget& out) {
    const float w = sprite.width(), h = sprite.height();
    const float alpha = sprite.effectiveAlpha();
    const float fill = sprite.fillAmount();
    // Fills from the left: width 200 with a fill of 0.25 runs from -100 to -50. The picture step
    // passes the same 0.25 as u1.
    const float x0 = -w * 0.5f, x1 = x0 + w * fill, y0 = -h * 0.5f, y1 = h * 0.5f;
    const Placement filled = basis.place(x0, y0, x1, y1);
    out.content = sprite.spriteName();
    // The bounds are those of the whole sprite, so captions keep their place while the fill amount
    // changes.
    out.bounds = toScreenRect(basis.place(x0, y0, -x0, y1).bounds());

    if (const Bitmap* picture = images_.find(sprite.spriteName())) {
        out.kind = DrawnWidget::Kind::Image;
        out.color = withAlpha(sprite.color(), alpha);
        if (fill > 0.0f) {
            Step s{Step::Kind::Picture, filled, out.color, picture, fill, {}};
            // The sprite's name stands for the picture in the hash, as add() leaves the bitmap
            // pointer out.
            add(s, Hash{}.text("picture").text(sprite.spriteName()).h);
        }
    } else if (const Look* look = looks_ ? looks_->find(sprite.spriteName()) : nullptr) {
        out.kind = DrawnWidget::Kind::Placeholder;
        out.fromLook = true;
        layLook(*look, sprite, basis, out);
    } else {
        // No picture and no look: grey, and nothing written on it.
        out.kind = DrawnWidget::Kind::Placeholder;
        out.color = tinted(kFallbackFill, sprite.color(), alpha);
        if (fill > 0.0f) add({Step::Kind::Fill, filled, out.color, nullptr, 1.0f, {}}, 0);
    }
    if (showNames_ && !sprite.spriteName().empty()) {
        CaptionStyle name;
        name.anchor = CaptionStyle::Anchor::BottomLeft;
        name.text = kNameText;
        name.outline = kNameOutline;
        name.avoid = true;
        // Laid after the sprite's own steps, so the name is painted over them. It fades with the
        // sprite, as its opacity is multiplied by the sprite's alpha.
        out.name = layCaption(sprite.spriteName(), out.bounds, name, alpha * kNameOpacity);
    }
}

// Turns a look into steps whose order is the paint order: the fill, then the edge, then shapes,
// then text. The colours made here already contain the sprite's alpha, which is why the caption
// calls pass 1.0; passing alpha again would fade the text twice.
void WidgetRenderer::layLook(const Look& look, const Sprite& sprite, const Basis& basis,
                             DrawnWidget& out) {
    const float w = sprite.width(), h = sprite.height();
    const float alpha = sprite.effectiveAlpha();
    const float fillAmount = sprite.fillAmount();
    const float x0 = -w * 0.5f, y0 = -h * 0.5f;
    const Placement whole = basis.place(x0, y0, -x0, -y0);
    const Placement filled = basis.place(x0, y0, x0 + w * fillAmount, -y0);
    const Color32 tint = sprite.color();
    Color32 fill = tinted(look.fill, tint, alpha);
    const Color32 edge = tinted(look.edge, tint, alpha);
    // Text the data did not colour stays readable on the fill as the scene tints it.
    const Color32 text = look.ownText ? tinted(look.text, tint, alpha)
                                      : withAlpha(readableOn(tinted(look.fill, tint)), alpha);
    const float edgePixels = static_cast<float>(kEdgePixels) * canvasScale_;
    const uint64_t kind = static_cast<uint64_t>(look.kind);
    auto layFill = [&](Color32 c) {
        if (fillAmount > 0.0f && c.a > 0)
            add({Step::Kind::Fill, filled, c, nullptr, 1.0f, {}}, kind);
    };
    // The band goes round the whole sprite even when only part of it is filled. It is at least one
    // pixel wide, so an edge of 0.4 pixels, which rounds to 0, still shows.
    auto layBand = [&](float pixels, Color32 c) {
        Step s{Step::Kind::Band, whole, c, nullptr, 1.0f, {}};
        s.width = std::max(1.0f, std::round(pixels));
        add(s, kind);
    };
    CaptionStyle caption;
    caption.text = text;
    // The look's name in at most two lines of the given size.
    auto layName = [&](CaptionStyle::Anchor anchor, float size) {
        caption.anchor = anchor;
        caption.size = size;
        caption.maxLines = 2;
        return layCaption(look.caption, out.bounds, caption, 1.0f);
    };
    std::string written;
    switch (look.kind) {
        case LookKind::Button:
            layFill(fill);
            layBand(edgePixels, edge);
            // Raised: a lit strip along the top inside the edge, a shaded one along the bottom.
            if (whole.isAxisAligned() && fillAmount >= 1.0f) {
                // The strips are upright screen rectangles, hence the test for an unturned button.
                // With e = 2 and a height of 20 they cover 2 to 4 and 16 to 18 from the top. A
                // button has to be wider than 8 and taller than 12 to get them, which keeps the
                // two apart.
                const float e = std::max(1.0f, std::round(edgePixels));
                const ScreenRect& b = out.bounds;
                // Mixed from the look's untinted colours, because strip() applies tint and alpha
                // itself. Starting from fill would apply both twice.
                const Color32 lit = mix(look.fill, kWhite, kButtonLight);
                const Color32 shade = mix(look.fill, look.edge, kButtonShade);
                auto strip = [&](float y, Color32 c) {
                    add({Step::Kind::Fill,
                         Placement::rect(b.x + e, y, b.width - 2 * e, e),
                         tinted(c, tint, alpha),
                         nullptr,
                         1.0f,
                         {}},
                        kind);
                };
                if (b.width > 4 * e && b.height > 6 * e) {
                    strip(b.y + e, lit);
                    strip(b.y + b.height - 2 * e, shade);
                }
            }
            // A button whose word a label gives may carry a sign instead (the think bulb).
            layShapes(look, basis, w, h, tint, alpha, nullptr);
            written = layName(CaptionStyle::Anchor::Centre, kButtonCaptionSize);
            break;
        case LookKind::Background:
            layFill(fill);
            caption.avoid = true;
            // layCaption returns only what it laid out, so a caption that found no room is missing
            // from the report as well.
            written = layCaption(look.caption, out.bounds, caption, 1.0f);
            break;
        case LookKind::Object:
            // Changes fill itself, so the colour reported at the end has the reduced alpha too.
            fill.a = scaleByte(fill.a, kObjectFillOpacity);
            layFill(fill);
            layBand(static_cast<float>(kObjectEdgePixels) * canvasScale_, edge);
            // Over the room, not over its own fill: an outline keeps the name readable.
            if (!look.ownText) caption.text = withAlpha(readableOn(tinted(look.edge, tint)), alpha);
            // Has to follow the choice of caption.text, since the outline is picked to suit that
            // colour.
            caption.outline = readableOn(caption.text);
            written = layName(CaptionStyle::Anchor::Centre, kIconCaptionSize);
            break;
        case LookKind::Part:
            layFill(fill);
            layShapes(look, basis, w, h, tint, alpha,
                      nullptr);  // a portrait never names whose it is
            break;
        case LookKind::Icon:
            layFill(fill);
            layBand(edgePixels, edge);
            written = layName(CaptionStyle::Anchor::Centre, kIconCaptionSize);
            break;
        case LookKind::Zoom:
            layFill(fill);
            layBand(edgePixels, edge);
            layShapes(look, basis, w, h, tint, alpha, &written);
            // The shapes are laid first so that the name is painted over them, yet the report
            // lists the name first and the shapes' captions below it.
            written = layName(CaptionStyle::Anchor::Top, kZoomCaptionSize) +
                      (written.empty() ? "" : "\n" + written);
            break;
        case LookKind::Panel:
            layFill(fill);
            layBand(edgePixels, edge);
            break;
        case LookKind::Page:
            layFill(fill);
            layPage(look.caption, out.bounds, text, 1.0f, written);
            break;
        case LookKind::Picture:
            layFill(fill);
            layShapes(look, basis, w, h, tint, alpha, &written);
            break;
        case LookKind::Frame:
            layBand(look.border * canvasScale_, edge);
            break;
        case LookKind::Plain:
            layFill(fill);
            break;
    }
    // A frame has no fill step, only its band, so the edge is the colour that represents it.
    out.color = look.kind == LookKind::Frame ? edge : fill;
    out.caption = written;
}

void WidgetRenderer::layShapes(const Look& look, const Basis& basis, float w, float h, Color32 tint,
                               float alpha, std::string* written) {
    // Shape coordinates are shares of the sprite, measured from the top left with y downwards,
    // while local y points up. In a sprite of 200 by 100, a shape with x 0.25 to 0.75 and y 0.5 to
    // 1 covers local x -50 to 50 and y -50 to 0, the middle of the lower half.
    const float left = -w * 0.5f, top = h * 0.5f;
    const auto placeOf = [&](const LookShape& shape) {
        return basis.place(left + shape.x0 * w, top - shape.y1 * h, left + shape.x1 * w,
                           top - shape.y0 * h);
    };
    for (const LookShape& shape : look.shapes) {
        const Placement p = placeOf(shape);
        const Color32 c = tinted(shape.color, tint, alpha);
        switch (shape.form) {
            case LookShape::Form::Rect:
                add({Step::Kind::Fill, p, c, nullptr, 1.0f, {}}, 0);
                break;
            case LookShape::Form::Ellipse:
                add({Step::Kind::Ellipse, p, c, nullptr, 1.0f, {}}, 0);
                break;
            case LookShape::Form::Outline: {
                Step s{Step::Kind::Band, p, c, nullptr, 1.0f, {}};
                s.width =
                    std::max(1.0f, std::round(static_cast<float>(kEdgePixels) * canvasScale_));
                add(s, 0);
                break;
            }
        }
    }
    // Every part's name goes over all the parts, so a detail drawn on a part (a screen on a
    // computer) never hides the part's name.
    for (const LookShape& shape : look.shapes) {
        // A null written means the caller wants the shapes without their captions, as for buttons
        // and parts.
        if (!written || shape.caption.empty()) continue;
        const Placement p = placeOf(shape);
        // Small, in its own box, readable whatever lies under it.
        CaptionStyle style;
        style.anchor = CaptionStyle::Anchor::Centre;
        style.maxLines = 2;
        // An outline leaves its inside open, so its caption lies on the look's fill rather than on
        // the shape's colour.
        const Color32 under = shape.form == LookShape::Form::Outline ? look.fill : shape.color;
        style.text = withAlpha(readableOn(tinted(under, tint)), alpha);
        style.outline = readableOn(style.text);
        const std::string line = layCaption(shape.caption, toScreenRect(p.bounds()), style, 1.0f);
        if (!line.empty()) *written += (written->empty() ? "" : "\n") + line;
    }
}

void WidgetRenderer::layPage(const std::string& text, const ScreenRect& box, Color32 color,
                             float alpha, std::string& written) {
    // Nothing is written without a font, and written stays as the caller passed it.
    if (!text_.hasFont() || text.empty()) return;
    const float margin = kPageMargin * canvasScale_;
    const float room = box.width - 2.0f * margin;
    if (room <= 0) return;
    // Clamped before measuring, so that advance(), lineSkip() and line() all work with the same
    // size and the line breaks match the bitmaps.
    const int size = TextRenderer::clampSize(
        std::max(kMinCaptionPixels, static_cast<int>(std::lround(kPageTextSize * canvasScale_))));
    // The text is rendered opaque and its alpha goes into tint below, so a page that fades keeps
    // using the same cached lines.
    const Color32 fill{color.r, color.g, color.b, 255};
    const std::vector<std::string> lines =
        layoutLines(text, room, [&](char32_t ch) { return text_.advance(size, ch); });
    const float skip = static_cast<float>(text_.lineSkip(size));
    const float x = box.x + margin;
    float y = box.y + margin;
    const Color32 tint{255, 255, 255, scaleByte(color.a, alpha)};
    for (const std::string& line : lines) {
        // A line has to fit whole above the bottom margin. In a box 300 high with margins of 20
        // and a skip of 24, the last possible start is 256 below the top. Lines left out here are
        // missing from written too.
        if (y + skip > box.y + box.height - margin) break;  // the rest does not fit the page
        if (const TextRenderer::Line* l = text_.line(line, size, fill, {0, 0, 0, 0})) {
            const float o = static_cast<float>(l->outlinePixels);
            layText(l->bitmap,
                    Placement::rect(x - o, y - o, static_cast<float>(l->bitmap.width),
                                    static_cast<float>(l->bitmap.height)),
                    tint, Hash{}.text("page").text(line).number(static_cast<uint64_t>(size)).h,
                    toPixels(box));
        }
        written += (written.empty() ? "" : "\n") + line;
        // Moves on for blank lines as well; line() gives no bitmap for them, but they keep their
        // height on the page.
        y += skip;
    }
}

void WidgetRenderer::layText(const Bitmap& line, Placement p, Color32 tint, uint64_t content,
                             PixelRect clip) {
    // Text that is upright and within half a pixel of its bitmap's size is snapped to whole
    // pixels, so that it is neither resampled nor blurred. A 120 pixel line placed at x 10.4 with
    // a width of 120.3 goes to x 10 with width 120. Turned or scaled text keeps its placement.
    constexpr float kSameSize = 0.5f;
    if (p.isAxisAligned() && std::fabs(p.ax - static_cast<float>(line.width)) < kSameSize &&
        std::fabs(p.by - static_cast<float>(line.height)) < kSameSize) {
        p = Placement::rect(std::round(p.ox), std::round(p.oy), static_cast<float>(line.width),
                            static_cast<float>(line.height));
    }
    add({Step::Kind::Picture, p, tint, &line, 1.0f, clip}, content);
}

std::string WidgetRenderer::layCaption(const std::string& caption, const ScreenRect& box,
                                       const CaptionStyle& style, float alpha) {
    // Returns an empty string when nothing is written, which callers use to build the report.
    if (caption.empty() || !text_.hasFont() || box.width < kMinCaptionBoxPixels ||
        box.height < kMinCaptionBoxPixels)
        return {};
    const float room = box.width - 2.0f * kCaptionMargin;
    if (room <= 0) return {};
    // The lower limit keeps captions legible on a small screen, where the scaled size could round
    // to almost nothing.
    const int size =
        std::max(kMinCaptionPixels, static_cast<int>(std::lround(style.size * canvasScale_)));
    const Color32 fill{style.text.r, style.text.g, style.text.b, 255};

    struct Part {
        const TextRenderer::Line* line;
        int skip;
        uint64_t content;
        std::string_view text;
    };
    std::vector<Part> parts;
    float blockWidth = 0, blockHeight = 0;
    size_t start = 0;
    // Splits at line breaks. Setting start to end + 1 passes the end of the string after the last
    // piece and stops the loop. An empty piece gives no bitmap, so it does not count towards
    // maxLines.
    while (start <= caption.size() && static_cast<int>(parts.size()) < style.maxLines) {
        size_t end = caption.find('\n', start);
        if (end == std::string::npos) end = caption.size();
        const std::string_view text(caption.data() + start, end - start);
        start = end + 1;
        int px = size;
        const TextRenderer::Line* line = text_.line(text, px, fill, style.outline);
        // A long caption is set smaller to fit its sprite (down to a size that still reads).
        if (line && static_cast<float>(line->bitmap.width) > room && px > kSmallestCaptionPixels) {
            // Scales the size by room over width, once: 20 pixels with a line of 200 and room for
            // 150 gives 15. If the lower limit stops it earlier, the line stays too wide and is
            // cut by the clip at its box.
            px = std::max(kSmallestCaptionPixels,
                          static_cast<int>(static_cast<float>(px) * room /
                                           static_cast<float>(line->bitmap.width)));
            line = text_.line(text, px, fill, style.outline);
        }
        if (!line) continue;
        // The hash covers text, size and both colours, which is what line() was asked for, because
        // the bitmap pointer itself is not hashed. The skip belongs to this part's own size, since
        // parts may have been shrunk differently.
        parts.push_back({line, text_.lineSkip(px),
                         Hash{}
                             .text("caption")
                             .text(text)
                             .number(static_cast<uint64_t>(px))
                             .color(fill)
                             .color(style.outline)
                             .h,
                         text});
        blockWidth = std::max(blockWidth, static_cast<float>(line->bitmap.width));
        blockHeight += static_cast<float>(parts.back().skip);
    }
    if (parts.empty()) return {};

    using Anchor = CaptionStyle::Anchor;
    const bool fromLeft = style.anchor == Anchor::TopLeft || style.anchor == Anchor::BottomLeft;
    // A centred block that is wider than its box starts at the margin instead of left of the box.
    float x = fromLeft ? box.x + kCaptionMargin
                       : box.x + std::max(kCaptionMargin, (box.width - blockWidth) * 0.5f);
    float y = style.anchor == Anchor::Centre ? box.y + (box.height - blockHeight) * 0.5f
              : style.anchor == Anchor::BottomLeft
                  ? box.y + box.height - kCaptionMargin - blockHeight
                  : box.y + kCaptionMargin;
    if (style.avoid) {
        // A frame drawn over this one: into its open middle.
        for (const FrameArea& f : frames_) {
            // Only frames later in the draw list matter, because the others are painted below this
            // caption. A frame whose band leaves no open middle offers no place to move to.
            if (f.index <= widgetIndex_ || f.inner.width <= 0 || f.inner.height <= 0) continue;
            const bool under = x < f.outer.x + f.outer.width && f.outer.x < x + blockWidth &&
                               y < f.outer.y + f.outer.height && f.outer.y < y + blockHeight;
            if (!under) continue;
            // Moves only inwards, so a caption already past the band on one axis keeps that
            // coordinate. For a bottom caption y is limited so that the whole block ends above the
            // lower band.
            x = std::max(x, f.inner.x + kCaptionMargin);
            if (style.anchor == Anchor::BottomLeft)
                y = std::min(y, f.inner.y + f.inner.height - kCaptionMargin - blockHeight);
            else
                y = std::max(y, f.inner.y + kCaptionMargin);
        }
        // Sprites that share a corner (two full-screen layers) would write over each other: a
        // later caption moves clear of the earlier ones, down from a top corner, up from a
        // bottom one.
        const bool down = style.anchor != Anchor::BottomLeft;
        // Repeats until a pass moves nothing, as stepping clear of one caption can land on another
        // that was already checked. It ends because y moves in one direction only. A block at y 10
        // that meets a caption covering 10 to 30 goes to 30, or with a height of 20 from the
        // bottom, to -10.
        for (bool moved = true; moved;) {
            moved = false;
            for (const ScreenRect& other : captions_)
                if (x < other.x + other.width && other.x < x + blockWidth &&
                    y < other.y + other.height && other.y < y + blockHeight) {
                    y = down ? other.y + other.height : other.y - blockHeight;
                    moved = true;
                }
        }
        // Checked after all moves and before any step is queued, so a caption that was pushed out
        // of its box leaves no trace.
        if (y < box.y || y + blockHeight > box.y + box.height || x + blockWidth > box.x + box.width)
            return {};  // no room left
        // Only captions that avoid others are recorded, and only once they have found a place;
        // later widgets in this frame then keep clear of them.
        captions_.push_back({x, y, blockWidth, blockHeight});
    }

    // The bitmap was rendered opaque, so transparency comes in here: a text alpha of 200 at an
    // alpha of 0.5 gives 100.
    const Color32 tint{255, 255, 255, scaleByte(style.text.a, alpha)};
    std::string written;
    for (const Part& part : parts) {
        const float o = static_cast<float>(part.line->outlinePixels);
        // The outline is part of the bitmap. From the left, the letters start at x and the outline
        // lies o before it; when centred, the added o cancels the one subtracted below, so each
        // line's whole bitmap is centred in the box.
        const float lx =
            fromLeft ? x
                     : box.x + (box.width - static_cast<float>(part.line->bitmap.width)) * 0.5f + o;
        layText(part.line->bitmap,
                Placement::rect(lx - o, y - o, static_cast<float>(part.line->bitmap.width),
                                static_cast<float>(part.line->bitmap.height)),
                tint, part.content, toPixels(box));
        y += static_cast<float>(part.skip);
        written += (written.empty() ? "" : "\n") + std::string(part.text);
    }
    return written;
}

// Chooses the type size in screen pixels, so that glyphs are rasterised at the size they are
// shown, then converts the bitmap sizes back to local units and places them through the basis,
// which adds the turn. With 2 pixels per unit, a font size of 24 is rasterised at 48, and a bitmap
// 96 pixels wide spans 48 units.
void WidgetRenderer::layLabel(const Label& label, const Basis& basis, DrawnWidget& out) {
    out.kind = DrawnWidget::Kind::Label;
    if (label.text().empty() || !text_.hasFont()) return;
    const float k = basis.pixelsPerUnit();
    // Written as a negation so that NaN is turned away along with zero, before anything is divided
    // by k.
    if (!(k > 0.0f)) return;
    const int px = static_cast<int>(std::lround(static_cast<float>(label.fontSize()) * k));
    // Type this small is left out rather than enlarged, so the clamp below can only lower a size.
    if (px < TextRenderer::kMinPixelSize) return;
    const int size = TextRenderer::clampSize(px);
    const float alpha = label.effectiveAlpha();
    const Color32 c = label.color();
    out.color = {c.r, c.g, c.b, scaleByte(c.a, alpha)};
    // Opaque, with the alpha carried by the tint, so a label that fades does not need new bitmaps.
    const Color32 fill{c.r, c.g, c.b, 255};
    const Color32 edge = label.outlineColor();

    // The width is converted to pixels because advance() measures in pixels.
    const std::vector<std::string> lines = layoutLines(
        label.text(), label.width() * k, [&](char32_t ch) { return text_.advance(size, ch); });
    const float lineHeight = static_cast<float>(text_.lineSkip(size)) / k;
    const float block = lineHeight * static_cast<float>(lines.size());
    const TextAlignment align = label.alignment();
    // Centred text is also centred vertically on the object's origin; otherwise the first line
    // hangs down from it. Three centred lines of 10 units start at 15, 5 and -5.
    float top = align == TextAlignment::Center ? block * 0.5f : 0.0f;
    out.content = label.text();
    ScreenRect bounds{};
    for (const std::string& text : lines) {
        if (const TextRenderer::Line* line = text_.line(text, size, fill, edge)) {
            const float o = static_cast<float>(line->outlinePixels) / k;
            const float w = static_cast<float>(line->bitmap.width) / k,
                        h = static_cast<float>(line->bitmap.height) / k;
            const float inner = w - 2 * o;  // the text without its outline
            // The origin is the left end, right end or middle of the letters, and the outline does
            // not shift them. With w = 50 and o = 1, right-aligned text starts at -48 and its
            // bitmap runs from -49 to 1.
            const float x = align == TextAlignment::Left    ? 0.0f
                            : align == TextAlignment::Right ? -inner
                                                            : -inner * 0.5f;
            const Placement p = basis.place(x - o, top - h + o, x - o + w, top + o);
            layText(
                line->bitmap, p, {255, 255, 255, out.color.a},
                Hash{}.text(text).number(static_cast<uint64_t>(size)).color(fill).color(edge).h);
            // Collects the lines actually laid, so the reported bounds fit the visible text rather
            // than the label's full width.
            bounds = unite(bounds, toScreenRect(p.bounds()));
        }
        // Outside the test for a bitmap, so an empty line still leaves its gap.
        top -= lineHeight;
    }
    out.bounds = bounds;
}

}  // namespace platform::sdl
