/*
 * Runs a face with a blinking eye at ten frames a second and follows the component through its
 * log: "rundum1:" marks the start of a pause and "rundum2:" its end. The watch helper turns those
 * lines into times, which the tests compare with the blink threshold and the pause range. Other
 * tests leave out or destroy what the component works on and expect it to stay quiet.
 */
#include <gtest/gtest.h>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/core/World.h"
#include "services/lib/Mabataki.h"

using namespace platform;
using MyLib::Mabataki;

namespace {

struct FaceWorld {
    World w;
    headless::HeadlessRunner run{w, 0.1f};
    SceneObject* face = nullptr;
    SceneObject* eye = nullptr;
    SpriteAnimation* anim = nullptr;
    Mabataki* mabataki = nullptr;

    // The eye and its animation are built in every case; the flags only decide whether the
    // component is told of them, so a test can still check that the animation was left alone.
    explicit FaceWorld(const std::string& faceSprite, bool withEye = true,
                       bool withAnimation = true) {
        face = w.createObject("Chara4");
        face->addComponent<Sprite>()->setSpriteName(faceSprite);
        eye = w.createObject("NicsEye", face);
        eye->addComponent<Sprite>();
        anim = eye->addComponent<SpriteAnimation>();
        anim->setNamePrefix("eye", 3);
        // Keeps the component from starting until its fields are set.
        face->setActive(false);
        mabataki = face->addComponent<Mabataki>();
        if (withEye) mabataki->goNicsEye = eye;
        if (withAnimation) mabataki->uisaNicsEye = anim;
        face->setActive(true);
    }
    // The debug lines in order.
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        for (const LogLine& l : w.log().lines()) out.push_back(l.text);
        return out;
    }
};

// Entries with the same index belong to one pause; a run that stops during a pause has one start
// more than ends.
struct Timeline {
    std::vector<double> pauseStarts, pauseEnds;
};

// Times are exact to one frame of 0.1 s. Call it once per world: seen starts at 0, so a second
// call would stamp old lines with new times.
Timeline watch(FaceWorld& t, double seconds) {
    Timeline tl;
    size_t seen = 0;
    const double end = t.w.time() + seconds;
    while (t.w.time() < end - 1e-9) {
        t.run.frame();
        const auto& lines = t.w.log().lines();
        for (; seen < lines.size(); ++seen) {
            if (lines[seen].text == "rundum1:") {
                tl.pauseStarts.push_back(t.w.time());
                EXPECT_FALSE(t.anim->enabled()) << "the eye rests during a pause";
            }
            if (lines[seen].text == "rundum2:") tl.pauseEnds.push_back(t.w.time());
        }
    }
    return tl;
}

}  // namespace

TEST(Mabataki, BlinksForItsThresholdThenPausesFourteenToFifteenSecondsOneAtATime) {
    FaceWorld t("chara4_1");
    // A cycle takes at most about 1 + 15.1 s, so the fifth pause starts by 65.4 s and 80 s is
    // enough for the five required below.
    const Timeline tl = watch(t, 80);
    EXPECT_EQ(t.mabataki->uisMe2.get(), t.face->getComponent<Sprite>());
    EXPECT_FLOAT_EQ(t.mabataki->fClearBlinkTime, Mabataki::kBlinkThreshold);
    ASSERT_GE(tl.pauseStarts.size(), 5u);
    // The first pause starts once more than 0.9 s have been counted (float sums: the 9th or 10th
    // frame).
    EXPECT_NEAR(tl.pauseStarts[0], 0.95, 0.05 + 1e-6);
    // Pauses never overlap: each ends before the next begins, 14 to 15 s after its start, and
    // the eye then blinks for the threshold again.
    for (size_t i = 0; i < tl.pauseEnds.size(); ++i) {
        const double pause = tl.pauseEnds[i] - tl.pauseStarts[i];
        EXPECT_GE(pause, Mabataki::kMinPause - 1e-6) << i;
        // The extra 0.1 is the frame in which an expired pause is noticed.
        EXPECT_LE(pause, Mabataki::kMaxPause + 0.1 + 1e-6) << i;
        if (i + 1 < tl.pauseStarts.size()) {
            EXPECT_NEAR(tl.pauseStarts[i + 1] - tl.pauseEnds[i], 0.95, 0.05 + 1e-6) << i;
        }
    }
    // The sizes are unsigned, so more ends than starts would wrap to a huge number and fail as
    // well.
    EXPECT_LE(tl.pauseStarts.size() - tl.pauseEnds.size(), 1u);
    EXPECT_EQ(t.w.random().next(), Random(1).next())
        << "its pauses are drawn from the look stream: the game's stream is untouched";
}

TEST(Mabataki, AFaceSpriteNamedWithTwoOrThreeWaitsTwelveSeconds) {
    for (const char* name : {"chara4_2", "Chara3face"}) {
        FaceWorld t(name);
        // The pause that starts near 12 s lasts at least 14 s, so 20 s can hold just one start.
        const Timeline tl = watch(t, 20);
        EXPECT_FLOAT_EQ(t.mabataki->fClearBlinkTime, Mabataki::kSlowBlinkThreshold) << name;
        ASSERT_EQ(tl.pauseStarts.size(), 1u) << name;
        EXPECT_NEAR(tl.pauseStarts[0], 12.05, 0.05 + 1e-6) << name;
    }
}

TEST(Mabataki, WithoutItsEyeOrItsAnimationItDoesNothingAndLogsNothing) {
    for (bool withEye : {false, true}) {
        // Exactly one of the two references is missing in each pass.
        FaceWorld t("chara4_1", withEye, !withEye);
        t.run.seconds(40);
        EXPECT_TRUE(t.lines().empty()) << withEye;
        EXPECT_FALSE(t.mabataki->isRoutineRunning("WaitForIt"));
        EXPECT_TRUE(t.anim->enabled());
    }
}

TEST(Mabataki, AnEyeAnimationDestroyedDuringAPauseIsLeftAlone) {
    FaceWorld t("chara4_1");
    // By 2 s the first pause has begun, at 1 s at the latest, and is far from over.
    watch(t, 2);
    ASSERT_TRUE(t.mabataki->isRoutineRunning("WaitForIt"));
    t.w.destroy(t.anim);
    // Long enough for the pause to end, by about 16.1 s, and for another to start if the component
    // went on counting; the two lines expected below show that it doesn't.
    t.run.seconds(20);
    EXPECT_EQ(t.lines(), (std::vector<std::string>{"rundum1:", "rundum2:"}));
    EXPECT_EQ(t.w.log().errorCount(), 0);
}
