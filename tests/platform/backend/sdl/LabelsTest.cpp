// Every label of every scene and template, with the longest text each can show, laid out by the
// desktop renderer with the real font: it stays on the canvas, in its own box and on the panel
// it is drawn on.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "SdlTestWorld.h"
#include "platform/backend/sdl/TextRenderer.h"
#include "tests/platform/backend/sdl/LabelSites.h"

using namespace platform;
using labeltest::LabelSite;
using labeltest::SiteWorld;
using sdl::DrawnWidget;

namespace {

// Half a pixel for the renderer's rounding of line positions.
constexpr float kSlack = 0.5f;

bool inside(const ScreenRect& inner, const ScreenRect& outer, float slack = kSlack) {
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
           inner.x + inner.width <= outer.x + outer.width + slack &&
           inner.y + inner.height <= outer.y + outer.height + slack;
}

// An outline rings the letters, so it may reach past the box by its own width (the text inside
// it still fits).
float outlineSpill(const Label& label) {
    if (label.outlineColor().a == 0) return 0;
    return static_cast<float>(
        std::max(1, label.fontSize() / sdl::TextRenderer::kPixelsPerOutlinePixel));
}

std::string describe(const ScreenRect& r) {
    std::ostringstream s;
    s << "x " << r.x << ".." << r.x + r.width << ", y " << r.y << ".." << r.y + r.height;
    return s.str();
}

std::string oneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', '@');
    return text;
}

}  // namespace

TEST(Labels, EveryLabelWithTheLongestTextItShowsStaysOnTheCanvasInItsBoxAndOnItsPanel) {
    SiteWorld t;
    ASSERT_BACKEND(t.sdl);
    ASSERT_TRUE(t.sdl.backend->hasFont()) << "install fonts-noto-cjk";
    const ScreenRect canvas{0, 0, UiCamera::kCanvasWidth, UiCamera::kCanvasHeight};
    int measured = 0;
    for (const std::string& file : labeltest::uiFiles()) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(t.load(file)) << t.error;
        t.measure([&](const LabelSite& site, const std::string& text, const SiteWorld::Drawn& d) {
            const DrawnWidget& drawn = d.label;
            ++measured;
            const std::string where = file + ": " + site.path + ": \"" + oneLine(text) + "\"";
            EXPECT_TRUE(inside(drawn.bounds, canvas))
                << where << " leaves the canvas: " << describe(drawn.bounds);
            // Lines wrap at the box's width, and closing marks (。」…ー) hang past it rather
            // than start a line: the box bounds the height, the panel and the canvas bound the
            // sides. A typed line grows down from its corner one line at a time: its box holds
            // one line, and its panel bounds it instead.
            const float spill = kSlack + outlineSpill(*site.label);
            if (!site.growsDown) {
                const ScreenRect& box = site.box;
                EXPECT_TRUE(drawn.bounds.y >= box.y - spill &&
                            drawn.bounds.y + drawn.bounds.height <= box.y + box.height + spill)
                    << where << " is taller than its box (" << describe(box)
                    << "): " << describe(drawn.bounds);
            }
            if (const DrawnWidget* panel = labeltest::panelOf(site, d.beneath)) {
                EXPECT_TRUE(inside(drawn.bounds, panel->bounds, spill))
                    << where << " runs off its panel " << panel->object << " ("
                    << describe(panel->bounds) << "): " << describe(drawn.bounds);
            }
        });
    }
    EXPECT_GT(measured, 0) << "no label was laid out";
}
