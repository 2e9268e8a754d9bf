/*
 * Drives the real SDL back end without a display and checks what it draws in two ways: colours
 * sampled from a captured image, and the list of drawn widgets with their bounds, kind and
 * caption. A typical test fills a world with sprites or labels, runs one or more frames, then
 * captures and compares. Positions are given in canvas units, centred with y upwards, and go
 * through the camera to window pixels before sampling. The later tests cover work saved between
 * frames: cached text lines and partial redraws.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "SdlTestWorld.h"
#include "platform/backend/sdl/PngImage.h"
#include "platform/backend/sdl/TextLayout.h"
#include "platform/device/Device.h"
#include "platform/ui/AlphaTween.h"

using namespace platform;
using platform::sdl::DrawnWidget;
using platform::sdl::Image;
using sdltest::describe;
using sdltest::near;
using sdltest::SdlWorld;

namespace {

// Channels are full or empty so that expected values are easy to work out: a placeholder's grey
// brings 255 down to 128 and leaves 0 at 0.
constexpr Color32 kRed{255, 0, 0, 255};
constexpr Color32 kGreen{0, 255, 0, 255};
constexpr Color32 kBlue{0, 0, 255, 255};
constexpr Color32 kBlack{0, 0, 0, 255};
constexpr Color32 kWhite{255, 255, 255, 255};

Color32 pixelAt(const Image& image, Vec3 p) {
    // Converted canvas points can fall between pixels; floor picks the pixel that contains the
    // point, where a bare cast would round negative values towards zero.
    return image.at(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
}

// Pixels of the rectangle that match the colour.
int countNear(const Image& image, const ScreenRect& r, Color32 c, int tolerance = 40) {
    int n = 0;
    // Both edges are truncated and the end is left out: x = 10.6 with width 5 visits columns 10 to
    // 14.
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
            n += near(image.at(x, y), c, tolerance) ? 1 : 0;
    return n;
}

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        // mkdtemp replaces the X characters inside the buffer it is given, so the template has to
        // be a mutable string of its own.
        std::string tmpl = (std::filesystem::temp_directory_path() / "gentou-sdl-XXXXXX").string();
        path = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        // The error_code overload reports failure without throwing, which matters in a destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

TEST(Renderer, DrawsByDepthNotByCreationOrder) {
    SdlWorld t;
    ASSERT_BACKEND(t);
    // The upper one is created first: only its depth puts it on top.
    t.sprite("Upper", "upper", 10, {0, 0}, {200, 200}, kRed);
    // Sprites are centred on their position, so Upper spans x from -100 to 100 and Lower from 0 to
    // 200. The sample at x = 50 lies in both and shows which one won; x = 170 lies in Lower only.
    t.sprite("Lower", "lower", 5, {100, 0}, {200, 200}, kBlue);
    t.frames(1);
    const Image shot = t.backend->capture();
    const Color32 upper{128, 0, 0, 255}, lower{0, 0, 128, 255};  // grey times the tint
    EXPECT_TRUE(near(pixelAt(shot, t.screen({50, -50})), upper))
        << describe(pixelAt(shot, t.screen({50, -50})));
    EXPECT_TRUE(near(pixelAt(shot, t.screen({170, -50})), lower));
    const auto& drawn = t.backend->lastDraw().widgets;
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].object, "UI Root/Lower") << "back to front";
    EXPECT_EQ(drawn[1].object, "UI Root/Upper");
}

// Without a picture or a look: grey times the tint, faded by alpha, cut by the fill amount.
TEST(Renderer, PlaceholdersShowTintAlphaAndFill) {
    SdlWorld t;
    ASSERT_BACKEND(t);
    t.sprite("Back", "back", 0, {0, 0}, {640, 1136}, kRed);
    // Alpha 128 lets about half of the background through: 128 * (1 - 128/255) is about 64, the
    // red expected where the veil lies.
    t.sprite("Veil", "veil", 1, {0, 300}, {300, 100}, {0, 0, 0, 128});
    SceneObject* gauge = t.sprite("Gauge", "gauge", 2, {0, -300}, {400, 40}, kGreen);
    gauge->getComponent<Sprite>()->setFillAmount(0.25f);
    t.frames(1);
    const Image shot = t.backend->capture();
    const Color32 red{128, 0, 0, 255};
    EXPECT_TRUE(near(pixelAt(shot, t.screen({0, 100})), red)) << "the tint multiplies the grey";
    EXPECT_TRUE(near(pixelAt(shot, t.screen({0, 300})), {64, 0, 0, 255}, 4))
        << "half-transparent black over red: " << describe(pixelAt(shot, t.screen({0, 300})));
    // The gauge spans x from -200 to 200, so a quarter fill ends at -100. Sampling at -105 is just
    // inside that edge and catches a fill that is too short or grows from the wrong side.
    EXPECT_TRUE(near(pixelAt(shot, t.screen({-105, -314})), {0, 128, 0, 255}))
        << "the filled quarter of the gauge";
    EXPECT_TRUE(near(pixelAt(shot, t.screen({0, -300})), red))
        << "the rest shows what lies under it";
    for (const DrawnWidget& d : t.backend->lastDraw().widgets) {
        EXPECT_TRUE(d.caption.empty()) << d.object << " has nothing written on it";
        EXPECT_FALSE(d.fromLook);
    }
}

TEST(Renderer, AnAlphaTweenOnAParentFadesTheWidgetsBelowIt) {
    SdlWorld t;
    ASSERT_BACKEND(t);
    t.sprite("Back", "back", 0, {0, 0}, {640, 1136}, kWhite);
    SceneObject* panel = t.w.createObject("Panel", t.root);
    auto* tween = panel->addComponent<AlphaTween>();
    // Equal ends hold the tween at one half whatever time has passed, so a single frame is enough
    // and the result doesn't depend on the clock.
    tween->setFrom(0.5f);
    tween->setTo(0.5f);
    t.sprite("Inside", "inside", 1, {0, 0}, {200, 200}, kBlack, panel);
    t.frames(1);
    const Image shot = t.backend->capture();
    // Inside reaches only 100 units from the centre, so y = 400 shows the bare background to
    // compare with. Black at half strength over it should leave half its value.
    const Color32 back = pixelAt(shot, t.screen({0, 400}));
    const Color32 mixed = pixelAt(shot, t.screen({0, 0}));
    EXPECT_NEAR(mixed.r, back.r / 2, 4) << describe(mixed) << " over " << describe(back);
}

TEST(Renderer, HiddenWidgetsAreNotDrawn) {
    SdlWorld t;
    ASSERT_BACKEND(t);
    // Three separate reasons not to draw: zero alpha, a disabled component, and an inactive
    // parent. The fourth sprite shares their place and depth, so the one remaining entry shows
    // that only the hidden ones were dropped.
    t.sprite("Clear", "clear", 1, {0, 0}, {100, 100}, {255, 0, 0, 0});
    t.sprite("Off", "off", 1, {0, 0}, {100, 100})->getComponent<Sprite>()->setEnabled(false);
    SceneObject* group = t.w.createObject("Group", t.root);
    t.sprite("InHiddenGroup", "hidden", 1, {0, 0}, {100, 100}, kWhite, group);
    group->setActive(false);
    t.sprite("Shown", "shown", 1, {0, 0}, {100, 100});
    t.frames(1);
    const auto& drawn = t.backend->lastDraw().widgets;
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].object, "UI Root/Shown");
}

TEST(Renderer, TheCanvasIsLetterboxedAndNothingSpillsIntoTheBars) {
    SdlWorld t(sdltest::testOptions(800, 600));
    ASSERT_BACKEND(t);
    t.sprite("Wide", "wide", 0, {0, 0}, {4000, 4000}, kBlue);
    t.frames(1);
    const Image shot = t.backend->capture();
    const ScreenRect canvas = t.backend->lastDraw().canvas;
    EXPECT_NEAR(canvas.height, 600, 1);
    // Height is the tighter limit: 600 / 1136 gives a scale of about 0.528, so the 640-wide canvas
    // takes about 338 pixels and leaves bars of about 231 on either side. At that scale the
    // 4000-unit sprite is over 2100 pixels wide and would cover the bars if it were not clipped.
    EXPECT_NEAR(canvas.width, 600 * 640.0f / 1136.0f, 1);
    EXPECT_NEAR(canvas.x, (800 - canvas.width) / 2, 1);
    EXPECT_TRUE(near(shot.at(400, 300), {0, 0, 128, 255})) << "grey times blue";
    for (int x : {2, 797}) EXPECT_TRUE(near(shot.at(x, 300), sdl::kBarColor)) << "bar at x = " << x;
}

TEST(Renderer, ObjectsScaleAndTurnTheirWidgets) {
    SdlWorld t;
    ASSERT_BACKEND(t);
    SceneObject* big = t.sprite("Big", "big", 0, {-150, 300}, {100, 50});
    big->setLocalScale({2, 2, 1});
    SceneObject* turned = t.sprite("Turned", "turned", 0, {150, -300}, {200, 50});
    turned->setLocalRotation({0, 0, 90});
    t.frames(1);
    const float s = t.camera->screenScale();
    const DrawnWidget* b = t.backend->lastDraw().find("UI Root/Big");
    const DrawnWidget* r = t.backend->lastDraw().find("UI Root/Turned");
    ASSERT_TRUE(b && r);
    // The object's scale of 2 makes the 100 by 50 sprite 200 by 100 canvas units; s then turns
    // those into window pixels, which is what bounds holds.
    EXPECT_NEAR(b->bounds.width, 200 * s, 1.5);
    EXPECT_NEAR(b->bounds.height, 100 * s, 1.5);
    EXPECT_NEAR(r->bounds.width, 50 * s, 1.5) << "a quarter turn stands the sprite up";
    EXPECT_NEAR(r->bounds.height, 200 * s, 1.5);
}

TEST(Renderer, ASpriteWithAPictureIsDrawnWithItTintedByItsColour) {
    sdltest::useOffscreenDrivers();
    // Declared before the world so that it is destroyed after it: the folder outlives the back end
    // that reads from it.
    TempDir sprites;
    Image picture(8, 8, {20, 200, 40, 255});
    std::string error;
    ASSERT_TRUE(sdl::savePng(picture, sprites.path / "crest.png", error)) << error;
    std::filesystem::create_directory(sprites.path / "Broken");
    std::ofstream(sprites.path / "broken.png") << "not a picture";

    sdl::BackendOptions o = sdltest::testOptions();
    o.spritesDir = sprites.path;
    SdlWorld t(o);
    ASSERT_BACKEND(t);
    t.sprite("Plain", "crest", 0, {-150, 0}, {100, 100});
    // The tint multiplies channel by channel: 20 and 40 are kept by 255, and 200 is wiped out by
    // 0. Plain uses the default colour, which must leave the picture as it is.
    t.sprite("Tinted", "crest", 0, {150, 0}, {100, 100}, {255, 0, 255, 255});
    t.sprite("Broken", "broken", 0, {0, 300}, {100, 100});
    t.sprite("Escaping", "../crest", 0, {0, -300}, {100, 100});
    t.frames(1);
    const Image shot = t.backend->capture();
    EXPECT_TRUE(near(pixelAt(shot, t.screen({-150, 0})), {20, 200, 40, 255}));
    EXPECT_TRUE(near(pixelAt(shot, t.screen({150, 0})), {20, 0, 40, 255})) << "picture times tint";
    const auto& report = t.backend->lastDraw();
    EXPECT_EQ(report.find("UI Root/Plain")->kind, DrawnWidget::Kind::Image);
    EXPECT_EQ(report.find("UI Root/Broken")->kind, DrawnWidget::Kind::Placeholder);
    EXPECT_EQ(report.find("UI Root/Escaping")->kind, DrawnWidget::Kind::Placeholder)
        << "a sprite name is never a way out of the sprites folder";
    EXPECT_TRUE(t.w.log().contains("cannot load")) << "a picture that does not load is reported";
    // Counted after the first frame has already met the bad picture, so any increase comes from
    // trying or reporting it again.
    const int errors = t.w.log().errorCount();
    t.frames(3);
    EXPECT_EQ(t.w.log().errorCount(), errors) << "once, not every frame";
}

TEST(Renderer, LabelsAreWrittenInTheirColourWithTheirOutline) {
    // At 640 by 1136 one window pixel is one canvas unit, so font sizes and bounds can be compared
    // directly.
    SdlWorld t(sdltest::testOptions(640, 1136));
    ASSERT_BACKEND(t);
    ASSERT_TRUE(t.backend->hasFont()) << "install fonts-noto-cjk";
    Label* l = t.label("Name", "幻灯審問", 10, {0, 0}, {500, 100});
    l->setFontSize(80);
    l->setColor(kWhite);
    l->setOutlineColor(kRed);
    t.frames(1);
    const Image shot = t.backend->capture();
    const DrawnWidget* d = t.backend->lastDraw().find("UI Root/Name");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->kind, DrawnWidget::Kind::Label);
    // Four characters of about 80 pixels come to some 320; asking for more than 240 leaves room
    // for the face's own side spacing.
    EXPECT_GT(d->bounds.width, 4 * 60) << "four full-width characters at 80 pixels";
    // The wide default tolerance also accepts slightly blended pixels at glyph edges. The
    // thresholds are low because they only need to show that both colours are present.
    EXPECT_GT(countNear(shot, d->bounds, kWhite), 200);
    EXPECT_GT(countNear(shot, d->bounds, kRed), 50) << "the outline";
}

TEST(Renderer, LabelsBreakLinesAndHangFromTheirAlignedCorner) {
    SdlWorld t(sdltest::testOptions(640, 1136));
    ASSERT_BACKEND(t);
    ASSERT_TRUE(t.backend->hasFont());
    const Vec3 at{-100, 200};
    t.label("Left", "あいう@え", 1, at, {400, 38}, TextAlignment::Left)->setFontSize(26);
    t.label("Right", "あいう", 1, {100, -100}, {400, 38}, TextAlignment::Right)->setFontSize(26);
    t.label("Centre", "あいう", 1, {0, -300}, {400, 38}, TextAlignment::Center)->setFontSize(26);
    // Fifteen kana of about 26 units: three fit in 100 (78) and a fourth would not (104), which
    // makes five lines, taller than the four line heights required below.
    t.label("Narrow", "あいうえおかきくけこさしすせそ", 1, {0, -450}, {100, 38})->setFontSize(26);
    t.frames(1);
    const auto& r = t.backend->lastDraw();
    const Vec3 corner = t.screen(at);
    const DrawnWidget* left = r.find("UI Root/Left");
    EXPECT_NEAR(left->bounds.x, corner.x, 3) << "a left label starts at its object";
    EXPECT_NEAR(left->bounds.y, corner.y, 8) << "and hangs down from it";
    EXPECT_GT(left->bounds.height, 2 * 26) << "@ broke the line";
    const DrawnWidget* right = r.find("UI Root/Right");
    // A right-aligned label is anchored by its right edge, so the test adds the width to x before
    // comparing.
    EXPECT_NEAR(right->bounds.x + right->bounds.width, t.screen({100, -100}).x, 3);
    const DrawnWidget* centre = r.find("UI Root/Centre");
    // A centred label has its object in the middle both across and down, unlike the left one,
    // which hangs below its object.
    EXPECT_NEAR(centre->bounds.x + centre->bounds.width / 2, t.screen({0, 0}).x, 3);
    EXPECT_NEAR(centre->bounds.y + centre->bounds.height / 2, t.screen({0, -300}).y, 4);
    const DrawnWidget* narrow = r.find("UI Root/Narrow");
    EXPECT_LE(narrow->bounds.width, 100 + 2) << "wrapped at the label's width";
    EXPECT_GT(narrow->bounds.height, 4 * 26);
}

TEST(Renderer, ATypingLineRendersOnlyTheLineThatGrows) {
    SdlWorld t;
    ASSERT_BACKEND(t);
    ASSERT_TRUE(t.backend->hasFont());
    Label* l = t.label("Talk", "一行目の文です@二行目の文です@", 1, {-260, 0}, {520, 38},
                       TextAlignment::Left);
    t.frames(1);
    const std::u32string typed = U"三行目が一文字ずつ現れる";
    // Taken after the first frame, so rendering the two opening lines is not counted against the
    // typing.
    const uint64_t before = t.backend->textStats().rendered;
    std::string text = l->text();
    for (char32_t c : typed) {
        text += platform::sdl::encodeUtf8(std::u32string(1, c));
        l->setText(text);
        // One frame per character is needed for the count to match: text replaced before a frame
        // runs would never be drawn in between.
        t.frames(1);
    }
    EXPECT_EQ(t.backend->textStats().rendered - before, typed.size())
        << "one new line texture a frame; the first two lines come from the cache";
    const uint64_t still = t.backend->textStats().rendered;
    t.frames(5);
    EXPECT_EQ(t.backend->textStats().rendered, still) << "a finished line renders nothing more";
}

TEST(Renderer, AVibrationShakesTheCanvasAndItComesBackToRest) {
    SdlWorld t;
    ASSERT_BACKEND(t);
    t.sprite("Mark", "mark", 0, {0, 0}, {100, 100});
    t.frames(1);
    // The resting place is measured rather than calculated, so the test doesn't depend on how the
    // canvas is fitted to the window.
    const ScreenRect rest = t.backend->lastDraw().find("UI Root/Mark")->bounds;
    t.backend->device().vibrate();
    t.frames(1);
    const ScreenRect moved = t.backend->lastDraw().find("UI Root/Mark")->bounds;
    EXPECT_GT(std::fabs(moved.x - rest.x), 1.0f) << "the canvas jolts at once";
    // Sixty frames at the fixed 1/60 s step are one second of world time. The float comparison
    // then demands a return to the resting place itself, not a small leftover offset.
    t.frames(60);
    const ScreenRect after = t.backend->lastDraw().find("UI Root/Mark")->bounds;
    EXPECT_FLOAT_EQ(after.x, rest.x);
    EXPECT_FLOAT_EQ(after.y, rest.y);
}

TEST(Renderer, AWorldWithoutUiCameraShowsAnEmptyCanvas) {
    sdltest::useOffscreenDrivers();
    // Built by hand because SdlWorld adds a camera. The world comes first so that the back end is
    // destroyed before it.
    World w;
    std::string error;
    auto backend = sdl::SdlBackend::open(w, sdltest::testOptions(), error);
    ASSERT_TRUE(backend) << error;
    w.createObject("Loose")->addComponent<Sprite>();
    EXPECT_TRUE(backend->frame());
    const Image shot = backend->capture();
    EXPECT_TRUE(backend->lastDraw().widgets.empty());
    EXPECT_TRUE(near(shot.at(sdltest::kWidth / 2, sdltest::kHeight / 2), sdl::kCanvasColor));
}

TEST(Renderer, DrawingOnlyWhatChangedGivesTheSamePictureAsDrawingItAll) {
    SdlWorld t;
    ASSERT_BACKEND(t);
    SceneObject* back = t.sprite("Back", "back", 0, {0, 0}, {640, 1136});
    SceneObject* mover = t.sprite("Mover", "mover", 5, {-100, 200}, {120, 80});
    SceneObject* gauge = t.sprite("Gauge", "gauge", 6, {0, -200}, {300, 30}, kGreen);
    Label* talk = t.label("Talk", "あ", 7, {-250, -300}, {500, 38}, TextAlignment::Left);
    // The first drawing has to be out of the way, because the "nothing" row expects the next frame
    // to draw zero pixels.
    t.frames(2);
    const int64_t whole = static_cast<int64_t>(sdltest::kWidth) * sdltest::kHeight;

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // Rows build on each other in order: the sprite that comes back is the one hidden just before,
    // and text changed early stays changed until the last row.
    const Change changes[] = {
        {"nothing", [] {}},
        {"a line types on", [&] { talk->setText("あいうえお"); }},
        {"a sprite moves",
         [&] {
             mover->setLocalPosition({60, 120});
         }},
        {"a gauge empties", [&] { gauge->getComponent<Sprite>()->setFillAmount(0.3f); }},
        {"a colour changes",
         [&] {
             back->getComponent<Sprite>()->setColor({40, 40, 90, 255});
         }},
        {"a widget goes", [&] { mover->setActive(false); }},
        {"it comes back", [&] { mover->setActive(true); }},
        {"the text goes", [&] { talk->setText(""); }},
    };
    for (const Change& c : changes) {
        c.apply();
        t.frames(1);
        // Read before redrawWhole runs, so that it describes the partial frame.
        const int64_t drawn = t.backend->lastDrawnPixels();
        const Image partial = t.backend->capture();
        t.backend->redrawWhole();
        const Image full = t.backend->capture();
        // Exact equality, with no tolerance: a single stale pixel left where something moved or
        // vanished fails the row.
        EXPECT_TRUE(partial.pixels == full.pixels) << c.what;
        if (std::string(c.what) == "nothing") {
            EXPECT_EQ(drawn, 0) << "an unchanged frame draws nothing";
        }
        if (std::string(c.what) == "a line types on") {
            // A tenth of the 320 by 568 window is 18,176 pixels. The label's own 500 by 38 box
            // covers about 250 by 19, or 4,750, so there is room for a margin but not for a full
            // repaint.
            EXPECT_LT(drawn, whole / 10) << "only around the line";
        }
    }
}
