/*
 * Checks the helpers that let a test tap an object as a player would: through the camera's hit
 * test, so whatever lies on top takes the tap. tapObject steps one frame and returns whether its
 * target was reached, or returns false without stepping if no tap can be made. tappableColliders
 * and isTappable answer what could be tapped now, and are compared with a plain object-by-object
 * check on a crowded, repeatable layout.
 */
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
    // The mask lies over Start and has the greater depth, so it takes the click. The tap was still
    // made, hence one frame counted.
    EXPECT_FALSE(tapObject(t.w, start));
    EXPECT_EQ(t.take(), Journal{"GrayScreen:click"});
    EXPECT_EQ(t.w.frameCount(), 1u);

    t.w.destroy(gray);
    // Start is uncovered again but its collider is off; this, an unknown path and a null pointer
    // must each be turned down before any step.
    start->getComponent<BoxCollider>()->setEnabled(false);
    EXPECT_FALSE(tapObject(t.w, start));
    EXPECT_FALSE(tapObject(t.w, "Missing"));
    EXPECT_FALSE(tapObject(t.w, static_cast<SceneObject*>(nullptr)));
    EXPECT_EQ(t.w.frameCount(), 1u) << "no frame stepped for a tap that cannot be made";
    EXPECT_TRUE(t.take().empty());
}

TEST(UiTestSupport, ATapThatChangesTheSceneStillCounts) {
    // Requests a scene load from within the click, so the tapped object's scene is replaced during
    // the tap; the result must come from the click and not from the object afterwards.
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
    // popup is 300 square at the same centre with the greater depth, so a tap at the middle of
    // covered lands on it. offCanvas lies at x 900, past the edge at 320.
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

namespace {

// The definition, object by object: a tap at each collider's centre through the camera's own
// hit test.
std::vector<BoxCollider*> plainTappable(World& w, const UiCamera& camera) {
    std::vector<BoxCollider*> out;
    for (SceneObject* o : w.allObjects()) {
        if (!o->activeInHierarchy()) continue;
        for (BoxCollider* c : o->getComponents<BoxCollider>()) {
            if (!c->enabled()) continue;
            const Vec3 screen = camera.worldToScreen(c->worldCenter());
            // The hit test returns an object, not a collider, so a collider also counts when
            // another one on the same object takes the hit.
            if (camera.isOnCanvas(screen) && camera.hitTest(screen) == o) out.push_back(c);
        }
    }
    return out;
}

}  // namespace

TEST(UiTestSupport, TheListAgreesWithATapAtEveryColliderOnACrowdedScreen) {
    UiWorld t;
    // Buttons strewn over and past the canvas, overlapping at equal and different depths, some
    // nested, some with a second collider, some switched off, some under inactive parents;
    // panels without widgets of their own take their children's depth.
    uint32_t seed = 7;
    // Linear congruential generator giving 0 to n - 1 for a positive n. The fixed seed and
    // wrapping 32-bit arithmetic repeat the same layout on each run; the low eight bits are
    // dropped because they cycle quickly.
    const auto next = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    };
    std::vector<SceneObject*> made{t.root};
    for (int i = 0; i < 120; ++i) {
        // Null puts the button straight under the root. Otherwise the parent is an object already
        // made, and the position is relative to it.
        SceneObject* parent = next(3) == 0 ? made[next(static_cast<int>(made.size()))] : nullptr;
        const Vec3 at{static_cast<float>(next(900) - 450), static_cast<float>(next(1400) - 700), 0};
        const Vec3 size{static_cast<float>(20 + next(300)), static_cast<float>(20 + next(300)), 0};
        SceneObject* o = t.button("b" + std::to_string(i), next(6), at, size, parent);
        switch (next(8)) {
            case 0:
                o->getComponent<BoxCollider>()->setEnabled(false);
                break;
            case 1: {
                auto* second = o->addComponent<BoxCollider>();
                second->setCenter({static_cast<float>(next(200) - 100), 0, 0});
                second->setSize({60, 60, 0});
                break;
            }
            case 2:
                if (next(2)) o->setActive(false);
                break;
            case 3:
                t.w.destroy(o->getComponent<Sprite>());
                break;
            default:
                break;
        }
        made.push_back(o);
    }
    t.w.step(0.1f);  // the destroyed sprites are gone
    // Compares the list, order included, with the plain check, then asks isTappable about each
    // collider, listed or not. Returns the count so that the caller can rule out a match between
    // empty lists.
    const auto agree = [&](const std::string& when) {
        const std::vector<BoxCollider*> listed = tappableColliders(t.w);
        EXPECT_EQ(listed, plainTappable(t.w, *t.camera)) << when;
        for (SceneObject* o : t.w.allObjects())
            for (BoxCollider* c : o->getComponents<BoxCollider>())
                EXPECT_EQ(isTappable(t.w, *c),
                          std::find(listed.begin(), listed.end(), c) != listed.end())
                    << when << ": " << o->name();
        return listed.size();
    };
    EXPECT_GT(agree("as built"), 10u);
    // A wide window with bars and a moved view change what lies on the canvas.
    t.camera->setScreenSize(1600, 900);
    // The window now scales by 900 / 1136, about 0.79, leaving bars of some 546 pixels left and
    // right. Moving the view by 0.3 and -0.2 world units shifts it by about 170 and 114 canvas
    // pixels.
    SceneObject* view = t.w.createObject("Camera");
    view->setLocalPosition({0.3f, -0.2f, 0});
    t.camera->setViewObject(view);
    agree("after the view moved");
}
