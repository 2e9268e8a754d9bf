/*
 * Steps a button frame by frame in a headless world and reads its scale and sprite depth after
 * hover changes. Hovering takes width and height from 1 to 1.5 and leaving takes them back, each
 * over the component's Duration. Most tests call onHover directly and then run frames, since the
 * scale follows only as frames pass; the last one moves a camera's pointer so that the hover
 * arrives through the UI.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/core/World.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiCamera.h"
#include "services/lib/ButtonMotion.h"

using namespace platform;
using MyLib::ButtonMotion;

namespace {

// A button on a fine clock: 10 ms a frame, so the 0.2 s pop takes 20 frames.
struct MotionWorld {
    World w;
    // Holds on to w, so w has to stay declared above it: members are built in declaration order.
    headless::HeadlessRunner run{w, 0.01f};
    SceneObject* button = nullptr;
    Sprite* sprite = nullptr;
    ButtonMotion* motion = nullptr;
    explicit MotionWorld(float duration = ButtonMotion::kDefaultDuration,
                         float elastic = ButtonMotion::kDefaultElastic) {
        button = w.createObject("Start");
        // The odd z of 7 makes a write to z show up, which a z of 1 might hide.
        button->setLocalScale({1, 1, 7});
        sprite = button->addComponent<Sprite>();
        button->setActive(false);  // fields land before creation, as scene data's do
        motion = button->addComponent<ButtonMotion>();
        motion->Duration = duration;
        motion->Elastic = elastic;
        button->setActive(true);
    }
    Vec3 scale() const { return button->localScale(); }
};

// Allows 1e-5 for float rounding and ignores z. A NaN scale fails, because comparisons with NaN
// are false.
bool within(Vec3 s, float lo, float hi) {
    return s.x >= lo - 1e-5f && s.x <= hi + 1e-5f && s.y >= lo - 1e-5f && s.y <= hi + 1e-5f;
}

}  // namespace

TEST(ButtonMotion, ANeverHoveredButtonStaysAtRest) {
    MotionWorld t;
    EXPECT_FLOAT_EQ(t.motion->mTime, 0.2f) << "starts at rest";
    // Nothing here assigns uisButton; the component has to find the Sprite on its own object.
    EXPECT_EQ(t.motion->uisButton.get(), t.sprite);
    t.run.frames(50);
    EXPECT_NEAR(t.scale().x, 1.0f, 1e-5);
    EXPECT_NEAR(t.scale().y, 1.0f, 1e-5);
    EXPECT_EQ(t.scale().z, 7.0f) << "z is left as it was";
    EXPECT_EQ(t.sprite->depth(), ButtonMotion::kRestDepth);
}

TEST(ButtonMotion, PopsToFullSizeWithWidthAndHeightWobblingApartThenShrinksBack) {
    MotionWorld t;
    t.motion->onHover(true);
    // The depth switches inside onHover, before a frame has run.
    EXPECT_EQ(t.sprite->depth(), ButtonMotion::kHoverDepth);
    bool apart = false;
    // Stops one frame short of the 20 that the pop takes, so the frame after the loop must land on
    // 1.5.
    for (int k = 0; k < 19; ++k) {
        t.run.frame();
        const Vec3 s = t.scale();
        // Width and height move by the same amount from their common course, in opposite ways.
        apart = apart || std::fabs(s.x - s.y) > 0.1f;
        EXPECT_EQ(t.sprite->depth(), ButtonMotion::kHoverDepth) << k;
    }
    EXPECT_TRUE(apart);
    t.run.frame();
    EXPECT_NEAR(t.scale().x, 1.5f, 1e-5);
    EXPECT_NEAR(t.scale().y, 1.5f, 1e-5);
    t.run.frames(30);
    EXPECT_NEAR(t.scale().x, 1.5f, 1e-5) << "stays popped while hovered";

    t.motion->onHover(false);
    t.run.frames(20);
    EXPECT_NEAR(t.scale().x, 1.0f, 1e-5);
    EXPECT_NEAR(t.scale().y, 1.0f, 1e-5);
    EXPECT_EQ(t.sprite->depth(), ButtonMotion::kRestDepth);
}

TEST(ButtonMotion, LeavingMidPopJumpsTowardsFullSizeAndShrinksFromThere) {
    MotionWorld t;
    t.motion->onHover(true);
    t.run.frames(5);  // a quarter of the pop
    const Vec3 before = t.scale();
    t.motion->onHover(false);
    // Leaving restarts the clock at 0 rather than running the unfinished pop backwards.
    EXPECT_EQ(t.motion->mTime, 0.0f);
    t.run.frame();
    EXPECT_GT(t.scale().y, before.y);
    EXPECT_NEAR(t.scale().y, 1.5f, 1e-5) << "the shrink starts from the full size";
    // With the frame above this makes 20, a whole shrink, although only a quarter of the pop had
    // run.
    t.run.frames(19);
    EXPECT_NEAR(t.scale().x, 1.0f, 1e-5);
    EXPECT_NEAR(t.scale().y, 1.0f, 1e-5);
}

TEST(ButtonMotion, TheScaleNeverLeavesItsBounds) {
    // Hover changes at awkward moments, with the default wobble and a wild one.
    const int toggles[] = {0, 3, 4, 11, 30, 31, 32, 40, 47, 70};
    for (float elastic : {ButtonMotion::kDefaultElastic, 3.0f}) {
        MotionWorld t(ButtonMotion::kDefaultDuration, elastic);
        bool over = false;
        size_t next = 0;
        for (int frame = 0; frame < 100; ++frame) {
            // Entries alternate between on and off, starting with on at frame 0, and must stay in
            // ascending order because next only moves forward. Of the hovers, only the one from 47
            // to 70 lasts the 20 frames of a full pop; the one at 30 lasts a single frame.
            if (next < std::size(toggles) && toggles[next] == frame) {
                over = !over;
                t.motion->onHover(over);
                ++next;
            }
            t.run.frame();
            EXPECT_TRUE(within(t.scale(), 1.0f, 1.5f))
                << "elastic " << elastic << " frame " << frame << ": " << t.scale().x << " x "
                << t.scale().y;
        }
    }
}

TEST(ButtonMotion, AZeroOrBrokenDurationPopsAtOnceInsteadOfDividingByZero) {
    // With a zero step, 0 / 0 would give a NaN scale, which within rejects. NaN is in the list
    // because a plain test for duration <= 0 lets it through.
    for (float duration : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        World w;
        headless::HeadlessRunner run{w, 0.0f};  // even a frame that takes no time
        // This button has no Sprite, so hovering also has to work without one to set a depth on.
        SceneObject* b = w.createObject("b");
        b->setActive(false);
        auto* m = b->addComponent<ButtonMotion>();
        m->Duration = duration;
        b->setActive(true);
        run.frame();
        EXPECT_TRUE(within(b->localScale(), 1.0f, 1.0f)) << duration;
        m->onHover(true);
        run.frame();
        EXPECT_TRUE(within(b->localScale(), 1.5f, 1.5f)) << duration;
        m->onHover(false);
        run.frame();
        EXPECT_TRUE(within(b->localScale(), 1.0f, 1.0f)) << duration;
    }
}

TEST(ButtonMotion, TheUiCamerasHoverDrivesIt) {
    World w;
    headless::HeadlessRunner run{w, 0.01f};
    SceneObject* root = w.createObject("UI Root");
    auto* camera = root->addComponent<UiCamera>();
    SceneObject* b = w.createObject("Start", root);
    b->addComponent<Sprite>()->setDepth(10);
    // Half the height is 40, so the pointer at the canvas centre hits the button and the later one
    // at y = 300 misses it.
    b->addComponent<BoxCollider>()->setSize({200, 80, 0});
    b->addComponent<ButtonMotion>();
    camera->pointerMove(camera->canvasToScreen({0, 0, 0}));
    // One frame more than the pop's 20 leaves room for the hover to reach the button a frame late.
    run.frames(21);
    EXPECT_TRUE(within(b->localScale(), 1.5f, 1.5f));
    EXPECT_EQ(b->getComponent<Sprite>()->depth(), ButtonMotion::kHoverDepth);
    camera->pointerMove(camera->canvasToScreen({0, 300, 0}));
    run.frames(21);
    EXPECT_TRUE(within(b->localScale(), 1.0f, 1.0f));
}
