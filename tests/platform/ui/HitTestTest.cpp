/*
 * Taps points on the canvas and checks which object gets the click when several colliders lie
 * under the point. Most tests build overlapping buttons in a UiWorld, tap through it and compare
 * the journal that take() returns and empties. Depth decides first, then creation order; disabled,
 * hidden or destroyed parts drop out. The last test asks the camera directly, to check collider
 * geometry without sending clicks.
 */
#include <gtest/gtest.h>

#include "platform/ui/Label.h"
#include "tests/platform/ui/UiFixture.h"

using namespace platform;
using uitest::Journal;
using uitest::UiWorld;

TEST(UiHitTest, TheDeepestWidgetTakesTheTapWhateverTheCreationOrder) {
    UiWorld t;
    SceneObject* high = t.button("high", 10);
    SceneObject* low = t.button("low", 5);  // created later, drawn lower
    t.tapCanvas({0, 0});
    EXPECT_EQ(t.take(), Journal{"high:click"});
    // Raising the depth from 5 to 20 passes the other button's 10, so the next tap must use the
    // current depth and not an order fixed at creation.
    low->getComponent<Sprite>()->setDepth(20);
    t.tapCanvas({0, 0});
    EXPECT_EQ(t.take(), Journal{"low:click"});
    EXPECT_EQ(t.camera->lastTapped(), low);
    (void)high;
}

TEST(UiHitTest, EqualDepthsGoToTheLaterCreatedObject) {
    UiWorld t;
    t.button("first", 7);
    t.button("second", 7);
    t.tapCanvas({0, 0});
    // With both at 7, depth cannot decide.
    EXPECT_EQ(t.take(), Journal{"second:click"});
}

TEST(UiHitTest, AColliderWithoutAWidgetTakesTheHighestDepthAmongItsChildren) {
    UiWorld t;
    // 40 lies between the frame's 30 and the picture's 50, so the group wins only while the
    // picture counts.
    t.button("plain", 40);
    // A group whose collider sits on an object with no widget; its picture is a grandchild.
    SceneObject* group = t.w.createObject("group", t.root);
    group->addComponent<BoxCollider>()->setSize({200, 200, 0});
    t.record(group, "group");
    SceneObject* frame = t.w.createObject("frame", group);
    frame->addComponent<Sprite>()->setDepth(30);
    SceneObject* picture = t.w.createObject("picture", frame);
    // Two levels below the collider, so the search for a depth has to go beyond direct children.
    picture->addComponent<Label>()->setDepth(50);

    EXPECT_EQ(UiCamera::colliderDepth(*group), 50);
    t.tapCanvas({0, 0});
    EXPECT_EQ(t.take(), Journal{"group:click"});

    // Hidden children are not drawn, so they do not lift the collider.
    picture->setActive(false);
    // The frame's 30 is now the highest visible depth, which puts the group under the plain button
    // at 40.
    EXPECT_EQ(UiCamera::colliderDepth(*group), 30);
    t.tapCanvas({0, 0});
    EXPECT_EQ(t.take(), Journal{"plain:click"});

    frame->setActive(false);
    // With both widgets hidden there is no depth to take, and the special value is returned.
    EXPECT_EQ(UiCamera::colliderDepth(*group), UiCamera::kNoWidgetDepth);

    // A widget on the collider's own object wins over deeper children.
    picture->setActive(true);
    frame->setActive(true);
    group->addComponent<Sprite>()->setDepth(1);
    // The result is 1 although 30 and 50 are visible below it: children matter only when the
    // object has no widget itself.
    EXPECT_EQ(UiCamera::colliderDepth(*group), 1);
}

TEST(UiHitTest, AMaskBlocksWhatIsDrawnBeneathIt) {
    // The game's mask sits at 64 idle and 79 in a talk; the talk window's parts lie above it.
    UiWorld t;
    // The figure spans y from -150 to 150 and the tap area y from -500 to -300, so they do not
    // overlap and each tap meets one of them plus the mask.
    t.button("placeFigure", 70, {0, 0, 0}, {200, 300, 0});
    t.button("tapArea", 100, {0, -400, 0}, {600, 200, 0});
    SceneObject* mask = t.mask("Mask", 64);

    t.tapCanvas({0, 0});
    EXPECT_EQ(t.take(), Journal{"placeFigure:click"}) << "idle: the figure lies above the mask";

    // 79 lies above the figure's 70 but below the tap area's 100, so one change blocks the first
    // and leaves the second reachable.
    mask->getComponent<Sprite>()->setDepth(79);
    t.tapCanvas({0, 0});
    EXPECT_EQ(t.take(), Journal{"Mask:click"}) << "talk: the mask swallows taps on the figure";
    t.tapCanvas({0, -400});
    EXPECT_EQ(t.take(), Journal{"tapArea:click"}) << "but not on what lies above it";

    // The sprite stays at 79; it is the collider that stops taps.
    mask->getComponent<BoxCollider>()->setEnabled(false);
    t.tapCanvas({0, 0});
    EXPECT_EQ(t.take(), Journal{"placeFigure:click"})
        << "a mask without its collider blocks nothing";

    // Outside the figure, which ends at x 100, and above the tap area. The mask's collider is
    // still off.
    t.tapCanvas({250, 500});
    EXPECT_TRUE(t.take().empty()) << "nothing under the point, nothing clicked";
    // A tap on nothing clears the last tapped object instead of keeping the earlier one.
    EXPECT_EQ(t.camera->lastTapped(), nullptr);
}

TEST(UiHitTest, SwitchedOffOrGoneCollidersAreSkipped) {
    enum class Off {
        ColliderDisabled,
        ObjectInactive,
        ParentInactive,
        ObjectDestroyed,
        ColliderDestroyed
    };
    for (Off off : {Off::ColliderDisabled, Off::ObjectInactive, Off::ParentInactive,
                    Off::ObjectDestroyed, Off::ColliderDestroyed}) {
        // Each way of switching off gets a new world, since several of them cannot be undone.
        UiWorld t;
        t.button("below", 1);
        SceneObject* holder = t.w.createObject("holder", t.root);
        // At depth 500 this button would win over the one below in every case, so a click on
        // "below" proves it was skipped. The holder is there for the inactive parent case.
        SceneObject* top = t.button("top", 500, {}, {100, 100, 0}, holder);
        switch (off) {
            case Off::ColliderDisabled:
                top->getComponent<BoxCollider>()->setEnabled(false);
                break;
            case Off::ObjectInactive:
                top->setActive(false);
                break;
            case Off::ParentInactive:
                holder->setActive(false);
                break;
            case Off::ObjectDestroyed:
                t.w.destroy(top);
                break;
            case Off::ColliderDestroyed:
                t.w.destroy(top->getComponent<BoxCollider>());
                break;
        }
        t.tapCanvas({0, 0});
        EXPECT_EQ(t.take(), Journal{"below:click"}) << static_cast<int>(off);
    }
}

TEST(UiHitTest, AClickReachesEveryComponentOfTheHitObjectOnly) {
    UiWorld t;
    t.button("under", 1);
    SceneObject* button = t.button("button", 10);
    t.record(button, "second");
    uitest::Recorder* off = t.record(button, "disabled");
    off->setEnabled(false);  // a switched-off component still hears it, as with messages by name
    t.tapCanvas({0, 0});
    // The order is that in which the components were added. "under" gets nothing, so a click does
    // not pass through to lower objects.
    EXPECT_EQ(t.take(), (Journal{"button:click", "second:click", "disabled:click"}));
}

TEST(UiHitTest, AClickThatDestroysTheObjectStopsAtTheDestroyedComponents) {
    struct Closer : Component {
        void onClick() override { world().destroy(&gameObject()); }
    };
    UiWorld t;
    SceneObject* popup = t.w.createObject("popup", t.root);
    popup->addComponent<Sprite>()->setDepth(5);
    popup->addComponent<BoxCollider>();
    popup->addComponent<Closer>();
    // Added after the Closer, so the click gets to it once the object is already marked for
    // destruction. An empty journal shows that delivery stopped there.
    t.record(popup, "after");
    t.tapCanvas({0, 0});
    EXPECT_TRUE(t.take().empty());
    EXPECT_EQ(t.w.find("UI Root/popup"), nullptr);
    // Runs one more frame so that freeing the destroyed object is covered too.
    t.run.frame();  // freed without trouble
}

TEST(UiHitTest, CollidersFollowTheirObjectsPlaceScaleAndTurn) {
    UiWorld t;
    SceneObject* panel = t.w.createObject("panel", t.root);
    panel->setLocalPosition({100, 50, 0});
    panel->setLocalScale({2, 2, 1});
    panel->setLocalRotation({0, 0, 90});
    // 40 wide, 10 high, 10 to the right of its object: after the turn it stands upright above.
    SceneObject* bar = t.button("bar", 5, {}, {40, 10, 0}, panel);
    bar->getComponent<BoxCollider>()->setCenter({10, 0, 0});

    struct Case {
        Vec3 canvas;
        bool hit;
    };
    const Case cases[] = {
        {{100, 70, 0}, true},    // the centre: (10, 0) scaled by 2, turned a quarter
        {{100, 105, 0}, true},   // near the top end: 20 + 40 * 0.5 * 2 = 60 above the panel
        {{100, 115, 0}, false},  // past it
        {{109, 70, 0}, true},    // 10 high scaled by 2 is 20 wide after the turn: edges at 90, 110
        {{111, 70, 0}, false},  {{91, 70, 0}, true},
        {{120, 50, 0}, false},  // where the bar would be without the turn
    };
    for (const Case& c : cases) {
        // Compares with the bar itself, so a miss counts whether the result is null or another
        // object.
        EXPECT_EQ(t.camera->hitTest(t.camera->canvasToScreen(c.canvas)) == bar, c.hit)
            << c.canvas.x << "," << c.canvas.y;
    }
    EXPECT_TRUE(
        nearlyEqual(t.camera->worldToCanvas(bar->getComponent<BoxCollider>()->worldCenter()),
                    {100, 70, 0}, 1e-3f));

    // A zero x scale flattens the bar's length to nothing. The point is its former centre, which
    // was a hit before.
    panel->setLocalScale({0, 2, 1});
    EXPECT_EQ(t.camera->hitTest(t.camera->canvasToScreen({100, 70, 0})), nullptr)
        << "no area, no hit";
}
