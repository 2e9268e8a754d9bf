#include <gtest/gtest.h>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/core/World.h"
#include "services/lib/EyeBlink.h"

using namespace platform;
using MyLib::EyeBlink;

namespace {

// An eye whose blink is three frames at 10 frames a second, and the times each blink began.
struct BlinkWorld {
    World w;
    headless::HeadlessRunner run{w, 0.1f};
    SceneObject* eye = nullptr;
    SpriteAnimation* anim = nullptr;
    EyeBlink* blink = nullptr;
    std::vector<double> starts;
    int lastIndex = -1;

    explicit BlinkWorld(uint64_t seed = 1) : w(WorldConfig{"assets", seed}) {
        eye = w.createObject("Eye");
        eye->addComponent<Sprite>();
        anim = eye->addComponent<SpriteAnimation>();
        anim->setNamePrefix("eye", 3);
        anim->setFramesPerSecond(10);
        anim->setLoop(false);
        anim->setEnabled(false);
        blink = eye->addComponent<EyeBlink>();
    }
    void watch(double seconds) {
        const double end = w.time() + seconds;
        while (w.time() < end - 1e-9) {
            run.frame();
            // A blink begins where the animation is back on its first frame and playing.
            const int index = anim->frameIndex();
            if (anim->isPlaying() && index == 0 && lastIndex != 0) starts.push_back(w.time());
            lastIndex = anim->isPlaying() ? index : -1;
        }
    }
};

}  // namespace

TEST(EyeBlink, BlinksOnItsFirstFrameAndThenEveryOneToFiveSeconds) {
    BlinkWorld t;
    EXPECT_EQ(t.blink->uisaObj.get(), t.anim);
    t.watch(60);
    ASSERT_FALSE(t.starts.empty());
    EXPECT_NEAR(t.starts.front(), 0.1, 1e-6) << "the first frame";
    EXPECT_GE(t.starts.size(), 13u);
    for (size_t i = 1; i < t.starts.size(); ++i) {
        const double gap = t.starts[i] - t.starts[i - 1];
        EXPECT_GE(gap, EyeBlink::kMinDelay - 1e-6) << i;
        EXPECT_LE(gap, EyeBlink::kMaxDelay + 0.1 + 1e-6) << i;  // plus the frame that takes it up
    }
}

TEST(EyeBlink, ABlinkSentByNameKeepsOneChainOfBlinks) {
    BlinkWorld t;
    t.watch(2.05);
    t.eye->sendMessage("blinkEye");
    EXPECT_EQ(t.anim->frameIndex(), 0);
    EXPECT_TRUE(t.anim->isPlaying());
    const size_t manual = t.starts.size();
    t.watch(40);
    ASSERT_GT(t.starts.size(), manual + 2);
    for (size_t i = manual + 1; i < t.starts.size(); ++i)
        EXPECT_GE(t.starts[i] - t.starts[i - 1], EyeBlink::kMinDelay - 1e-6) << i;
}

// Blinks are looks: they must not move the stream seeded routes, the monkey tester and the
// trial's gauge draw from, and one seed blinks alike everywhere.
TEST(EyeBlink, BlinkingEyesLeaveTheGameStreamAloneAndOneSeedBlinksAlike) {
    constexpr uint64_t kSeed = 11;
    World plain(WorldConfig{"assets", kSeed});
    headless::HeadlessRunner plainRun{plain, 0.1f};
    BlinkWorld a(kSeed), b(kSeed), other(kSeed + 1);
    std::vector<int> plainDraws, blinkingDraws;
    for (int i = 0; i < 300; ++i) {
        plainRun.frame();
        for (BlinkWorld* t : {&a, &b, &other}) t->watch(0.1);
        // Game logic draws each frame; the blinking world must hand out what the plain one does.
        plainDraws.push_back(plain.random().range(0, 1000000));
        blinkingDraws.push_back(a.w.random().range(0, 1000000));
    }
    EXPECT_EQ(blinkingDraws, plainDraws);
    ASSERT_GE(a.starts.size(), 6u);
    EXPECT_EQ(a.starts, b.starts) << "one seed, the same blinks, whatever the game draws";
    EXPECT_NE(a.starts, other.starts) << "the blinks follow the seed";
}

TEST(EyeBlink, WithoutAnAnimationItDoesNoHarm) {
    World w;
    headless::HeadlessRunner run{w, 0.1f};
    w.createObject("Eye")->addComponent<EyeBlink>();
    run.seconds(20);
    EXPECT_EQ(w.log().errorCount(), 0);
}
