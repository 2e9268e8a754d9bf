#include <gtest/gtest.h>

#include "platform/ui/UiTestSupport.h"
#include "tests/platform/ui/UiFixture.h"

using namespace platform;
using uitest::Journal;
using uitest::UiWorld;

TEST(UiTestSupport, TapsAnObjectByPointerOrNameThroughTheCamera) {
    UiWorld t;
    SceneObject* start = t.button("Start", 10, {0, -200, 0});
    t.button("Other", 10, {0, 200, 0});
    EXPECT_TRUE(tapObject(t.w, start, 0.1f));
    EXPECT_TRUE(tapObject(t.w, "UI Root/Other", 0.1f));
    EXPECT_EQ(t.take(), (Journal{"Start:click", "Other:click"}));
    EXPECT_EQ(t.w.frameCount(), 2u) << "one frame a tap";
    EXPECT_FLOAT_EQ(static_cast<float>(t.w.time()), 0.2f);
}

TEST(UiTestSupport, ReportsATapThatSomethingAboveTookOrThatCouldNotBeMade) {
    UiWorld t;
    SceneObject* start = t.button("Start", 10);
    SceneObject* gray = t.mask("GrayScreen", 4999);
    EXPECT_FALSE(tapObject(t.w, start));
    EXPECT_EQ(t.take(), Journal{"GrayScreen:click"});
    EXPECT_EQ(t.w.frameCount(), 1u);

    t.w.destroy(gray);
    start->getComponent<BoxCollider>()->setEnabled(false);
    EXPECT_FALSE(tapObject(t.w, start));
    EXPECT_FALSE(tapObject(t.w, "Missing"));
    EXPECT_FALSE(tapObject(t.w, static_cast<SceneObject*>(nullptr)));
    EXPECT_EQ(t.w.frameCount(), 1u) << "no frame stepped for a tap that cannot be made";
    EXPECT_TRUE(t.take().empty());
}

TEST(UiTestSupport, ATapThatChangesTheSceneStillCounts) {
    struct Mover : Component {
        void onClick() override { world().loadScene("Title"); }
    };
    UiWorld t;
    ASSERT_TRUE(t.w.resources().addScene("Title", R"({"objects": []})"));
    SceneObject* b = t.button("Back", 10);
    b->addComponent<Mover>();
    EXPECT_TRUE(tapObject(t.w, b));
    EXPECT_EQ(t.w.sceneName(), "Title");
}

TEST(UiTestSupport, ListsWhatAPlayerCouldTapNow) {
    UiWorld t;
    t.button("covered", 10, {0, 0, 0});
    SceneObject* popup = t.button("popup", 20, {0, 0, 0}, {300, 300, 0});
    SceneObject* corner = t.button("corner", 5, {250, 500, 0});
    t.button("offCanvas", 5, {900, 0, 0});
    t.button("hidden", 5, {-250, -500, 0})->setActive(false);
    t.button("disabled", 5, {250, -500, 0})->getComponent<BoxCollider>()->setEnabled(false);

    std::vector<SceneObject*> found;
    for (BoxCollider* c : tappableColliders(t.w)) found.push_back(&c->gameObject());
    EXPECT_EQ(found, (std::vector<SceneObject*>{popup, corner}));
}
