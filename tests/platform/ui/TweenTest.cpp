/*
 * Drives the alpha, position and scale tweens frame by frame and checks the values they give at
 * set times. A tween runs while enabled: time first passes through the delay, then moves a factor
 * from 0 to 1 that blends from and to, and at the end of a one-shot run the tween disables itself
 * and sends its named message, if it has a target. Alpha tweens scale the effective alpha of
 * widgets, while the other two write the local transform.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/ui/AlphaTween.h"
#include "platform/ui/PositionTween.h"
#include "platform/ui/ScaleTween.h"
#include "tests/platform/ui/UiFixture.h"

using namespace platform;
using uitest::UiWorld;

namespace {

// Answers the name a tween sends when it ends.
struct FinishReceiver : Component {
    int calls = 0;
    // Chains to the base component's table and adds the name the tests pass to setOnFinished. The
    // static local is built once, on first use.
    static const MessageTable& messages() {
        static const MessageTable t =
            MessageTable(&Component::messages()).method("resetAlpha", &FinishReceiver::resetAlpha);
        return t;
    }
    const MessageTable& messageTable() const override { return messages(); }
    void resetAlpha() { ++calls; }
};

// The tween sits on an active object and starts without being enabled by hand; the values set
// after it was added still apply to that first run.
struct FadeWorld : UiWorld {
    SceneObject* fade = nullptr;
    Sprite* sprite = nullptr;
    AlphaTween* tween = nullptr;
    explicit FadeWorld(float from = 0, float to = 1, float duration = 0.5f, float delay = 0) {
        fade = w.createObject("BlackFadeIn", root);
        sprite = fade->addComponent<Sprite>();
        tween = fade->addComponent<AlphaTween>();
        tween->setFrom(from);
        tween->setTo(to);
        tween->setDuration(duration);
        tween->setDelay(delay);
    }
};

}  // namespace

TEST(AlphaTween, RunsFrameByFrameOnTheGameClockAfterItsDelayThenStops) {
    // The run ends at 0.2 + 0.5 = 0.7 s, so frame 7 shows 1 and is the first not playing. Frame 3
    // is 0.1 s past the delay: 0.1 / 0.5 = 0.2.
    FadeWorld t(0, 1, 0.5f, 0.2f);
    // Frame k is the alpha after k frames of 0.1 s; the delay holds the start for two frames.
    const float expect[] = {0, 0, 0, 0.2f, 0.4f, 0.6f, 0.8f, 1, 1, 1};
    for (int k = 0; k < 10; ++k) {
        // Frame 0 is read before any step: the start value shows at once, even during the delay.
        if (k > 0) t.run.frame();
        EXPECT_NEAR(t.sprite->effectiveAlpha(), expect[k], 1e-4) << "frame " << k;
        EXPECT_EQ(t.tween->isPlaying(), k < 7) << "frame " << k;
    }
    EXPECT_TRUE(t.tween->isFinished());
    EXPECT_FALSE(t.tween->enabled()) << "a finished tween switches itself off";
    EXPECT_EQ(t.sprite->alpha(), 1.0f) << "the colour itself is left alone";
}

TEST(AlphaTween, RewindReturnsToTheStartAndEnablingPlaysFromThere) {
    FadeWorld t(1, 0, 0.4f);  // a fade from black
    t.run.frames(2);
    EXPECT_NEAR(t.sprite->effectiveAlpha(), 0.5f, 1e-4);

    t.tween->rewind();  // while playing: back to the start and on from there
    EXPECT_NEAR(t.sprite->effectiveAlpha(), 1.0f, 1e-4);
    t.run.frames(3);
    EXPECT_NEAR(t.sprite->effectiveAlpha(), 0.25f, 1e-4) << "the full 0.4 s again";
    t.run.frames(1);
    EXPECT_FALSE(t.tween->enabled());

    t.tween->rewind();  // stopped: sits at the start and stays there
    t.run.frames(3);
    EXPECT_NEAR(t.sprite->effectiveAlpha(), 1.0f, 1e-4);
    EXPECT_FALSE(t.tween->isPlaying());

    t.tween->setDuration(1.0f);  // a fade's duration is set just before it is started
    t.tween->setEnabled(true);
    t.run.frames(5);
    EXPECT_NEAR(t.sprite->effectiveAlpha(), 0.5f, 1e-4);

    t.tween->playForward();  // from the start, even while it plays
    EXPECT_NEAR(t.sprite->effectiveAlpha(), 1.0f, 1e-4);
    t.run.frames(10);
    EXPECT_NEAR(t.sprite->effectiveAlpha(), 0.0f, 1e-4);
}

TEST(AlphaTween, ActivatingItsObjectAgainReplaysIt) {
    FadeWorld t(0, 1, 0.2f);
    t.run.frames(5);
    EXPECT_NEAR(t.sprite->effectiveAlpha(), 1.0f, 1e-4);
    t.fade->setActive(false);
    t.fade->setActive(true);  // the tween had switched itself off: it stays at its end
    EXPECT_NEAR(t.sprite->effectiveAlpha(), 1.0f, 1e-4);
    // Enabling a finished tween begins a new run, and the start value shows without waiting for a
    // frame.
    t.tween->setEnabled(true);
    EXPECT_NEAR(t.sprite->effectiveAlpha(), 0.0f, 1e-4);
    t.fade->setActive(false);
    t.fade->setActive(true);  // enabled and playing: starts over
    t.run.frame();
    EXPECT_NEAR(t.sprite->effectiveAlpha(), 0.5f, 1e-4);
}

TEST(AlphaTween, StartedDuringAFrameItsTimeBeginsWithTheNextFrame) {
    // Starts the tween from inside its own update, once for each time go is set.
    struct Starter : Component {
        Ref<AlphaTween> tween;
        bool go = false;
        void update(float) override {
            if (go && tween) tween->playForward();
            go = false;
        }
    };
    UiWorld t;
    SceneObject* starterObject = t.w.createObject("starter");  // updates before the tween
    auto* starter = starterObject->addComponent<Starter>();
    SceneObject* fade = t.w.createObject("fade", t.root);
    auto* sprite = fade->addComponent<Sprite>();
    auto* tween = fade->addComponent<AlphaTween>();
    tween->setDuration(0.5f);
    starter->tween = tween;
    t.run.frame();
    tween->setEnabled(false);  // started once, so it updates in the very frame it is enabled

    // The starter updates first, so the tween's own update comes later in the same frame with a
    // 0.1 s step that must not count. Alpha therefore stays 0 here, four more frames reach 0.4 s,
    // and the fifth ends the run.
    starter->go = true;
    t.run.frame();
    EXPECT_NEAR(sprite->effectiveAlpha(), 0.0f, 1e-4)
        << "the frame it was started in does not count";
    t.run.frames(4);
    EXPECT_TRUE(tween->isPlaying());
    t.run.frame();
    EXPECT_FALSE(tween->isPlaying()) << "0.5 s after the start frame, as a routine's wait";
}

TEST(AlphaTween, SendsItsOnFinishedNameOnceToItsTarget) {
    FadeWorld t(0, 1, 0.3f);
    SceneObject* manager = t.w.createObject("SceneManager");
    auto* receiver = manager->addComponent<FinishReceiver>();
    t.tween->setOnFinished(manager, "resetAlpha");
    // Two frames reach 0.2 s of 0.3 s; the third ends the run and sends the message.
    t.run.frames(2);
    EXPECT_EQ(receiver->calls, 0);
    t.run.frame();
    EXPECT_EQ(receiver->calls, 1);
    t.run.frames(5);
    EXPECT_EQ(receiver->calls, 1) << "once per run";
    t.tween->playForward();
    t.run.frames(3);
    EXPECT_EQ(receiver->calls, 2);

    // A target that died meanwhile, or none at all, gets nothing and nothing is logged.
    t.w.destroy(manager);
    t.tween->playForward();
    t.run.frames(3);
    t.tween->setOnFinished({}, "resetAlpha");
    t.tween->playForward();
    t.run.frames(3);
    EXPECT_EQ(t.w.log().errorCount(), 0);
}

TEST(AlphaTween, MultipliesTheAlphaOfEveryWidgetBelowIt) {
    UiWorld t;
    SceneObject* panel = t.w.createObject("AdPanel", t.root);
    auto* tween = panel->addComponent<AlphaTween>();
    // Equal ends make this tween a constant multiplier of 0.5. Alpha 51 is 51 / 255 = 0.2, halved
    // to 0.1 by the panel and to 0.05 by the button's own tween.
    tween->setFrom(0.5f);
    tween->setTo(0.5f);
    SceneObject* button = t.w.createObject("btn", panel);
    auto* sprite = button->addComponent<Sprite>();
    sprite->setColor({255, 255, 255, 51});  // 0.2
    EXPECT_NEAR(sprite->effectiveAlpha(), 0.1f, 1e-3);
    auto* own = button->addComponent<AlphaTween>();
    own->setFrom(0.5f);
    EXPECT_NEAR(sprite->effectiveAlpha(), 0.05f, 1e-3);
    // No frame runs between these changes and the checks, so the effective alpha must follow a
    // destroyed tween or a new parent at once.
    t.w.destroy(own);
    EXPECT_NEAR(sprite->effectiveAlpha(), 0.1f, 1e-3) << "a destroyed tween no longer fades";
    button->setParent(nullptr);
    EXPECT_NEAR(sprite->effectiveAlpha(), 0.2f, 1e-3);
}

TEST(PositionAndScaleTweens, DriveTheLocalTransformAndLeaveItAloneWhileStopped) {
    UiWorld t;
    SceneObject* icon = t.w.createObject("Item3icon(Clone)", t.root);
    auto* move = icon->addComponent<PositionTween>();
    move->setEnabled(false);  // as the icon templates store it
    icon->setLocalPosition({5, 5, 0});
    move->setFrom({-133, -219 - 57.37f, 2});
    move->setTo({-133, -219, 2});
    move->setDuration(0.5f);
    t.run.frames(3);
    EXPECT_EQ(icon->localPosition(), Vec3(5, 5, 0)) << "a stopped tween does not move its object";

    // Enabling writes the start position immediately, replacing {5, 5, 0}.
    move->setEnabled(true);
    EXPECT_TRUE(nearlyEqual(icon->localPosition(), {-133, -276.37f, 2}));
    move->setFrom({-26, -219 - 57.37f, 0});  // changed after enabling: shown at once
    move->setTo({-26, -219, 0});
    EXPECT_TRUE(nearlyEqual(icon->localPosition(), {-26, -276.37f, 0}));
    // Two of five frames give a factor of 0.4, leaving 0.6 of the 57.37 offset: y is about
    // -253.42.
    t.run.frames(2);
    EXPECT_TRUE(nearlyEqual(icon->localPosition(), {-26, -219 - 57.37f * 0.6f, 0}, 1e-3f));
    t.run.frames(3);
    EXPECT_TRUE(nearlyEqual(icon->localPosition(), {-26, -219, 0}));

    auto* grow = icon->addComponent<ScaleTween>();
    grow->setFrom({1, 1, 1});
    grow->setTo({1.5f, 0.5f, 1});
    grow->setDuration(0.2f);
    t.run.frame();
    EXPECT_TRUE(nearlyEqual(icon->localScale(), {1.25f, 0.75f, 1}));
    t.run.frame();
    EXPECT_TRUE(nearlyEqual(icon->localScale(), {1.5f, 0.5f, 1}));
    EXPECT_FALSE(grow->isPlaying());
}

TEST(Tweens, LoopAndPingPongNeverFinish) {
    struct Case {
        TweenStyle style;
        float expect[6];  // factor after 1..6 frames of 0.1 s over 0.4 s
    };
    // Loop wraps at 0.4 s, so frame 4 reads 0 and 1 is not seen; PingPong reaches 1 there and
    // comes back, giving 0.75 at frame 5.
    const Case cases[] = {
        {TweenStyle::Loop, {0.25f, 0.5f, 0.75f, 0.0f, 0.25f, 0.5f}},
        {TweenStyle::PingPong, {0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f}},
    };
    for (const Case& c : cases) {
        FadeWorld t(0, 1, 0.4f);
        t.tween->setStyle(c.style);
        for (int k = 0; k < 6; ++k) {
            t.run.frame();
            EXPECT_NEAR(t.tween->factor(), c.expect[k], 1e-3)
                << static_cast<int>(c.style) << " frame " << k + 1;
        }
        t.run.frames(40);
        EXPECT_TRUE(t.tween->isPlaying());
    }
}

TEST(Tweens, ZeroOrBadDurationsEndAtOnceWithoutNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float duration, delay;
        int errors;
    };
    // The errors field counts what one tween reports, and each case sets up two tweens, hence the
    // doubling below. Zero is a valid duration and logs nothing, while a negative or NaN value
    // counts once per field.
    const Case cases[] = {{0, 0, 0}, {-1, 0, 1}, {nan, 0, 1}, {0.2f, -3, 1}, {nan, nan, 2}};
    for (const Case& c : cases) {
        UiWorld t;
        SceneObject* o = t.w.createObject("o", t.root);
        auto* sprite = o->addComponent<Sprite>();
        o->setActive(false);  // values land before awake, as scene data's do
        auto* tween = o->addComponent<AlphaTween>();
        tween->setDuration(c.duration);
        tween->setDelay(c.delay);
        auto* move = o->addComponent<PositionTween>();
        move->setDuration(c.duration);
        move->setDelay(c.delay);
        move->setTo({10, 20, 0});
        o->setActive(true);
        EXPECT_EQ(t.w.log().errorCount(), 2 * c.errors) << c.duration;
        // These 0.3 s outlast the one usable duration, 0.2 s, so every case must have finished.
        t.run.frames(3);
        EXPECT_EQ(sprite->effectiveAlpha(), 1.0f) << c.duration;
        EXPECT_FALSE(std::isnan(o->localPosition().x)) << c.duration;
        EXPECT_TRUE(tween->isFinished()) << c.duration;
    }
}
