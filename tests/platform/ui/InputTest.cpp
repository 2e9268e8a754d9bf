/*
 * Checks when queued taps and pointer moves take effect within a frame, and what becomes of them
 * when the scene changes underneath. Calls on the camera only queue input; running a frame handles
 * it, after updates, and the journal shows the resulting clicks and hovers in order. Later tests
 * disable or destroy the camera, its targets or the whole scene between queueing and handling, or
 * during a click.
 */
#include <gtest/gtest.h>

#include "tests/platform/ui/UiFixture.h"

using namespace platform;
using uitest::Journal;
using uitest::UiWorld;

namespace {

// Switches a collider on in its update and notes what the frame did, in order.
struct Switcher : Component {
    // Starts unset, so update tests it before use.
    Ref<BoxCollider> collider;
    Journal* journal = nullptr;
    bool turnOn = false;
    // Writes an entry on each update, whether or not it switches anything, so the journal shows
    // where the update fell relative to the click.
    void update(float) override {
        journal->push_back("update");
        if (turnOn && collider) collider->setEnabled(true);
    }
};

}  // namespace

TEST(UiInput, TapsWaitForTheInputPhaseAfterUpdatesAndRoutines) {
    UiWorld t;
    SceneObject* b = t.button("button", 10);
    auto* collider = b->getComponent<BoxCollider>();
    collider->setEnabled(false);
    SceneObject* holder = t.w.createObject("switcher");
    auto* s = holder->addComponent<Switcher>();
    s->collider = collider;
    s->journal = &t.journal;
    t.run.frame();  // started
    // Drops the entry from the starting frame, so the later comparison can be exact.
    t.take();

    t.camera->tapCanvas({0, 0});
    EXPECT_EQ(t.camera->pendingInputCount(), 1u);
    EXPECT_TRUE(t.journal.empty()) << "nothing happens at the call";
    // The collider was off when the tap was made and comes on during this frame's update. A hit
    // test at the call, or before updates, would find nothing and leave only "update" in the
    // journal.
    s->turnOn = true;
    t.run.frame();
    EXPECT_EQ(t.take(), (Journal{"update", "button:click"})) << "the tap sees this frame's updates";
    EXPECT_EQ(t.camera->pendingInputCount(), 0u);
}

TEST(UiInput, TapsQueuedByAClickWaitForTheNextFrame) {
    struct Retapper : Component {
        UiCamera* camera = nullptr;
        int clicks = 0;
        void onClick() override {
            // Taps again on the first click only; otherwise each click would queue another without
            // end.
            if (++clicks == 1) camera->tapCanvas({0, 0});
        }
    };
    UiWorld t;
    SceneObject* b = t.button("button", 10);
    auto* r = b->addComponent<Retapper>();
    r->camera = t.camera;
    t.tapCanvas({0, 0});
    // Still 1: the tap queued inside the click was not handled in the same pass. The next frame
    // brings it to 2.
    EXPECT_EQ(r->clicks, 1);
    t.run.frame();
    EXPECT_EQ(r->clicks, 2);
}

TEST(UiInput, KeepsTheLastTouchInScreenAndWorldCoordinates) {
    UiWorld t;
    t.camera->setScreenSize(320, 568);  // half size: one window pixel is two canvas pixels
    t.button("button", 10, {100, 200, 0});
    // Screen y runs downwards from the top left, canvas y upwards from the centre at (160, 284).
    // So x is (210 - 160) * 2 = 100 and y is (284 - 184) * 2 = 200.
    t.camera->tap({210, 184, 0});  // canvas (100, 200)
    t.run.frame();
    EXPECT_EQ(t.take(), Journal{"button:click"});
    EXPECT_EQ(t.camera->lastTouchPosition(), Vec3(210, 184, 0));
    EXPECT_TRUE(nearlyEqual(
        t.camera->lastTouchWorldPosition(),
        {100 * UiCamera::kWorldPerCanvasPixel, 200 * UiCamera::kWorldPerCanvasPixel, 0}));
    EXPECT_TRUE(nearlyEqual(t.camera->screenToWorld(t.camera->lastTouchPosition()),
                            t.camera->lastTouchWorldPosition()));

    t.camera->tapCanvas({-300, -500});  // on nothing: still a touch
    t.run.frame();
    EXPECT_TRUE(
        nearlyEqual(t.camera->lastTouchWorldPosition(), t.camera->canvasToWorld({-300, -500, 0})));
    EXPECT_EQ(t.camera->lastTapped(), nullptr);
    // Both taps count, including the one that hit nothing.
    EXPECT_EQ(t.camera->tapsHandled(), 2u);
}

TEST(UiInput, TheDefaultTapTargetIsTappedThroughTheHitTest) {
    struct Case {
        const char* name;
        int maskDepth;  // 0: no mask
        bool targetActive;
        Journal expect;
    };
    // The target has depth 100, so a mask at 79 lies beneath it and one at 1300 above. The second
    // gets the click, which shows that the press goes through the ordinary hit test. A hidden
    // target sends no tap, so the mask is not clicked either.
    const Case cases[] = {
        {"plain", 0, true, {"Tap:click"}},
        {"mask beneath the tap area", 79, true, {"Tap:click"}},
        {"mask over the tap area", 1300, true, {"Mask:click"}},
        {"tap area hidden", 79, false, {}},
    };
    for (const Case& c : cases) {
        UiWorld t;
        SceneObject* window = t.w.createObject("TalkWindow", t.root);
        window->setLocalPosition({0, -300, 0});
        // Placed 20 to the right inside a window at y -300, so its centre on the canvas is (20,
        // -300). The offset tells the target's own centre from its parent's.
        SceneObject* tap = t.button("Tap", 100, {20, 0, 0}, {600, 240, 0}, window);
        if (c.maskDepth) t.mask("Mask", c.maskDepth);
        t.camera->setDefaultTapTarget(tap);
        tap->setActive(c.targetActive);
        t.camera->pressDefault();
        t.run.frame();
        EXPECT_EQ(t.take(), c.expect) << c.name;
        // With the target hidden no tap was made, so there is no touch position to compare.
        if (c.targetActive) {
            EXPECT_TRUE(nearlyEqual(t.camera->worldToCanvas(t.camera->lastTouchWorldPosition()),
                                    {20, -300, 0}, 1e-3f))
                << c.name << ": the tap lands on the target's centre";
        }
    }
}

TEST(UiInput, TheDefaultTapTargetWithoutAnEnabledColliderOrGoneTapsNothing) {
    UiWorld t;
    // Would record a click if any of the three presses below turned into a tap.
    t.mask("Mask", 1);
    SceneObject* tap = t.button("Tap", 100);
    t.camera->pressDefault();  // no target yet
    t.run.frame();
    t.camera->setDefaultTapTarget(tap);
    tap->getComponent<BoxCollider>()->setEnabled(false);
    t.camera->pressDefault();
    t.run.frame();
    t.w.destroy(tap);
    t.camera->pressDefault();
    t.run.frame();
    EXPECT_TRUE(t.take().empty()) << "not even the mask beneath";
    // Counts taps that reached the input phase, so it tells "no tap was made" from "a tap hit
    // nothing".
    EXPECT_EQ(t.camera->tapsHandled(), 0u);
    // The camera reports no target once the object is destroyed, although nobody cleared it.
    EXPECT_EQ(t.camera->defaultTapTarget(), nullptr);
}

TEST(UiInput, HoverEntersAndLeavesAsThePointerMovesAndTheSceneChanges) {
    UiWorld t;
    SceneObject* left = t.button("left", 10, {-150, 0, 0});
    t.button("right", 10, {150, 0, 0});
    // Runs one frame per move and empties the journal, so each check sees just the events of its
    // own move.
    auto move = [&](Vec3 canvas) {
        t.camera->pointerMove(t.camera->canvasToScreen(canvas));
        t.run.frame();
        return t.take();
    };
    EXPECT_EQ(move({-150, 0, 0}), Journal{"left:hover+"});
    EXPECT_EQ(move({-140, 20, 0}), Journal{}) << "moving within the button says nothing";
    EXPECT_EQ(t.camera->hovered(), left);
    // The old button hears the leave before the new one hears the enter.
    EXPECT_EQ(move({150, 0, 0}), (Journal{"left:hover-", "right:hover+"}));
    EXPECT_EQ(move({0, 0, 0}), Journal{"right:hover-"});
    EXPECT_EQ(move({-150, 0, 0}), Journal{"left:hover+"});

    // Hover is worked out again each frame from the last pointer position, so a change in the
    // scene is enough to end it or bring it back.
    left->getComponent<BoxCollider>()->setEnabled(false);  // the pointer stays where it is
    t.run.frame();
    EXPECT_EQ(t.take(), Journal{"left:hover-"});
    left->getComponent<BoxCollider>()->setEnabled(true);
    t.run.frame();
    EXPECT_EQ(t.take(), Journal{"left:hover+"});

    t.camera->pointerLeave();
    t.run.frame();
    EXPECT_EQ(t.take(), Journal{"left:hover-"});
    EXPECT_EQ(t.camera->hovered(), nullptr);

    // The button has to be hovered when it is destroyed, or the silence afterwards would prove
    // nothing.
    EXPECT_EQ(move({-150, 0, 0}), Journal{"left:hover+"});
    t.w.destroy(left);  // a destroyed object hears nothing more
    t.run.frame();
    EXPECT_TRUE(t.take().empty());
}

TEST(UiInput, ATapDoesNotMoveTheHover) {
    UiWorld t;
    t.button("button", 10);
    t.tapCanvas({0, 0});
    EXPECT_EQ(t.take(), Journal{"button:click"});
    // Hover follows pointerMove; a tap at the same point does not set it.
    EXPECT_EQ(t.camera->hovered(), nullptr);
}

TEST(UiInput, ASwitchedOffCameraDropsItsInput) {
    UiWorld t;
    t.button("button", 10);
    t.camera->setEnabled(false);
    t.camera->tapCanvas({0, 0});
    // This frame runs with the camera off, so the queued tap must be gone before the camera is
    // switched on again.
    t.run.frame();
    t.camera->setEnabled(true);
    t.run.frame();
    EXPECT_TRUE(t.take().empty()) << "the tap made while it was off is not replayed";
}

TEST(UiInput, AClickThatDestroysTheUiDropsTheRestOfTheQueue) {
    struct Wrecker : Component {
        // Destroys the root with the button and the camera under it, while the camera is still
        // working through its queue.
        void onClick() override { world().destroy(world().find("UI Root")); }
    };
    UiWorld t;
    SceneObject* b = t.button("button", 10);
    b->addComponent<Wrecker>();
    t.camera->tapCanvas({0, 0});
    // Queued for the same frame as the first, so only the destruction during the first click can
    // keep it from being delivered.
    t.camera->tapCanvas({0, 0});
    t.run.frame();
    // The button's recorder was added before the Wrecker, so it hears the click before the root
    // goes.
    EXPECT_EQ(t.take(), Journal{"button:click"});
    t.run.frames(3);  // the camera has left the frame's systems: nothing dangles
    EXPECT_EQ(t.w.findComponent<UiCamera>(), nullptr);
}

TEST(UiInput, AClickThatReplacesTheSceneAtOnceLeavesNothingDangling) {
    struct Loader : Component {
        // Replaces the scene inside the click handler instead of at a later point in the frame, so
        // the input phase has to cope with its own scene going away.
        void onClick() override { world().loadSceneNow("Next"); }
    };
    UiWorld t;
    ASSERT_TRUE(t.w.resources().addScene("Next", R"({"objects": [{"name": "Other"}]})"));
    SceneObject* b = t.button("button", 10);
    b->addComponent<Loader>();
    t.camera->tapCanvas({0, 0});
    t.camera->tapCanvas({0, 0});
    t.run.frame();
    // One entry for two taps: the second is dropped with the old scene.
    EXPECT_EQ(t.take(), Journal{"button:click"});
    t.run.frames(2);
    // Finding the new scene's object shows that the load took place and that the world keeps
    // running after it.
    EXPECT_NE(t.w.find("Other"), nullptr);
}
