/*
 * Checks how StgBase puts pictures and overlays on the screen: stills, talk backgrounds, the words
 * that setEffect understands, and the fade, flash and gray screen helpers. EffectWorld enters a
 * stage and supplies two small pictures; a test then makes a call, steps time where needed, and
 * looks at the objects in the bottom and middle layers and at the references StgBase keeps to
 * them. The bottom layer may hold objects of the stage itself, so new ones are found by comparing
 * name lists taken before and after. Miss and Good also touch the power gauges, a visible one and
 * a hidden one, which the tests set beforehand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "PresentationTestWorld.h"
#include "platform/ui/AlphaTween.h"
#include "platform/ui/PositionShake.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiTestSupport.h"

using namespace platform;
using Strings = std::vector<std::string>;

namespace {

// Keeps an absent value apart from an empty string: the first becomes an empty Cell, the second a
// Cell holding "". The tests pass both, since both have to clear a picture.
StgBase::Cell cell(const std::optional<std::string>& s) {
    return s ? StgBase::Cell(*s) : std::nullopt;
}

Sprite* spriteOf(const ObjRef& o) {
    return o ? o->getComponent<Sprite>() : nullptr;
}
AlphaTween* tweenOf(const ObjRef& o) {
    return o ? o->getComponent<AlphaTween>() : nullptr;
}

// What `before` lacks of `after`, as names (objects placed in between).
Strings added(Strings before, const Strings& after) {
    // Each match uses up one entry of the by-value copy, so repeated names are counted: with X
    // before and X, X after, the result is one X. Objects that have gone are not reported.
    Strings out;
    for (const std::string& n : after) {
        auto it = std::find(before.begin(), before.end(), n);
        if (it != before.end())
            before.erase(it);
        else
            out.push_back(n);
    }
    return out;
}

struct EffectWorld : PresentationWorld {
    // Vibration is off unless a test asks for it, so the quake words leave the camera alone by
    // default.
    explicit EffectWorld(bool vibration = false) {
        enterWith(stageTable({}));
        app->bVibeStatus = vibration;
        // The pictures are stored under Bg_still/ but the tests name them without that prefix.
        // Their depth of 5 differs from the depth given to stills, which shows whether a caller
        // replaced it.
        for (const char* name : {"A", "B"})
            w.resources().addTemplate(
                std::string("Bg_still/Pic") + name,
                std::string(R"({"name": "Pic)") + name +
                    R"(", "components": [{"type": "Sprite", "spriteName": "pic", "depth": 5}]})");
    }
    StgBase& s() const { return *st(); }
    // A tap area that does not exist counts as hidden.
    bool tapShown() const { return tap() && tap()->activeSelf(); }
};

}  // namespace

TEST(Stills, ANameShowsItsPictureOverABlackCoverOnceAndAnotherNameReplacesBoth) {
    EffectWorld t;
    StgBase& s = t.s();
    s.setStill("PicA");
    ASSERT_EQ(t.middleObjects(), Strings{"PicA(Clone)"});
    SceneObject* still = s.goStill.get();
    SceneObject* cover = s.goBlackScreenStill.get();
    ASSERT_TRUE(still && cover);
    EXPECT_EQ(cover->name(), "BlackScreen(Clone)");
    EXPECT_EQ(cover->parent(), t.gm()->goBottomObj.get());
    // The still gets 71 instead of its template's 5, and the cover gets 68, so the black lies
    // behind the picture but in front of anything lower.
    EXPECT_EQ(spriteOf(s.goStill)->depth(), 71);
    EXPECT_EQ(spriteOf(s.goBlackScreenStill)->depth(), 68);

    // Comparing object addresses shows that nothing was rebuilt; a name check would also pass for
    // a fresh copy.
    s.setStill("PicA");
    EXPECT_EQ(s.goStill.get(), still) << "the same name leaves the still untouched";
    EXPECT_EQ(s.goBlackScreenStill.get(), cover);

    s.setStill("PicB");
    EXPECT_EQ(t.middleObjects(), Strings{"PicB(Clone)"});
    EXPECT_NE(s.goBlackScreenStill.get(), cover) << "a new black cover";
    // The new cover could have been added beside the old one, so the layer is counted as well.
    const Strings bottom = t.bottomObjects();
    EXPECT_EQ(std::count(bottom.begin(), bottom.end(), "BlackScreen(Clone)"), 1);

    // An empty name and an absent one must both take down the picture and its cover.
    for (const std::optional<std::string>& none :
         {std::optional<std::string>(""), std::optional<std::string>()}) {
        s.setStill("PicB");
        s.setStill(cell(none));
        EXPECT_TRUE(t.middleObjects().empty());
        EXPECT_FALSE(s.goStill || s.goBlackScreenStill);
        // The remembered name outlives the picture, so an equal name alone does not mean that the
        // picture is still up.
        EXPECT_EQ(s.strStillNameTmp, "PicB") << "the name is kept";
    }

    // Nothing is up at this point, so the reset must cope with empty references and still let PicB
    // be placed again, without an error in the log.
    s.resetStill();  // as at the end of a talk
    s.setStill("PicB");
    EXPECT_EQ(t.middleObjects(), Strings{"PicB(Clone)"})
        << "made again by the next row that names it";
    EXPECT_EQ(t.w.log().errorCount(), 0);
}

TEST(Stills, TalkBackgroundsGoUnderTheBottomLayerWithTheirOwnDepthAndNoCover) {
    EffectWorld t;
    StgBase& s = t.s();
    const Strings before = t.bottomObjects();
    s.setBg("PicA");
    SceneObject* bg = s.goBg.get();
    EXPECT_EQ(added(before, t.bottomObjects()), Strings{"PicA(Clone)"});
    // Unlike a still, a background keeps the depth of its template.
    EXPECT_EQ(spriteOf(s.goBg)->depth(), 5);
    s.setBg("PicA");
    EXPECT_EQ(s.goBg.get(), bg);
    s.setBg("PicB");
    EXPECT_EQ(added(before, t.bottomObjects()), Strings{"PicB(Clone)"});
    s.setBg("");
    EXPECT_TRUE(added(before, t.bottomObjects()).empty());
    EXPECT_EQ(s.strBgNameTmp, "PicB");
}

TEST(Stills, APictureThatDoesNotExistIsReportedAndPutsNoCoverUp) {
    EffectWorld t;
    StgBase& s = t.s();
    const Strings before = t.bottomObjects();
    s.setStill("NoSuchPicture");
    s.setBg("NoSuchPicture");
    // At least one error for each of the two calls; a call may log more than one.
    EXPECT_GE(t.w.log().errorCount(), 2);
    EXPECT_TRUE(t.middleObjects().empty());
    EXPECT_TRUE(added(before, t.bottomObjects()).empty()) << "no black cover over the scene";
    // A name that leads out of the picture folder puts up no still either.
    s.setStill("../CSV/common");
    EXPECT_TRUE(t.middleObjects().empty());
}

TEST(Effects, EachWordPlacesItsOverlayAndOtherWordsDoNothing) {
    // placed lists the names expected to be new in the bottom layer, and an empty list means the
    // word adds nothing there. check is optional and looks at what names cannot show.
    struct Case {
        std::optional<std::string> word;
        Strings placed;
        std::function<void(EffectWorld&)> check;
    };
    // FadeIn, FadeInFast and FadeInTapLock all place BlackFadeInNoDes, so only the duration or the
    // tap area tells them apart. The later rows show that a word must match exactly: Flash2,
    // fadein and a Miss with a trailing space do nothing.
    const std::vector<Case> cases = {
        {"flash2",
         {"Flash(Clone)"},
         [](EffectWorld& t) { EXPECT_EQ(t.s().goFlashScreen->name(), "Flash(Clone)"); }},
        {"flash1", {"Flash1(Clone)"}, nullptr},
        {"Redflash", {"RedFlash(Clone)"}, nullptr},
        {"flashquake", {"Flash(Clone)"}, nullptr},
        {"FadeIn",
         {"BlackFadeInNoDes(Clone)"},
         [](EffectWorld& t) {
             // A failed ASSERT returns from this lambda only; the loop over the cases goes on.
             ASSERT_TRUE(t.s().goSceneFadeIn);
             EXPECT_TRUE(tweenOf(t.s().goSceneFadeIn)->isPlaying());
             EXPECT_FLOAT_EQ(tweenOf(t.s().goSceneFadeIn)->duration(), 3.0f)
                 << "the template's own time";
         }},
        {"FadeInFast",
         {"BlackFadeInNoDes(Clone)"},
         [](EffectWorld& t) { EXPECT_FLOAT_EQ(tweenOf(t.s().goSceneFadeIn)->duration(), 1.0f); }},
        {"FadeInTapLock",
         {"BlackFadeInNoDes(Clone)"},
         [](EffectWorld& t) {
             EXPECT_FALSE(t.tapShown());
             EXPECT_TRUE(t.s().isRoutineRunning("scFadeInTapLock"));
         }},
        {"FadeOut",
         {"BlackFadeOut(Clone)"},
         [](EffectWorld& t) {
             ASSERT_TRUE(t.s().goSceneFadeOut);
             EXPECT_TRUE(tweenOf(t.s().goSceneFadeOut)->isPlaying());
             EXPECT_FLOAT_EQ(tweenOf(t.s().goSceneFadeOut)->duration(), 3.0f);
         }},
        {"Good",
         {"GoodPack(Clone)"},
         [](EffectWorld& t) { EXPECT_EQ(t.s().goGoodAndMiss->name(), "GoodPack(Clone)"); }},
        {"Miss", {"Miss(Clone)"}, nullptr},
        {"kurae",
         {"KuraePack(Clone)"},
         [](EffectWorld& t) { EXPECT_EQ(t.s().goGoodAndMiss->name(), "KuraePack(Clone)"); }},
        {"kizuti", {}, [](EffectWorld& t) { EXPECT_TRUE(t.s().isRoutineRunning("scKidutiAct")); }},
        {"quake", {}, nullptr},  // vibration is off here
        {"flash", {}, nullptr},
        {"Flash2", {}, nullptr},
        {"fadein", {}, nullptr},
        {"Miss ", {}, nullptr},
        {"", {}, nullptr},
        {std::nullopt, {}, nullptr},
    };
    for (const Case& c : cases) {
        const std::string label = c.word ? "\"" + *c.word + "\"" : "(absent)";
        SCOPED_TRACE(label);
        // A new world for each word keeps overlays and running routines of one case out of the
        // next.
        EffectWorld t;
        // Shown beforehand, so that a hidden tap area in a check can only come from the effect.
        t.tap()->setActive(true);
        const Strings before = t.bottomObjects();
        t.s().setEffect(cell(c.word));
        EXPECT_EQ(added(before, t.bottomObjects()), c.placed);
        if (c.check) c.check(t);
        EXPECT_EQ(t.w.log().errorCount(), 0);
    }
}

TEST(Effects, AQuakeShakesTheCameraAndVibratesOnlyWithVibrationOn) {
    for (const char* word : {"quake", "flashquake"}) {
        SCOPED_TRACE(word);
        EffectWorld on(true);
        SceneObject* camera = on.w.find("Camera");
        // The resting place is noted before the shake, because the camera has to return to exactly
        // this position afterwards.
        const Vec3 rest = camera->localPosition();
        on.s().setEffect(word);
        EXPECT_EQ(on.s().goCamera.get(), camera);
        PositionShake* shake = camera->getComponent<PositionShake>();
        ASSERT_NE(shake, nullptr);
        EXPECT_TRUE(shake->isShaking());
        EXPECT_EQ(shake->strength(), Vec3(0.02f, 0, 0)) << "along x only";
        EXPECT_FLOAT_EQ(shake->duration(), 0.5f);
        EXPECT_EQ(on.device.vibrations(), 1);
        // 0.6 s is just past the shake's 0.5 s.
        on.run.seconds(0.6);
        EXPECT_FALSE(shake->isShaking());
        EXPECT_EQ(camera->localPosition(), rest);

        EffectWorld off(false);
        off.s().setEffect(word);
        EXPECT_FALSE(off.s().goCamera) << "the camera is looked up only with vibration on";
        // No shake component at all is expected here, so it is added to the camera by the quake
        // and is not part of the scene beforehand.
        EXPECT_EQ(off.w.find("Camera")->getComponent<PositionShake>(), nullptr);
        EXPECT_EQ(off.device.vibrations(), 0);
    }
}

TEST(Effects, MissCommitsThePendingChangeToTheHiddenGaugeAndGoodUndoesAPreview) {
    struct Case {
        float downPower, hidden, expectHidden;
    };
    // The change is added to the hidden gauge and held between 0 and 1: 0.5 - 0.2 gives 0.3, 0.1 -
    // 0.2 would be -0.1 and gives 0, and 0.9 + 0.2 would be 1.1 and gives 1.
    const Case cases[] = {
        {-0.2f, 0.5f, 0.3f},                      // a penalty
        {-0.2f, 0.1f, 0.0f},                      // never below empty
        {-0.2f, 0.2f, 0.0f}, {0.2f, 0.9f, 1.0f},  // a refund stays within the gauge
        {0.0f, 0.4f, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.downPower) + " on " + std::to_string(c.hidden));
        EffectWorld t;
        // 0.25 is not an expected result in any row, so copying one gauge onto the other would
        // show up.
        t.setGauges(0.25f, c.hidden);  // the visible gauge shows a previewed cost
        t.s().fDownPower = c.downPower;
        t.s().setEffect("Miss");
        EXPECT_NEAR(t.hiddenGauge(), c.expectHidden, 1e-6);
        EXPECT_FLOAT_EQ(t.gauge(), 0.25f) << "the visible gauge keeps its value";
    }
    // Good goes the other way: the visible 0.3 returns to the hidden 0.45, which itself stays as
    // it was.
    EffectWorld t;
    t.setGauges(0.3f, 0.45f);
    t.s().setEffect("Good");
    EXPECT_FLOAT_EQ(t.gauge(), 0.45f);
    EXPECT_FLOAT_EQ(t.hiddenGauge(), 0.45f);
}

TEST(Effects, KizutiHidesTheTapAreaForOnePointFourSecondsWithTheSecondFlashHalfWay) {
    EffectWorld t;
    t.tap()->setActive(true);
    t.s().setEffect("kizuti");
    const double start = t.w.time();
    EXPECT_FALSE(t.tapShown());
    // -1 stands for not seen yet, since zero would be a valid time.
    double flashAt = -1, tapBackAt = -1;
    t.run.until(
        [&] {
            // goFlashScreen may hold another flash before this one, so the name is checked, and
            // only the first sighting is timed.
            if (flashAt < 0 && t.s().goFlashScreen &&
                t.s().goFlashScreen->name() == "Flash1(Clone)")
                flashAt = t.w.time() - start;
            // The wait ends when the tap area returns. If it never does, the 3 s limit ends it,
            // tapBackAt stays at -1 and the check below fails.
            if (t.tapShown()) tapBackAt = t.w.time() - start;
            return tapBackAt >= 0;
        },
        3.0);
    EXPECT_NEAR(flashAt, 0.7, GameTestWorld::kFrame);
    // 1.4 s is twice the 0.7 s to the flash, and the tolerance grows from one frame to two in the
    // same way.
    EXPECT_NEAR(tapBackAt, 1.4, 2 * GameTestWorld::kFrame);
}

TEST(Effects, FadeInTapLockKeepsTheTapAreaHiddenForThreeSeconds) {
    EffectWorld t;
    t.tap()->setActive(true);
    t.s().setEffect("FadeInTapLock");
    // 2.9 s and then 3.1 s in all lie on either side of the 3 s lock.
    t.run.seconds(2.9);
    EXPECT_FALSE(t.tapShown());
    t.run.seconds(0.2);
    EXPECT_TRUE(t.tapShown());
    EXPECT_TRUE(t.s().goSceneFadeIn) << "the fade to black stays";
}

TEST(Overlays, HelpersPlaceFadesStoppedAndStartThemOnRequest) {
    EffectWorld t;
    StgBase& s = t.s();
    s.setFadeIn();
    ASSERT_TRUE(s.goSceneFadeIn);
    EXPECT_EQ(s.goSceneFadeIn->name(), "BlackFadeIn(Clone)");
    EXPECT_EQ(s.goSceneFadeIn->localPosition(), Vec3(0, 0, 0));
    // A few frames pass so that a fade wrongly started at placement would have begun to show.
    t.run.frames(5);
    EXPECT_FALSE(spriteOf(s.goSceneFadeIn)->isShown()) << "stopped: not black yet";
    s.startFadeIn();
    t.run.seconds(1.1);
    EXPECT_FLOAT_EQ(spriteOf(s.goSceneFadeIn)->effectiveAlpha(), 1.0f);

    s.setFadeOut();
    ASSERT_TRUE(s.goSceneFadeOut);
    t.run.frames(5);
    EXPECT_FLOAT_EQ(spriteOf(s.goSceneFadeOut)->effectiveAlpha(), 1.0f) << "stopped on black";
    s.startFadeOutSlow();
    // The slow start stretches the fade to 5 s: at 4.5 s some black must be left, and at 5.1 s
    // none.
    EXPECT_FLOAT_EQ(tweenOf(s.goSceneFadeOut)->duration(), 5.0f);
    t.run.seconds(4.5);
    EXPECT_GT(spriteOf(s.goSceneFadeOut)->effectiveAlpha(), 0.0f);
    t.run.seconds(0.6);
    EXPECT_FALSE(spriteOf(s.goSceneFadeOut)->isShown());

    s.setFlashScreen("RedFlash");
    ASSERT_TRUE(s.goFlashScreen);
    EXPECT_EQ(s.goFlashScreen->name(), "RedFlash(Clone)");
    s.startFlashScreen();
    EXPECT_TRUE(s.goFlashScreen->activeSelf());
}

TEST(Overlays, TheGrayScreenWaitsToBeShownAndThenTakesTheTapsBeneathIt) {
    EffectWorld t;
    StgBase& s = t.s();
    SceneObject* button = t.gm()->goParrent.get();
    s.setGrayScreen();
    ASSERT_TRUE(s.goGrayScreen);
    EXPECT_FALSE(s.goGrayScreen->activeSelf());
    EXPECT_EQ(s.goGrayScreen->tag(), "GrayScreen") << "menus clear gray screens by this tag";
    // Shows that the button can be tapped while the gray screen is placed but inactive; without
    // this, the failed tap below would prove nothing.
    EXPECT_TRUE(tapObject(t.w, button, GameTestWorld::kFrame));
    s.startGrayScreen();
    EXPECT_TRUE(s.goGrayScreen->activeSelf());
    EXPECT_FALSE(tapObject(t.w, button, GameTestWorld::kFrame)) << "covered by the gray screen";
}

TEST(Overlays, AFadeFromBlackOverAFadeToBlackLeavesTheSceneVisible) {
    EffectWorld t;
    StgBase& s = t.s();
    t.run.seconds(5.5);  // the stage's own opening fade is over
    // A scene change of the trials: fade to black, change, fade from black.
    s.setFadeIn();
    s.startFadeIn();
    // The duration is set after the start, so it has to take effect on a fade that is already
    // running.
    tweenOf(s.goSceneFadeIn)->setDuration(3.0f);
    // Stops 0.2 s short of the 3 s fade, so the fade from black is placed while the fade to black
    // is still running.
    t.run.seconds(2.8);
    s.setFadeOut();
    s.startFadeOut();
    tweenOf(s.goSceneFadeOut)->setDuration(3.0f);
    t.run.seconds(3.5);
    // Looks through the whole layer and not just the kept references, because a leftover fade
    // would cover the scene even if no member pointed to it.
    for (SceneObject* o : t.gm()->goBottomObj->children()) {
        // A destroyed object can still be listed among the children, and must not count as
        // covering the scene.
        if (o->isDestroyed()) continue;
        if (Sprite* sprite = o->getComponent<Sprite>()) {
            EXPECT_FALSE(sprite->isShown()) << o->name() << " still covers the scene";
        }
    }

    // The fade to black that stays is not taken away by a fade from black.
    s.setEffect("FadeIn");
    // Both effects get 3.5 s for their 3 s fades. The effect word places BlackFadeInNoDes, not the
    // BlackFadeIn of the helpers, and that one must still be shown at the end.
    t.run.seconds(3.5);
    s.setEffect("FadeOut");
    t.run.seconds(3.5);
    ASSERT_TRUE(s.goSceneFadeIn);
    EXPECT_EQ(s.goSceneFadeIn->name(), "BlackFadeInNoDes(Clone)");
    EXPECT_TRUE(spriteOf(s.goSceneFadeIn)->isShown());
}

TEST(Overlays, TheFadeRoutinesWaitThenRemoveTheirFade) {
    EffectWorld t;
    StgBase& s = t.s();
    s.setFadeOut();
    s.setFadeIn();
    // Both routines run side by side with different waits. The checks at 0.9, 1.1 and 2.1 s show
    // that each removes its own fade and leaves the other's alone.
    s.startRoutine("scFadeIn", 1.0f);
    s.startRoutine("scFadeOut", 2.0f);
    t.run.seconds(0.9);
    EXPECT_TRUE(s.goSceneFadeIn && s.goSceneFadeOut);
    t.run.seconds(0.2);
    EXPECT_FALSE(s.goSceneFadeIn);
    EXPECT_TRUE(s.goSceneFadeOut);
    t.run.seconds(1.0);
    EXPECT_FALSE(s.goSceneFadeOut);
}

TEST(Effects, AMissThatEmptiesTheGaugeEndsInThePowerCheck) {
    // The check reads the visible gauge, which already shows the previewed cost: with it empty
    // and no video to offer, the power is out and the next tap starts the game over.
    EffectWorld t;
    // The visible 0 is what a cost of 0.2 leaves of a hidden 0.1, so the two gauges agree once
    // Miss has been applied.
    t.setGauges(0.0f, 0.1f);
    t.s().fDownPower = -0.2f;
    t.s().setEffect("Miss");
    EXPECT_FLOAT_EQ(t.hiddenGauge(), 0.0f);
    EXPECT_TRUE(t.s().bDead);

    EffectWorld some;
    // Here the preview shows 0.6 - 0.2 = 0.4, so the same cost leaves power and bDead stays false.
    some.setGauges(0.4f, 0.6f);
    some.s().fDownPower = -0.2f;
    some.s().setEffect("Miss");
    EXPECT_FALSE(some.s().bDead) << "power left: no game over";
}
