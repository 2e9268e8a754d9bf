/*
 * Runs PositionShake in a headless world at 0.1 s a frame and compares the object's local position
 * with the place it rested at before the shake. The checks hold that offsets stay within the given
 * strength, that the end or an interruption puts the object back exactly, and that a repeated call
 * on one object returns the same component.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/PositionShake.h"
#include "tests/platform/ui/UiFixture.h"

using namespace platform;
using uitest::UiWorld;

TEST(PositionShake, ShakesAlongTheStrengthAxisWithinItsAmplitudeThenReturnsExactly) {
    // The game's quake: the camera along x by 0.02 world units for 0.5 s.
    UiWorld t;
    SceneObject* camera = t.w.createObject("Camera");
    const Vec3 rest{0.1f, -0.3f, -10};
    camera->setLocalPosition(rest);
    PositionShake* shake = PositionShake::shake(*camera, {0.02f, 0, 0}, 0.5f);
    ASSERT_NE(shake, nullptr);
    bool moved = false;
    for (int k = 1; k < 5; ++k) {
        t.run.frame();
        const Vec3 p = camera->localPosition();
        EXPECT_LE(std::fabs(p.x - rest.x), 0.02f + 1e-6f) << k;
        EXPECT_EQ(p.y, rest.y) << k;
        EXPECT_EQ(p.z, rest.z) << k;
        // The amplitude check alone would pass for an object that never moves.
        moved = moved || p.x != rest.x;
        EXPECT_TRUE(shake->isShaking()) << k;
    }
    EXPECT_TRUE(moved);
    t.run.frame();
    EXPECT_EQ(camera->localPosition(), rest) << "after 0.5 s, back exactly";
    EXPECT_FALSE(shake->isShaking());
    EXPECT_EQ(PositionShake::shake(*camera, {0.02f, 0, 0}, 0.5f), shake) << "one component, reused";
}

TEST(PositionShake, AShakeOnAShakeAndAShakeCutShortKeepTheRestingPlace) {
    enum class Cut { Restart, Deactivate, Disable, Destroy };
    for (Cut cut : {Cut::Restart, Cut::Deactivate, Cut::Disable, Cut::Destroy}) {
        UiWorld t;
        SceneObject* o = t.w.createObject("Camera");
        o->setLocalPosition({1, 2, 3});
        PositionShake* s = PositionShake::shake(*o, {0.5f, 0.5f, 0}, 1.0f);
        t.run.frames(2);
        switch (cut) {
            case Cut::Restart:
                // Called while the object may be off its resting place, so the new shake must not
                // take the current position as rest; three frames then use up its 0.3 s.
                PositionShake::shake(*o, {0.5f, 0.5f, 0}, 0.3f);
                t.run.frames(3);
                break;
            case Cut::Deactivate:
                o->setActive(false);
                break;
            case Cut::Disable:
                s->setEnabled(false);
                break;
            case Cut::Destroy:
                t.w.destroy(s);
                break;
        }
        // No frame runs after the last three cuts, so the position must be restored within the
        // call itself.
        EXPECT_EQ(o->localPosition(), Vec3(1, 2, 3)) << static_cast<int>(cut);
    }
}

TEST(PositionShake, ZeroDurationDoesNotDivideByZero) {
    UiWorld t;
    SceneObject* o = t.w.createObject("o");
    PositionShake::shake(*o, {1, 1, 1}, 0.0f);
    t.run.frame();
    EXPECT_EQ(o->localPosition(), Vec3(0, 0, 0));
}
