// Sprites without a picture drawn from their looks: each kind on a canvas-sized window (one
// window pixel is one canvas pixel), over a dark floor so that what is left undrawn shows.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SdlTestWorld.h"
#include "platform/backend/sdl/LookBook.h"

using namespace platform;
using platform::sdl::DrawnWidget;
using platform::sdl::Image;
using platform::sdl::LookBook;
using sdltest::describe;
using sdltest::near;
using sdltest::SdlWorld;

namespace {

// The darkest thing that shows through: fills with alpha blend with it, so expected colours in the
// tests are worked out from 10, 20, 30.
constexpr Color32 kFloor{10, 20, 30, 255};
constexpr Color32 kWhite{255, 255, 255, 255};
constexpr Color32 kBlack{0, 0, 0, 255};
// The sprite under test: 400 x 200 canvas pixels about the canvas centre.
constexpr float kW = 400, kH = 200;

// Parses the looks from memory; "test.json" is only the name handed over with the text. A bad look
// fails the running test with the book's first error, if it has one, but the book is still
// returned, so the test goes on with whatever was parsed.
std::shared_ptr<const LookBook> book(const std::string& json) {
    auto b = std::make_shared<LookBook>();
    EXPECT_TRUE(b->addFile("test.json", json)) << (b->errors().empty() ? "" : b->errors()[0]);
    return b;
}

// A window the size of the canvas drawing the looks in `json`, with a floor under everything.
struct LookWorld : SdlWorld {
    // The options, and with them the look book, are built before the base class starts. The
    // backend can be missing afterwards, so the floor is only added when there is one, and each
    // test checks with ASSERT_BACKEND before it uses the pointer. The floor lies at depth 0; the
    // tests put their own sprites at 1 and above.
    explicit LookWorld(const std::string& json, bool showNames = false)
        : SdlWorld(options(json, showNames)) {
        if (backend) sprite("Floor", "floor", 0, {0, 0}, {640, 1136});
    }
    static sdl::BackendOptions options(const std::string& json, bool showNames) {
        sdl::BackendOptions o = sdltest::testOptions(640, 1136);
        // Splices the floor's look in front of the test's own: substr(1) drops the opening brace,
        // so {"thing": ...} becomes {"floor": ..., "thing": ...}. The text must therefore start
        // with the brace itself, with no space before it, and hold at least one look, or the comma
        // would be left dangling.
        o.looks = book(R"({"floor": {"kind": "plain", "fill": [10, 20, 30]}, )" + json.substr(1));
        o.showNames = showNames;
        return o;
    }
    // The pixel at a point of the test sprite, in fractions from its top left.
    Color32 at(const Image& shot, float fx, float fy) const {
        // Canvas y grows upwards from the centre while fy grows downwards, hence the minus. For
        // (0.05, 0.5) the canvas point is (-180, 0), which is window pixel (140, 568). This holds
        // only for a sprite of kW x kH placed at the canvas centre.
        const Vec3 p = screen({-kW / 2 + fx * kW, kH / 2 - fy * kH, 0});
        return shot.at(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    // The pixel `dx`, `dy` pixels in from the sprite's top left corner.
    Color32 in(const Image& shot, int dx, int dy) const {
        // The corner is rounded before the whole offsets are added. Truncating a coordinate that
        // came out as 119.999 would shift each probe by a pixel, and the edge tests tell pixel 1
        // from pixel 2.
        const Vec3 p = screen({-kW / 2, kH / 2, 0});
        return shot.at(static_cast<int>(std::lround(p.x)) + dx,
                       static_cast<int>(std::lround(p.y)) + dy);
    }
};

// Pixels of the rectangle that differ from every one of `except` by more than a little.
int inkIn(const Image& image, const ScreenRect& r, std::initializer_list<Color32> except) {
    // The bounds are cut to whole pixels and the right and bottom ends are left out, so a
    // rectangle at 0 and 80 wide covers columns 0 to 79. The tolerance of 24 keeps faint
    // differences from counting as ink; tests that expect 0 rely on it.
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
            bool other = true;
            for (Color32 c : except) other = other && !near(image.at(x, y), c, 24);
            n += other ? 1 : 0;
        }
    return n;
}

// One expected colour at one place. Fractions suit the inside of a face, where the exact pixel
// does not matter; pixel offsets suit edges and bands, whose depth is being measured.
struct Probe {
    bool inPixels;  // x, y are pixels in from the sprite's top left, else fractions of it
    float x, y;
    Color32 color;
    const char* what;
};
Probe frac(float fx, float fy, Color32 c, const char* what) {
    return {false, fx, fy, c, what};
}
// The offsets are stored as floats to share the fields with fractions; small whole numbers survive
// that exactly, and the test casts them back.
Probe px(int dx, int dy, Color32 c, const char* what) {
    return {true, static_cast<float>(dx), static_cast<float>(dy), c, what};
}

// A look, the caption the draw report must give for it, and the colours it must leave on the
// window. The expected caption can differ from the one in the look, because some kinds write none
// or cut it short.
struct KindCase {
    const char* name;
    const char* look;
    std::string caption;  // what is written on the sprite
    std::vector<Probe> probes;
};

}  // namespace

TEST(LookRenderer, EachKindIsDrawnItsOwnWay) {
    const Color32 objectFace{84, 91, 98, 255};  // white at 30 % over the floor
    // Expected values that are not plain fills: the button's lit row is its face with about 35 %
    // white (60 + 0.35 x 195 = 128), and its shaded row lies half way from face to edge, (200 +
    // 20) / 2 = 110. The icon keeps two of its three caption lines. Panel, frame and plain report
    // no caption though their looks have one, and the picture's comes from its shape. In the plain
    // case, black at alpha 128 halves the floor to 5, 10, 15.
    const KindCase cases[] = {
        {"button",
         R"({"kind": "button", "caption": "移動", "fill": [200, 60, 60], "edge": [20, 20, 120]})",
         "移動",
         {frac(0.05f, 0.5f, {200, 60, 60, 255}, "the face"),
          px(0, 1, {20, 20, 120, 255}, "a two-pixel edge, its outer pixel"),
          px(1, 10, {20, 20, 120, 255}, "and its inner one"),
          px(2, 10, {200, 60, 60, 255}, "then the face"),
          px(10, 2, {219, 128, 128, 255}, "raised: lit along the top"),
          px(10, 197, {110, 40, 90, 255}, "and shaded along the bottom")}},
        {"background",
         R"({"kind": "background", "caption": "教室", "fill": [100, 150, 100]})",
         "教室",
         {frac(0.5f, 0.5f, {100, 150, 100, 255}, "a calm fill"),
          px(0, 100, {100, 150, 100, 255}, "with no edge")}},
        {"object",
         R"({"kind": "object", "caption": "黒板", "fill": [255, 255, 255], "edge": [200, 0, 0]})",
         "黒板",
         {frac(0.05f, 0.5f, objectFace, "a see-through face"),
          px(2, 100, {200, 0, 0, 255}, "a three-pixel outline"),
          px(3, 100, objectFace, "and no more")}},
        {"part",
         R"({"kind": "part", "caption": "アリス", "shapes": [
             {"shape": "ellipse", "box": [0, 0, 1, 1], "fill": [250, 224, 204], "caption": "顔"}]})",
         "",
         {frac(0.5f, 0.5f, {250, 224, 204, 255}, "the ellipse"),
          frac(0.03f, 0.05f, kFloor, "its box's corners are left as they were"),
          frac(0.97f, 0.95f, kFloor, "all four")}},
        {"icon",
         R"({"kind": "icon", "caption": "鍵\n古い\n三行目", "fill": [40, 40, 90]})",
         "鍵\n古い",
         {frac(0.05f, 0.5f, {40, 40, 90, 255}, "the face")}},
        {"zoom",
         R"({"kind": "zoom", "caption": "生徒手帳", "fill": [230, 220, 200], "shapes": [
             {"shape": "rect", "box": [0.1, 0.6, 0.9, 0.9], "fill": [90, 60, 40]}]})",
         "生徒手帳",
         {frac(0.5f, 0.8f, {90, 60, 40, 255}, "its shapes"),
          frac(0.05f, 0.5f, {230, 220, 200, 255}, "its fill")}},
        {"panel",
         R"({"kind": "panel", "caption": "会話", "fill": [60, 40, 30], "edge": [200, 180, 120]})",
         "",
         {frac(0.5f, 0.5f, {60, 40, 30, 255}, "no caption on a panel"),
          px(0, 50, {200, 180, 120, 255}, "an edge")}},
        {"picture",
         R"({"kind": "picture", "fill": [220, 214, 200], "shapes": [
             {"shape": "rect", "box": [0.5, 0.5, 1, 1], "fill": [120, 160, 200], "caption": "窓"},
             {"shape": "outline", "box": [0, 0, 0.4, 0.4], "fill": [200, 0, 0]}]})",
         "窓",
         {frac(0.55f, 0.55f, {120, 160, 200, 255}, "a shape"),
          frac(0.25f, 0.75f, {220, 214, 200, 255}, "the fill"),
          px(0, 20, {200, 0, 0, 255}, "an outline shape's edge"),
          frac(0.2f, 0.2f, {220, 214, 200, 255}, "and its middle")}},
        {"frame",
         R"({"kind": "frame", "edge": [255, 220, 120], "border": 16, "caption": "枠"})",
         "",
         {frac(0.5f, 0.5f, kFloor, "the middle is left undrawn"),
          px(15, 100, {255, 220, 120, 255}, "a band 16 pixels deep"),
          px(16, 100, kFloor, "and no deeper")}},
        {"plain",
         R"({"kind": "plain", "caption": "幕", "fill": [0, 0, 0, 128]})",
         "",
         {frac(0.5f, 0.5f, {5, 10, 15, 255}, "half-transparent black over the floor")}},
    };
    // A fresh world for each case, so no picture, look or report carries over from the kind
    // before.
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Wraps the bare look under the name "thing", the sprite name used below. The text starts
        // with a brace, as LookWorld needs.
        LookWorld t(std::string(R"({"thing": )") + c.look + "}");
        ASSERT_BACKEND(t);
        ASSERT_TRUE(t.backend->hasFont()) << "install fonts-noto-cjk";
        t.sprite("Thing", "thing", 1, {0, 0}, {kW, kH});
        t.frames(1);
        const Image shot = t.backend->capture();
        const DrawnWidget* d = t.backend->lastDraw().find("UI Root/Thing");
        ASSERT_TRUE(d);
        EXPECT_TRUE(d->fromLook);
        // The report gives what was written, not what the look asked for: the frame's look says
        // "枠" and an empty caption is expected here.
        EXPECT_EQ(d->caption, c.caption);
        EXPECT_TRUE(d->name.empty()) << "no sprite name without --show-names";
        for (const Probe& p : c.probes) {
            const Color32 got = p.inPixels
                                    ? t.in(shot, static_cast<int>(p.x), static_cast<int>(p.y))
                                    : t.at(shot, p.x, p.y);
            // A tolerance of 4 leaves room for rounding in blends; white at 30 % over the floor,
            // for example, gives 83.5, 90.5 and 97.5 before rounding.
            EXPECT_TRUE(near(got, p.color, 4))
                << p.what << ": " << describe(got) << " vs " << describe(p.color);
        }
    }
}

// Looks for letters by counting pixels that are not the fill, in the places where a caption should
// be and in places where it should not. The counts are low thresholds, so they do not depend on
// the exact shapes of the font's letters.
TEST(LookRenderer, CaptionsAreWrittenWhereTheirKindPutsThem) {
    LookWorld t(R"({
        "bg": {"kind": "background", "caption": "教室", "fill": [200, 210, 190]},
        "button": {"kind": "button", "caption": "調べる", "fill": [40, 60, 120]}})");
    ASSERT_BACKEND(t);
    ASSERT_TRUE(t.backend->hasFont());
    t.sprite("Bg", "bg", 1, {0, 0}, {640, 1136});
    t.sprite("Button", "button", 2, {0, 0}, {200, 80});
    t.frames(1);
    const Image shot = t.backend->capture();
    const DrawnWidget* bg = t.backend->lastDraw().find("UI Root/Bg");
    const DrawnWidget* button = t.backend->lastDraw().find("UI Root/Button");
    ASSERT_TRUE(bg && button);
    const Color32 bgFill{200, 210, 190, 255};
    // The background's name: small, dark on its light fill, in the top left corner only.
    EXPECT_GT(inkIn(shot, {0, 0, 80, 30}, {bgFill}), 20);
    // The top right corner stays bare, so the caption is neither centred nor stretched over the
    // width.
    EXPECT_EQ(inkIn(shot, {560, 0, 80, 30}, {bgFill}), 0);
    // The bottom left corner is where sprite names go when they are shown; they are off here, so
    // it must be empty.
    EXPECT_EQ(inkIn(shot, {0, 1100, 80, 36}, {bgFill}), 0);
    // The button's word: centred, white on its dark face.
    const ScreenRect b = button->bounds;
    // The middle half of the button, kept 10 pixels away from top and bottom so that its edge and
    // its lit and shaded rows are not counted as letters. For a 200 x 80 button this is 100 x 60
    // pixels.
    const ScreenRect middle{b.x + b.width / 4, b.y + 10, b.width / 2, b.height - 20};
    EXPECT_GT(inkIn(shot, middle, {{40, 60, 120, 255}}), 40);
    // Starts 5 pixels in to clear the two-pixel edge. A word written from the left instead of
    // centred would leave ink here.
    EXPECT_EQ(inkIn(shot, {b.x + 5, b.y + 5, 20, b.height - 10}, {{40, 60, 120, 255}}), 0)
        << "nothing at its left end";
}

// A picture's part keeps its name readable when a detail is drawn over it (a dark screen on a
// computer): names go over every shape.
TEST(LookRenderer, APartsNameShowsOverADetailDrawnOnIt) {
    // The second shape comes later in the list and covers the middle of the first, which owns the
    // caption. If each caption were drawn along with its shape, the detail would paint over it.
    LookWorld t(R"({"picture": {"kind": "picture", "fill": [220, 214, 200], "shapes": [
        {"shape": "rect", "box": [0.2, 0.1, 0.8, 0.9], "fill": [130, 134, 146], "caption": "パソコン"},
        {"shape": "rect", "box": [0.25, 0.2, 0.75, 0.8], "fill": [20, 20, 24]}]}})");
    ASSERT_BACKEND(t);
    ASSERT_TRUE(t.backend->hasFont());
    t.sprite("Picture", "picture", 1, {0, 0}, {kW, kH});
    t.frames(1);
    const Image shot = t.backend->capture();
    const DrawnWidget* d = t.backend->lastDraw().find("UI Root/Picture");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->caption, "パソコン");
    // The middle of the part is the detail's dark screen, with the name's letters on it.
    const ScreenRect screen{d->bounds.x + 0.3f * kW, d->bounds.y + 0.3f * kH, 0.4f * kW, 0.4f * kH};
    EXPECT_GT(inkIn(shot, screen, {{20, 20, 24, 255}}), 40) << "the name is drawn on the screen";
}

// Three sprites of the same size, 300 canvas pixels apart and 200 high, so they do not touch and
// each blends with the floor alone. The first is only tinted, the second only faded, the third
// both. None has a caption that could get in the way of a probe.
TEST(LookRenderer, TheSceneTintMultipliesTheLookAndTheAlphaFadesIt) {
    LookWorld t(R"({
        "button": {"kind": "button", "fill": [200, 100, 50], "edge": [100, 200, 250]},
        "veil": {"kind": "plain", "fill": [200, 200, 200]},
        "part": {"kind": "part", "shapes": [{"shape": "ellipse", "box": [0, 0, 1, 1], "fill": [200, 100, 50]}]}})");
    ASSERT_BACKEND(t);
    t.sprite("Tinted", "button", 1, {0, 300}, {kW, kH}, {128, 255, 0, 255});
    t.sprite("Faded", "veil", 1, {0, 0}, {kW, kH}, {255, 255, 255, 128});
    t.sprite("Both", "part", 1, {0, -300}, {kW, kH}, {0, 255, 255, 128});
    t.frames(1);
    const Image shot = t.backend->capture();
    // Takes canvas coordinates, since LookWorld's own at() assumes a sprite at the canvas centre
    // and two of these are not.
    auto pixel = [&](Vec3 canvas) {
        const Vec3 p = t.screen(canvas);
        return shot.at(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    // The left column, 50 pixels below the top corner, is on the edge and well clear of the corner
    // itself.
    const Vec3 tintedEdge = t.screen({-kW / 2, 300 + kH / 2, 0});
    const Color32 edge = shot.at(static_cast<int>(std::lround(tintedEdge.x)),
                                 static_cast<int>(std::lround(tintedEdge.y)) + 50);
    // Each channel is fill x tint / 255: 200 x 128 / 255 is about 100, 100 x 255 / 255 stays 100,
    // and 50 x 0 is 0. The edge follows the same sum: 100, 200, 250 becomes 50, 200, 0.
    EXPECT_TRUE(near(pixel({-150, 300}), {100, 100, 0, 255})) << describe(pixel({-150, 300}));
    EXPECT_TRUE(near(edge, {50, 200, 0, 255})) << "the edge too: " << describe(edge);
    // The white tint leaves the fill at 200, and alpha 128 puts it half over the floor: (200 + 10)
    // / 2 = 105, then 110 and 115.
    EXPECT_TRUE(near(pixel({0, 0}), {105, 110, 115, 255}))
        << "half over the floor: " << describe(pixel({0, 0}));
    // The tint comes first, turning 200, 100, 50 into 0, 100, 50; half of that over the floor 10,
    // 20, 30 gives 5, 60, 40.
    EXPECT_TRUE(near(pixel({0, -300}), {5, 60, 40, 255}))
        << "a shape is tinted and faded too: " << describe(pixel({0, -300}));
}

TEST(LookRenderer, NamesAreWrittenOnlyWhenShown) {
    const std::string looks =
        R"({"Button_Move": {"kind": "button", "caption": "移動", "fill": [40, 60, 120]},
            "bg_room": {"kind": "background", "caption": "教室", "fill": [200, 210, 190]}})";
    // The same scene both ways, so the captions can be shown to stay the same while only the names
    // come and go.
    for (const bool show : {false, true}) {
        SCOPED_TRACE(show ? "--show-names" : "plain");
        LookWorld t(looks, show);
        ASSERT_BACKEND(t);
        ASSERT_TRUE(t.backend->hasFont());
        t.sprite("Bg", "bg_room", 1, {0, 0}, {640, 1136});
        t.sprite("Move", "Button_Move", 2, {0, 0}, {300, 100});
        // This sprite name has no entry in the looks, so it takes the fallback and not a look.
        t.sprite("Mystery", "chara9_face03", 3, {0, -300}, {300, 100});
        t.frames(1);
        const Image shot = t.backend->capture();
        const sdl::DrawReport& r = t.backend->lastDraw();
        const DrawnWidget* move = r.find("UI Root/Move");
        const DrawnWidget* mystery = r.find("UI Root/Mystery");
        const DrawnWidget* bg = r.find("UI Root/Bg");
        ASSERT_TRUE(move && mystery && bg);
        EXPECT_EQ(move->caption, "移動") << "the look's caption either way";
        EXPECT_EQ(bg->caption, "教室");
        EXPECT_EQ(mystery->caption, "") << "a sprite with no look has nothing written on it";
        EXPECT_FALSE(mystery->fromLook);
        EXPECT_EQ(move->name, show ? "Button_Move" : "");
        EXPECT_EQ(mystery->name, show ? "chara9_face03" : "");
        EXPECT_EQ(bg->name, show ? "bg_room" : "");
        // The grey fallback's bottom left corner carries the name, or nothing at all.
        const ScreenRect corner{mystery->bounds.x, mystery->bounds.y + mystery->bounds.height - 24,
                                mystery->bounds.width / 2, 24};
        // Grey is the only colour left out, so any letter counts. With names off the count must be
        // exactly 0, which also shows that the fallback is plain grey there.
        const int ink = inkIn(shot, corner, {{128, 128, 128, 255}});
        if (show)
            EXPECT_GT(ink, 30);
        else
            EXPECT_EQ(ink, 0);
    }
}

// Both layers fill the window and want the same top left corner for their captions, and the same
// bottom corner for their names. B's fill has alpha 0, so it leaves A's fill showing beneath it. A
// text that is not written is reported empty, which is how a dropped one would show here.
TEST(LookRenderer, TwoCornerCaptionsOfFullScreenLayersDoNotOverlap) {
    LookWorld t(
        R"({"a": {"kind": "background", "caption": "教室"}, "b": {"kind": "background", "caption": "廊下", "fill": [0, 0, 0, 0]}})",
        true);
    ASSERT_BACKEND(t);
    ASSERT_TRUE(t.backend->hasFont());
    t.sprite("A", "a", 1, {0, 0}, {640, 1136});
    t.sprite("B", "b", 2, {0, 0}, {640, 1136});
    t.frames(1);
    const sdl::DrawReport& r = t.backend->lastDraw();
    EXPECT_EQ(r.find("UI Root/A")->caption, "教室");
    EXPECT_EQ(r.find("UI Root/B")->caption, "廊下") << "moved below the first, not dropped";
    EXPECT_EQ(r.find("UI Root/A")->name, "a");
    EXPECT_EQ(r.find("UI Root/B")->name, "b") << "names stack up from the bottom corner";
}

TEST(LookRenderer, ACornerCaptionUnderAFrameMovesIntoItsOpenMiddle) {
    LookWorld t(R"({"bg": {"kind": "background", "caption": "教室", "fill": [200, 210, 190]},
                    "frame": {"kind": "frame", "edge": [255, 220, 120], "border": 16}})");
    ASSERT_BACKEND(t);
    ASSERT_TRUE(t.backend->hasFont());
    t.sprite("Bg", "bg", 1, {0, 0}, {640, 1136});
    // The frame lies above the background, so a caption left in the very corner would be covered
    // by the band.
    t.sprite("Frame", "frame", 2, {0, 0}, {640, 1136});
    t.frames(1);
    const Image shot = t.backend->capture();
    EXPECT_EQ(t.backend->lastDraw().find("UI Root/Bg")->caption, "教室");
    const Color32 band{255, 220, 120, 255}, fill{200, 210, 190, 255};
    // The three strips follow the caption down the corner: rows 0 to 15 hold only the band, rows
    // 16 to 19 only the fill, and the letters begin at row 20 or below. Ink in the second strip
    // would mean letters sliced by the band.
    EXPECT_EQ(inkIn(shot, {0, 0, 120, 16}, {band}), 0) << "nothing of it under the band";
    EXPECT_EQ(inkIn(shot, {16, 16, 100, 4}, {fill}), 0) << "not cut off at the band's edge";
    EXPECT_GT(inkIn(shot, {16, 20, 100, 26}, {fill}), 20) << "all of it just inside";
}

TEST(LookRenderer, APageWrapsItsTextToItsWidth) {
    // The doubled backslash leaves a backslash and an n in the JSON text, which the parser turns
    // into a line break; a real line break would not be valid inside a JSON string. The text has
    // no spaces, so wrapping cannot depend on them.
    const std::string text =
        "画面の見かた\\n下のボタンで移動したり、部屋を調べたりできます。調べたい所を押すと、"
        "そこにある物について話が進みます。集めた証拠はファイルで見られます。";
    LookWorld t(
        R"({"help1": {"kind": "page", "fill": [250, 246, 236], "text": [40, 30, 30], "caption": ")" +
        text + "\"}}");
    ASSERT_BACKEND(t);
    ASSERT_TRUE(t.backend->hasFont());
    t.sprite("Page", "help1", 1, {0, 0}, {400, 600});
    t.frames(1);
    const Image shot = t.backend->capture();
    const DrawnWidget* page = t.backend->lastDraw().find("UI Root/Page");
    ASSERT_TRUE(page);
    std::vector<std::string> lines;
    // Splits the reported caption at its line breaks. The condition is <= so that an empty last
    // line is kept: "a\nb" gives "a" from 0 and "b" from 2, then start becomes 4, past the size of
    // 3, and the loop ends.
    for (size_t start = 0; start <= page->caption.size();) {
        size_t end = page->caption.find('\n', start);
        if (end == std::string::npos) end = page->caption.size();
        lines.push_back(page->caption.substr(start, end - start));
        start = end + 1;
    }
    // One line is the heading, so at least three more must come from wrapping the paragraph, which
    // has no break of its own.
    ASSERT_GE(lines.size(), 4u) << page->caption;
    EXPECT_EQ(lines[0], "画面の見かた") << "its own line breaks stay";
    const Color32 paper{250, 246, 236, 255};
    const ScreenRect b = page->bounds;
    EXPECT_GT(inkIn(shot, {b.x + 20, b.y + 20, 120, 30}, {paper}), 40) << "text from the top left";
    EXPECT_EQ(inkIn(shot, {b.x + b.width - 20, b.y, 20, b.height}, {paper}), 0)
        << "nothing in the right margin";
    // The page is 400 wide in a 640 window and ends at x = 520, so the 30 columns after it show
    // the bare floor unless text runs over.
    EXPECT_EQ(inkIn(shot, {b.x + b.width, b.y, 30, b.height}, {kFloor}), 0)
        << "nothing past the page";
}

// Any change to a look that changes pixels redraws the sprite: the picture drawn only where it
// changed is the picture drawn whole. (Without names shown, which would change with each.)
TEST(LookRenderer, DrawingOnlyWhatChangedFollowsEveryLookChange) {
    LookWorld t(R"({
        "rect": {"kind": "part", "shapes": [{"shape": "rect", "box": [0.2, 0.2, 0.8, 0.8], "fill": [200, 0, 0]}]},
        "ellipse": {"kind": "part", "shapes": [{"shape": "ellipse", "box": [0.2, 0.2, 0.8, 0.8], "fill": [200, 0, 0]}]},
        "moved": {"kind": "part", "shapes": [{"shape": "ellipse", "box": [0.3, 0.2, 0.9, 0.8], "fill": [200, 0, 0]}]},
        "outline": {"kind": "part", "shapes": [{"shape": "outline", "box": [0.3, 0.2, 0.9, 0.8], "fill": [200, 0, 0]}]},
        "thin": {"kind": "frame", "border": 4},
        "thick": {"kind": "frame", "border": 12},
        "word": {"kind": "button", "caption": "移動"},
        "other word": {"kind": "button", "caption": "戻る"},
        "white text": {"kind": "button", "caption": "戻る", "text": [255, 255, 255]}})",
                false);
    ASSERT_BACKEND(t);
    SceneObject* thing = t.sprite("Thing", "rect", 1, {0, 0}, {kW, kH});
    // Draws the starting look first, so that the frames in the loop begin from a finished picture
    // and have only the change to draw.
    t.frames(2);
    // Most neighbours differ in one respect: the shape, its box, its outline, the kind, the
    // border, the caption, the text colour. A comparison that overlooked that respect would leave
    // the old pixels standing. The last step goes back to the first look.
    for (const char* next : {"ellipse", "moved", "outline", "thin", "thick", "word", "other word",
                             "white text", "rect"}) {
        SCOPED_TRACE(next);
        thing->getComponent<Sprite>()->setSpriteName(next);
        t.frames(1);
        EXPECT_GT(t.backend->lastDrawnPixels(), 0);
        // Must be taken before redrawWhole(), which replaces the picture that was built up piece
        // by piece.
        const Image partial = t.backend->capture();
        t.backend->redrawWhole();
        const Image full = t.backend->capture();
        // Compared exactly, with no tolerance. Wrapping the comparison in EXPECT_TRUE keeps a
        // failure from printing both pixel arrays.
        EXPECT_TRUE(partial.pixels == full.pixels);
    }
}
