/*
 * Checks the value limits of sprites, labels and widgets, and the order in which a camera draws
 * them. Each case builds its own UiWorld, puts components on new objects under its root, writes a
 * value and reads it back through the getters. Where a bad value has to be reported, the error
 * count of the same world's log is compared as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/ui/Label.h"
#include "tests/platform/ui/UiFixture.h"

using namespace platform;
using uitest::UiWorld;

TEST(Sprite, FillAmountStaysWithinZeroAndOne) {
    // NaN compares false with both bounds, so an ordinary range check can let it through; it gets
    // its own row.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float written, read;
        int errors;
    };
    // The power gauge's additions (a video reward, a refund) run past the ends on purpose.
    const Case cases[] = {{0.3f, 0.3f, 0}, {0, 0, 0},     {1, 1, 0},
                          {1.25f, 1, 0},   {-0.2f, 0, 0}, {nan, 0, 1}};
    for (const Case& c : cases) {
        // A new world per row starts the error count at zero, so one row's error cannot leak into
        // the next.
        UiWorld t;
        auto* gauge = t.w.createObject("Exp", t.root)->addComponent<Sprite>();
        gauge->setFillAmount(c.written);
        EXPECT_EQ(gauge->fillAmount(), c.read) << c.written;
        EXPECT_EQ(t.w.log().errorCount(), c.errors) << c.written;
    }
}

TEST(Sprite, AFillOutsideTheRangeInSceneDataIsReportedAndClamped) {
    UiWorld t;
    LoadResult r = t.w.instantiateJson(
        nlohmann::json::parse(
            R"({"name": "Exp", "components": [{"type": "Sprite", "fillAmount": 3.5}]})"),
        "Exp.json", t.root, false);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.root()->getComponent<Sprite>()->fillAmount(), 1.0f);
    // Scene data is stricter than the setter: 3.5 counts as an error here, while 1.25 through
    // setFillAmount is clamped silently.
    EXPECT_EQ(t.w.log().errorCount(), 1);
    EXPECT_TRUE(t.w.log().contains("Exp"));
}

TEST(Label, AHeightBelowOneLineIsRaisedToTheLine) {
    UiWorld t;
    auto* label = t.w.createObject("FullLabel", t.root)->addComponent<Label>();
    label->setFontSize(30);
    label->setSize({560, 120, 0});
    label->setHeight(-38);  // what the typewriter writes at the end of each line
    EXPECT_EQ(label->height(), 30.0f);
    EXPECT_EQ(label->width(), 560.0f) << "the width is left alone";
    label->setHeight(90);
    EXPECT_EQ(label->height(), 90.0f);
    label->resetHeight();
    EXPECT_EQ(label->height(), 30.0f);
    // The height is already 30, so this shows that NaN is not stored.
    label->setHeight(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(label->height(), 30.0f);
    label->setFontSize(0);
    EXPECT_EQ(label->minHeight(), 1.0f);
}

TEST(Widget, ANegativeSizeReadsAsZero) {
    UiWorld t;
    auto* sprite = t.w.createObject("s", t.root)->addComponent<Sprite>();
    sprite->setSize({-5, std::numeric_limits<float>::quiet_NaN(), 0});
    EXPECT_EQ(sprite->width(), 0.0f);
    EXPECT_EQ(sprite->height(), 0.0f);
}

TEST(UiDrawList, DrawsBackToFrontByLayerQueueDepthThenCreation) {
    UiWorld t;
    t.camera->setSortingLayers({"Default", "Front"});
    auto add = [&](const char* name, int depth, int queue = Widget::kDefaultRenderQueue,
                   const char* layer = "Default") {
        auto* s = t.w.createObject(name, t.root)->addComponent<Sprite>();
        s->setDepth(depth);
        s->setRenderQueue(queue);
        s->setSortingLayer(layer);
        return s;
    };
    add("front", 0, Widget::kDefaultRenderQueue, "Front");
    add("effect", -5, 4000);  // drawn over every widget of the default queue
    add("b", 10);
    // Same depth as "b" but created later, so it follows "b" despite its name.
    add("a", 10);
    add("low", 1);
    add("unknownLayer", 2, Widget::kDefaultRenderQueue, "Nowhere");
    Sprite* hidden = add("hidden", 50);
    hidden->setEnabled(false);
    Sprite* faded = add("faded", 50);
    faded->setColor({0, 0, 0, 0});

    std::vector<std::string> order;
    for (Widget* w : t.camera->drawList()) order.push_back(w->gameObject().name());
    // Layer outranks queue and queue outranks depth: "front" comes last although created first,
    // and "effect" follows "b" despite depth -5. The unknown layer sorts with Default, by its
    // depth of 2. The disabled and the fully transparent sprite are left out.
    EXPECT_EQ(order,
              (std::vector<std::string>{"low", "unknownLayer", "b", "a", "effect", "front"}));
}
