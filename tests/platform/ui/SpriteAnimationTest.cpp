/*
 * Steps a SpriteAnimation through the headless runner and reads the sprite name it has set on the
 * Sprite beside it. Covers the timing against the 0.1 s step, looping, stopping, pausing, the two
 * sources of frame names, and rates that are zero or far too high.
 */
#include <gtest/gtest.h>

#include "platform/ui/SpriteAnimation.h"
#include "tests/platform/ui/UiFixture.h"

using namespace platform;
using uitest::UiWorld;

namespace {

struct EyeWorld : UiWorld {
    Sprite* sprite = nullptr;
    SpriteAnimation* anim = nullptr;
    EyeWorld() {
        SceneObject* eye = w.createObject("NicsEye", root);
        sprite = eye->addComponent<Sprite>();
        anim = eye->addComponent<SpriteAnimation>();
        anim->setNamePrefix("eye", 3);
        anim->setFramesPerSecond(10);  // one frame per 0.1 s step
    }
    // Steps before it reads, so the list starts with the name after the one now shown.
    std::vector<std::string> names(int frames) {
        std::vector<std::string> out;
        for (int i = 0; i < frames; ++i) {
            run.frame();
            out.push_back(sprite->spriteName());
        }
        return out;
    }
};

using Names = std::vector<std::string>;

}  // namespace

TEST(SpriteAnimation, LoopsThroughPrefixedFramesAtItsRate) {
    EyeWorld t;
    t.anim->rewind();
    EXPECT_EQ(t.sprite->spriteName(), "eye1");
    EXPECT_EQ(t.names(5), (Names{"eye2", "eye3", "eye1", "eye2", "eye3"}));
    // A frame now lasts 0.2 s: eye3 stays for one more step, then eye1 shows for two.
    t.anim->setFramesPerSecond(5);
    EXPECT_EQ(t.names(4), (Names{"eye3", "eye1", "eye1", "eye2"})) << "two steps a frame now";
}

TEST(SpriteAnimation, OneThatDoesNotLoopStopsOnItsLastFrameAndPlayStartsItOver) {
    EyeWorld t;
    t.anim->setLoop(false);
    t.anim->rewind();
    EXPECT_EQ(t.names(4), (Names{"eye2", "eye3", "eye3", "eye3"}));
    EXPECT_FALSE(t.anim->isPlaying());
    t.anim->play();
    EXPECT_EQ(t.sprite->spriteName(), "eye1");
    EXPECT_TRUE(t.anim->isPlaying());
    EXPECT_EQ(t.names(2), (Names{"eye2", "eye3"}));
    EXPECT_TRUE(t.anim->isPlaying()) << "the last frame still has its time";
    // eye3 was reached at 0.2 s and owns the time up to 0.3 s, which this step uses up.
    t.run.frame();
    EXPECT_FALSE(t.anim->isPlaying());
}

TEST(SpriteAnimation, DisablingPausesItAndEnablingGoesOn) {
    EyeWorld t;
    t.anim->rewind();
    t.run.frame();
    // eye2 is held for three steps, and the next one after enabling gives eye3, so the time spent
    // disabled is not made up.
    t.anim->setEnabled(false);
    EXPECT_EQ(t.names(3), (Names{"eye2", "eye2", "eye2"}));
    EXPECT_FALSE(t.anim->isPlaying());
    t.anim->setEnabled(true);
    EXPECT_EQ(t.names(2), (Names{"eye3", "eye1"}));
}

TEST(SpriteAnimation, AFrameListWinsOverThePrefix) {
    EyeWorld t;
    t.anim->setFrames({"open", "half", "shut"});
    EXPECT_EQ(t.anim->frameCount(), 3);
    t.anim->rewind();
    EXPECT_EQ(t.names(3), (Names{"half", "shut", "open"}));
    EXPECT_EQ(t.anim->frameName(3), "") << "out of range";
}

TEST(SpriteAnimation, BadRatesHoldTheFrameAndHugeOnesDoNotSpin) {
    UiWorld t;
    SceneObject* eye = t.w.createObject("eye", t.root);
    auto* sprite = eye->addComponent<Sprite>();
    sprite->setSpriteName("eye0");
    eye->setActive(false);
    auto* anim = eye->addComponent<SpriteAnimation>();
    // Set while the object is inactive, so the component first becomes active with the zero rate
    // already in place.
    anim->setNamePrefix("eye", 3);
    anim->setFramesPerSecond(0);
    eye->setActive(true);
    EXPECT_EQ(t.w.log().errorCount(), 1);
    t.run.frames(3);
    EXPECT_EQ(sprite->spriteName(), "eye1") << "shows its first frame, then holds it";

    // At this rate 0.1 s covers 100 million frames; the index must still land in 0 to 2 after a
    // single step.
    anim->setFramesPerSecond(1e9f);
    t.run.frame();
    EXPECT_GE(anim->frameIndex(), 0);
    EXPECT_LT(anim->frameIndex(), 3);
}
