// Every label reads against what it is drawn over: a contrast ratio of at least 4.5:1 between
// its text and the colour beneath it, as the stand-in looks and the scenes' tints colour that.
//
// What a label is read against:
// - Beneath it, the sprites that hold its text's centre, topmost first, down to the first opaque
//   one: each is its look's fill times its scene colour, see-through ones mixed over the next.
//   Frames (their middle is undrawn) and fully see-through sprites are passed over.
// - Where nothing opaque lies beneath in the file, what the game shows there while it runs: in
//   the Game scene and the templates it places, any place background or still (and the bare
//   canvas before one loads); elsewhere the bare canvas.
// - A see-through sprite drawn over the label (a lock mark over a stage tile) veils the text and
//   its background alike.
// - An outline of at least two pixels at the canvas's size rings every letter, so the text may
//   read against its outline instead of the background. A one-pixel outline is too thin to
//   carry the text on its own: the text must then read against the background.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "SdlTestWorld.h"
#include "engine/SpeakerTable.h"
#include "platform/backend/sdl/LookBook.h"
#include "platform/backend/sdl/TextRenderer.h"
#include "tests/platform/backend/sdl/LabelSites.h"

using namespace platform;
using labeltest::LabelSite;
using labeltest::SiteWorld;
using sdl::DrawnWidget;
using sdl::Look;
using sdl::LookBook;
using sdl::LookKind;

namespace {

namespace fs = std::filesystem;

constexpr double kMinContrast = 4.5;
constexpr int kThickOutlinePixels = 2;
constexpr Color32 kBlack{0, 0, 0, 255};

const LookBook& looks() {
    static const LookBook book = LookBook::load(labeltest::assetsDir() / "Looks");
    return book;
}

std::string rgb(Color32 c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ")";
}

// `top` at `alpha` (0..1) over an opaque `bottom`, as the canvas blends.
Color32 over(Color32 top, float alpha, Color32 bottom) {
    auto mix = [&](unsigned char t, unsigned char b) {
        return static_cast<unsigned char>(std::lround(t * alpha + b * (1.0f - alpha)));
    };
    return {mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), 255};
}

// A colour a sprite covers its rectangle with, and how opaque it is.
struct Surface {
    Color32 color;
    float alpha = 1;
    std::string name;
};

// The sprite as drawn: its look's fill times its scene colour and alpha. Nothing for a sprite
// that covers nothing (a frame's middle, a see-through fill). `unknown` says why the colour
// cannot be known (no look). Picture files are not loaded here: the stand-ins are judged.
std::optional<Surface> surfaceOf(const SiteWorld& t, const DrawnWidget& w, std::string& unknown) {
    if (w.kind == DrawnWidget::Kind::Label) return std::nullopt;
    const Sprite* s = t.sprite(w);
    if (!s) return std::nullopt;
    const Look* look = looks().find(s->spriteName());
    if (!look) {
        unknown = s->spriteName() + " has no look";
        return std::nullopt;
    }
    if (look->kind == LookKind::Frame) return std::nullopt;
    const Color32 c = sdl::tinted(look->fill, s->color(), s->effectiveAlpha());
    if (c.a == 0) return std::nullopt;
    return Surface{{c.r, c.g, c.b, 255}, static_cast<float>(c.a) / 255.0f, w.object};
}

// What lies beneath the game's screens while they run: every place background and still.
const std::vector<Surface>& runningBackdrops() {
    static const std::vector<Surface> list = [] {
        std::vector<Surface> out = {{kBlack, 1, "the bare canvas"}};
        for (const auto& entry :
             fs::directory_iterator(labeltest::assetsDir() / "Resources" / "Bg_still")) {
            if (entry.path().extension() != ".json") continue;
            const nlohmann::json o = nlohmann::json::parse(labeltest::readAsset(entry.path()));
            for (const nlohmann::json& c : o.value("components", nlohmann::json::array())) {
                if (c.value("type", "") != "Sprite") continue;
                const Look* look = looks().find(c.value("spriteName", ""));
                if (!look) continue;
                Color32 tint{255, 255, 255, 255};
                if (const auto v = c.value("color", std::vector<int>{}); v.size() >= 3)
                    tint = {static_cast<unsigned char>(v[0]), static_cast<unsigned char>(v[1]),
                            static_cast<unsigned char>(v[2]),
                            static_cast<unsigned char>(v.size() > 3 ? v[3] : 255)};
                const Color32 f = sdl::tinted(look->fill, tint);
                out.push_back({{f.r, f.g, f.b, 255}, 1, entry.path().stem().string()});
            }
        }
        return out;
    }();
    return list;
}

const std::vector<Surface>& bareCanvas() {
    static const std::vector<Surface> list = {{kBlack, 1, "the bare canvas"}};
    return list;
}

bool inGame(const std::string& file) {
    return file == "Scenes/Game.json" ||
           (file.rfind("Resources/", 0) == 0 && file.rfind("Resources/Title/", 0) != 0);
}

// The label's text over each background it can have; for each, a line when it fails.
// `anyBackdrop` stands the label's stack on black and on white, the two ends of whatever may
// lie beneath it.
void checkLabel(const SiteWorld& t, const LabelSite& site, const std::string& text,
                const SiteWorld::Drawn& d, std::vector<std::string>& failures,
                const std::string& state = "", bool anyBackdrop = false) {
    const ScreenRect& b = d.label.bounds;
    const float cx = b.x + b.width * 0.5f, cy = b.y + b.height * 0.5f;
    std::string where = t.file + ": " + site.path;
    if (site.texts.size() > 1) where += " (" + site.source + ")";
    if (!state.empty()) where += " [" + state + "]";

    // Beneath: topmost first, down to an opaque one.
    std::vector<Surface> stack;
    bool opaque = false;
    for (auto it = d.beneath.rbegin(); it != d.beneath.rend() && !opaque; ++it) {
        if (!labeltest::holds(**it, cx, cy)) continue;
        std::string unknown;
        const std::optional<Surface> s = surfaceOf(t, **it, unknown);
        if (!unknown.empty()) {
            failures.push_back(where + ": drawn over " + (*it)->object + ", whose colour is " +
                               "not known: " + unknown);
            return;
        }
        if (!s) continue;
        stack.push_back(*s);
        opaque = s->alpha >= 1.0f;
    }
    std::vector<Surface> veils;
    for (const DrawnWidget* w : d.over) {
        if (!labeltest::holds(*w, cx, cy)) continue;
        // Only a see-through sprite veils the text; an opaque one hides it, and is not shown
        // with it.
        std::string unknown;
        if (const std::optional<Surface> s = surfaceOf(t, *w, unknown); s && s->alpha < 1.0f)
            veils.push_back(*s);
    }

    // With an opaque sprite beneath, that is the bottom; else what the screen shows there.
    static const std::vector<Surface> kNone = {Surface{}};
    static const std::vector<Surface> kEnds = {{kBlack, 1, "black"},
                                               {{255, 255, 255, 255}, 1, "white"}};
    const std::vector<Surface>& bottoms = opaque           ? kNone
                                          : anyBackdrop    ? kEnds
                                          : inGame(t.file) ? runningBackdrops()
                                                           : bareCanvas();
    const Label& label = *site.label;
    const Color32 ink = label.color();
    const Color32 ring = label.outlineColor();
    const bool thick = ring.a == 255 &&
                       std::max(1, label.fontSize() / sdl::TextRenderer::kPixelsPerOutlinePixel) >=
                           kThickOutlinePixels;
    for (const Surface& bottom : bottoms) {
        Color32 ground = opaque ? stack.back().color : bottom.color;
        for (size_t k = stack.size() - (opaque ? 1 : 0); k-- > 0;)
            ground = over(stack[k].color, stack[k].alpha, ground);
        Color32 letters = over(ink, static_cast<float>(ink.a) / 255.0f, ground);
        Color32 outline = {ring.r, ring.g, ring.b, 255};
        for (const Surface& v : veils) {
            ground = over(v.color, v.alpha, ground);
            letters = over(v.color, v.alpha, letters);
            outline = over(v.color, v.alpha, outline);
        }
        // An outline only adds to the letters: either it carries them, or they read on the
        // background as they would without it.
        const double onGround = sdl::contrastRatio(letters, ground);
        const double onRing = thick ? sdl::contrastRatio(letters, outline) : 0.0;
        const bool byRing = onRing > onGround;
        const Color32 against = byRing ? outline : ground;
        const double ratio = std::max(onGround, onRing);
        if (ratio + 1e-9 < kMinContrast) {
            std::ostringstream line;
            line.precision(3);
            line << where << ": \"" << text << "\" " << rgb(letters) << " over "
                 << (byRing ? "its outline " : "") << rgb(against) << " reads at " << ratio
                 << ":1 (beneath: ";
            for (const Surface& s : stack) line << s.name << " " << rgb(s.color) << ", ";
            line << (opaque ? "" : bottom.name) << ")";
            for (const Surface& v : veils) line << ", veiled by " << v.name;
            failures.push_back(line.str());
        }
    }
}

// Sprites the game switches off while it runs, over which labels must read both ways.
struct Switched {
    const char* file;
    const char* prefix;
    const char* what;
};
const Switched kSwitched[] = {
    {"Resources/Title/PopUpContinue.json", "Lock", "an open stage's tile has no lock mark"},
};

}  // namespace

TEST(Labels, EveryLabelReadsAgainstWhatItIsDrawnOver) {
    ASSERT_GT(looks().size(), 0u) << "the looks under assets/Looks did not load";
    SiteWorld t;
    ASSERT_BACKEND(t.sdl);
    std::vector<std::string> failures;
    for (const std::string& file : labeltest::uiFiles()) {
        ASSERT_TRUE(t.load(file)) << t.error;
        // One text per label: the colours do not change with it, and its centre barely moves.
        std::string state;
        auto check = [&](const LabelSite& site, const std::string& text,
                         const SiteWorld::Drawn& d) {
            checkLabel(t, site, text, d, failures, state);
        };
        t.measure(check, false);
        for (const Switched& s : kSwitched) {
            if (file != s.file) continue;
            state = s.what;
            t.showSprites(s.prefix, false);
            t.measure(check, false);
            t.showSprites(s.prefix, true);
            state.clear();
        }
    }
    std::sort(failures.begin(), failures.end());
    failures.erase(std::unique(failures.begin(), failures.end()), failures.end());
    for (const std::string& f : failures) ADD_FAILURE() << f;
}

// The talk window's line takes its colour from the speaker table: every colour it can give
// must read on the see-through window, whatever stands behind it (a background, a still, a
// picture).
TEST(Labels, EverySpeechColourReadsOnTheTalkWindow) {
    SiteWorld t;
    ASSERT_BACKEND(t.sdl);
    ASSERT_TRUE(t.load("Scenes/Game.json")) << t.error;
    const LabelSite* line = nullptr;
    for (const LabelSite& s : t.sites)
        if (s.path == "UI Root/TalkCommon/FullLabel") line = &s;
    ASSERT_TRUE(line) << "the talk window's line";
    std::vector<SpeakerEntry> speakers(SpeakerTable::entries().begin(),
                                       SpeakerTable::entries().end());
    speakers.push_back(SpeakerTable::fallback());
    std::vector<std::string> failures;
    bool measured = false;
    t.measure(
        [&](const LabelSite& site, const std::string& text, const SiteWorld::Drawn& d) {
            if (&site != line) return;
            measured = true;
            Label& label = *site.label;
            const Color32 before = label.color(), outlineBefore = label.outlineColor();
            for (const SpeakerEntry& e : speakers) {
                label.setColor(e.textColor);
                label.setOutlineColor(e.outlineColor);
                std::vector<std::string> mine;
                checkLabel(t, site, text, d, mine, "", /*anyBackdrop=*/true);
                for (const std::string& f : mine)
                    failures.push_back("speaker \"" + std::string(e.key) + "\" " +
                                       std::string(e.name) + ": " + f);
            }
            label.setColor(before);
            label.setOutlineColor(outlineBefore);
        },
        false);
    EXPECT_TRUE(measured);
    for (const std::string& f : failures) ADD_FAILURE() << f;
}
