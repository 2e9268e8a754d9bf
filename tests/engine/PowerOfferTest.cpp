/*
 * Runs the stage's power check and the video offers that follow from it, and reads the outcome
 * from the stage's flags, the two gauges, the stored "Power" and the placed pop-ups. A test sets
 * the stage table, enters the stage, sets gauges or flags, then calls a stage method or taps a
 * button and steps frames until the effect is due. chkPower raises the gray screen at once and the
 * pop-up follows about 3 s later; from there a tap leads to the video or declines it. The stage
 * holds the offer's state, while t.ads holds the refill amount and the gray screen behind the
 * completion pop-up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "ModeTestWorld.h"
#include "engine/TypingText.h"
#include "platform/core/Random.h"
#include "platform/ui/AlphaTween.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Sprite.h"

using namespace ScriptColumn;

using namespace platform;

namespace {

// The "(Clone)" suffix is part of the object's name: one test below compares child names with
// kPopUp for exact equality.
constexpr const char* kPopUp = "OrvidAdsPopUp(Clone)";
constexpr const char* kCompletion = "OrvidAdsPopUpComp(Clone)";
// It differs from every value the case table expects to be saved, so reading it back shows that
// chkPower wrote nothing.
constexpr float kUntouched = 0.77f;  // a "Power" no case writes

// Reseeds the world's generator so that its next draw from {0, 1, 2} is `want`.
void forceNextDraw(World& w, int want) {
    // The search draws from a throwaway generator, so the world's own one does not advance
    // meanwhile. The loop has no limit: `want` must be 0, 1 or 2, or no seed ever matches.
    for (uint64_t seed = 1;; ++seed) {
        Random probe(seed);
        if (probe.range(0, 3) == want) {
            // The forced value holds for one draw only, so nothing else may draw between this call
            // and the code under test.
            w.random().setSeed(seed);
            return;
        }
    }
}

// A missing object or a missing collider counts as off, so a false result alone does not show that
// the object exists.
bool colliderOn(SceneObject* o) {
    auto* c = o ? o->getComponent<BoxCollider>() : nullptr;
    return c && c->enabled();
}

// As with colliderOn, a null object or one without a Sprite reads as off.
bool spriteOn(SceneObject* o) {
    auto* s = o ? o->getComponent<Sprite>() : nullptr;
    return s && s->enabled();
}

// The offer's gray screen: shown at once, over everything the Game scene has but fades.
bool offerGrayShown(ModeWorld& t) {
    // The depth is part of the test: a gray screen that stands at another depth, or is inactive,
    // does not count as the offer's.
    SceneObject* g = t.st()->goGrayScreen.get();
    return g && g->activeSelf() && g->getComponent<Sprite>()->depth() == 4999;
}

// Steps until the offer pop-up is up; the seconds that took, or -1.
double secondsUntilPopUp(ModeWorld& t, double limit = 5) {
    // The world's clock is read, not real time, so the result moves in steps of a frame and
    // callers allow a margin of frames. The -1 of a pop-up that never came fails both the "> 0"
    // and the ">= 3.0" checks.
    const double start = t.w.time();
    if (!t.run.until([&] { return t.placed(kPopUp) != nullptr; }, limit)) return -1;
    return t.w.time() - start;
}

}  // namespace

// Every row is one call of chkPower on a fresh stage: the power, whether a video is ready, a
// trial or not, the zero offer armed or not and the next 2-in-3 draw, then what it did.
TEST(ChkPower, OffersSavesAndEndsThePowerByTheCaseTable) {
    // Each row gives the input first and the expected state after it. Two rules run through the
    // table: a power in the band leaves "Power" unwritten, and a power that settles to 0 or less
    // sets bDead.
    struct Case {
        const char* what;
        float power;
        bool video;
        bool trial;
        bool armed;
        // It matters on trial rows only: the row "empty again once disarmed" also passes 0, yet
        // gets no offer.
        int draw;  // the trial's draw from {0, 1, 2}
        bool dead;
        bool offer;
        std::optional<float> saved;  // "Power" afterwards; none: left as it was
        bool armedAfter;
        // True on the rows where the zero offer is made. An offer made inside the band leaves the
        // counter alone.
        bool counterReset;
    };
    // This float prints as "0.3" but is not rounded down to it, so it stays above the band and
    // must be saved unchanged.
    const float aboveBand = std::nextafter(0.3f, 1.0f);
    // Two values traced: 0.2999999 prints with more than one decimal, is rounded to 0.3 and so
    // lies in the band, which gives an offer and no save. 0.6499 is rounded to 0.65, lies above
    // the band and is saved as 0.65.
    const Case cases[] = {
        {"in the band with a video: the offer only", 0.28f, true, false, true, 0, false, true,
         std::nullopt, true, false},
        {"in the band without a video: nothing", 0.28f, false, false, true, 0, false, false,
         std::nullopt, true, false},
        {"empty without a video: dead, nothing saved", 0.0f, false, false, true, 0, true, false,
         std::nullopt, true, false},
        {"empty, armed: saved, offered, disarmed, dead", 0.0f, true, false, true, 0, true, true,
         0.0f, false, true},
        {"empty again once disarmed: saved and dead", 0.0f, true, false, false, 0, true, false,
         0.0f, false, false},
        {"a trial at empty re-arms on a draw of 1", 0.0f, true, true, false, 1, true, true, 0.0f,
         false, true},
        {"a trial at empty re-arms on a draw of 0", 0.0f, true, true, false, 0, true, true, 0.0f,
         false, true},
        {"a trial at empty stays disarmed on a draw of 2", 0.0f, true, true, false, 2, true, false,
         0.0f, false, false},
        {"tiny noise counts as empty", 1.490116e-08f, true, false, true, 0, true, true, 0.0f, false,
         true},
        {"0.2999999 rounds into the band", 0.2999999f, true, false, true, 0, false, true,
         std::nullopt, true, false},
        {"the float above 0.3 is saved, not offered", aboveBand, true, false, true, 0, false, false,
         aboveBand, true, false},
        {"above the band: saved", 0.31f, true, false, true, 0, false, false, 0.31f, true, false},
        {"a long value is saved rounded", 0.6499f, true, false, true, 0, false, false, 0.65f, true,
         false},
        {"a value below empty reads as empty", -0.05f, true, false, true, 0, true, true, 0.0f,
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each row keeps one row's flags, store and gray screen from reaching the
        // next.
        ModeWorld t(c.video);
        t.setTables(c.trial ? 2 : 1, stageTable({}));
        t.enter(c.trial ? 2 : 1);
        ModeStage* s = t.st();
        // The flags are set after enter, because the stage object they belong to exists only from
        // then on.
        t.gm()->bSaibanPart = c.trial;
        s->bAdOrvidVideoPossible = c.armed;
        // Any start other than 0 would do: a reset to 0 can then be told from a counter left
        // alone.
        s->iShowAdCounter = 5;
        t.store.setFloat("Power", kUntouched);
        // The last step before the call, so that the trial's draw inside chkPower is the forced
        // one.
        forceNextDraw(t.w, c.draw);

        s->chkPower(c.power);

        EXPECT_EQ(s->bDead, c.dead);
        EXPECT_EQ(s->bAdOrvidVideo, c.offer);
        EXPECT_EQ(offerGrayShown(t), c.offer);
        // Compared exactly, not within a tolerance: the stored float has to be the very one the
        // check settled on, such as the neighbour of 0.3.
        EXPECT_EQ(t.store.getFloat("Power"), c.saved.value_or(kUntouched));
        EXPECT_EQ(s->bAdOrvidVideoPossible, c.armedAfter);
        EXPECT_EQ(s->iShowAdCounter, c.counterReset ? 0 : 5);
    }
}

// Follows one offer from the empty gauge through the whole video to the closed completion pop-up,
// then empties the gauge a second time.
TEST(VideoOffer, AWatchedVideoRefillsBothGaugesAndEndsTheOffer) {
    ModeWorld t;
    t.setTables(1, stageTable({}));
    t.enter(1);
    ModeStage* s = t.st();
    // chkPower takes the power as its argument, so the gauges are set apart from it. They start at
    // 0 here, which makes the refill readable as the full fill amount.
    t.setGauges(0, 0);
    s->chkPower(0);
    ASSERT_TRUE(offerGrayShown(t)) << "the gray screen at once";
    EXPECT_FALSE(t.placed(kPopUp));
    const double took = secondsUntilPopUp(t);
    // The clock is read just after the offer began, so the delay can't come out under 3 s; two
    // frames cover the steps in which the timer runs out and the pop-up appears.
    EXPECT_GE(took, 3.0);
    EXPECT_LT(took, 3.0 + 2 * GameTestWorld::kFrame);
    SceneObject* popUp = t.placed(kPopUp);
    EXPECT_EQ(popUp->findChild("btn")->getComponent<Sprite>()->spriteName(), "Button_CM");
    EXPECT_TRUE(colliderOn(popUp->findChild("batubutton")));

    ASSERT_TRUE(t.tapOn(popUp->findChild("btn")));
    EXPECT_TRUE(t.sdk->isShowing());
    EXPECT_TRUE(s->bDead) << "still empty while the video plays";
    // The reward comes only when the video has run its full length, with two frames for the end to
    // be handled.
    t.run.seconds(t.settings.videoSeconds + 2 * GameTestWorld::kFrame);

    // Both gauges and the store must agree after the reward: 0 + 0.3 = 0.3 in all three.
    EXPECT_FLOAT_EQ(t.gauge()->fillAmount(), 0.3f);
    EXPECT_FLOAT_EQ(t.hiddenGauge()->fillAmount(), 0.3f);
    EXPECT_FLOAT_EQ(t.store.getFloat("Power"), 0.3f);
    EXPECT_FALSE(s->bDead);
    EXPECT_FALSE(s->bAdOrvidVideo) << "the offer is over once its video is watched";
    EXPECT_FALSE(t.placed(kPopUp));
    EXPECT_FALSE(s->goGrayScreen);
    ASSERT_TRUE(t.placed(kCompletion));
    // The stage's gray screen is gone by now and another one, kept by t.ads, stands behind the
    // completion pop-up at the same depth.
    SceneObject* gray = t.ads->goGrayScreen.get();
    ASSERT_TRUE(gray);
    EXPECT_EQ(gray->getComponent<Sprite>()->depth(), 4999);

    // The plays are counted from here, so that sounds of the earlier taps don't matter.
    const int buttons = t.plays("button");
    ASSERT_TRUE(t.tapOn(t.placed(kCompletion)->findChild("btn")));
    EXPECT_EQ(t.plays("button"), buttons + 1);
    EXPECT_FALSE(t.placed(kCompletion));
    EXPECT_FALSE(t.ads->goGrayScreen);

    // Empty again later, the zero offer spent: the gauge is dead and no offer stands, so the
    // stage's next arrival plays the game over.
    s->chkPower(0);
    EXPECT_TRUE(s->bDead);
    EXPECT_FALSE(s->bAdOrvidVideo);
}

TEST(VideoOffer, OneOfferStandsAtATimeAndTheRewardLeavesNoGrayScreenBehind) {
    ModeWorld t;
    t.setTables(1, stageTable({}));
    t.enter(1);
    ModeStage* s = t.st();
    // An overlay of another kind already stands when the gauge falls into the band twice.
    s->setGrayScreen();
    s->startGrayScreen();
    t.setGauges(0.28f, 0.28f);
    // The second call comes while the first offer is still waiting for its pop-up and must not
    // start another one.
    s->chkPower(0.28f);
    s->chkPower(0.28f);
    ASSERT_GT(secondsUntilPopUp(t), 0);
    // Longer than the 3 s delay, so a second pop-up started by the second call would be up by now.
    t.run.seconds(3.5);
    // The children are counted one by one because a lookup by name hands back a single object and
    // could not show a duplicate.
    int popUps = 0;
    for (SceneObject* c : t.gm()->goBottomObj->children())
        if (!c->isDestroyed() && c->name() == kPopUp) ++popUps;
    EXPECT_EQ(popUps, 1);

    ASSERT_TRUE(t.tapOn(t.placed(kPopUp)->findChild("btn")));
    t.run.seconds(t.settings.videoSeconds + 2 * GameTestWorld::kFrame);
    ASSERT_TRUE(t.placed(kCompletion));
    ASSERT_TRUE(t.tapOn(t.placed(kCompletion)->findChild("btn")));
    // Nothing is left covering the scene: the menu button takes taps again.
    EXPECT_TRUE(t.tapOn("UI Root/MenuButton"));
}

// Declining is judged by the hidden gauge, since the shown one is 0 in each case. 0.02 is still
// power left and the game goes on; 0.004 rounds to 0.00 and ends it just as 0 does.
TEST(VideoOffer, AVideoClosedEarlyLeavesTheOfferAndDecliningAtEmptyPowerIsTheGameOver) {
    struct Case {
        float hidden;
        bool gameOver;
    };
    for (const Case& c : {Case{0.02f, false}, Case{0.0f, true}, Case{0.004f, true}}) {
        SCOPED_TRACE(c.hidden);
        ModeWorld t;
        t.setTables(1, stageTable({}));
        t.enter(1);
        ModeStage* s = t.st();
        t.setGauges(0, c.hidden);
        s->chkPower(0);
        ASSERT_GT(secondsUntilPopUp(t), 0);
        SceneObject* popUp = t.placed(kPopUp);

        ASSERT_TRUE(t.tapOn(popUp->findChild("btn")));
        // Closed before its end, the video pays no reward, and the frame after it lets the close
        // be handled before the state is read.
        t.sdk->closeVideo();
        t.run.frame();
        EXPECT_FLOAT_EQ(t.gauge()->fillAmount(), 0.0f) << "no reward";
        EXPECT_FLOAT_EQ(t.hiddenGauge()->fillAmount(), c.hidden);
        EXPECT_EQ(t.store.getFloat("Power"), 0.0f) << "as the check saved it";
        EXPECT_TRUE(s->bDead) << "closing early refills nothing, so the gauge stays empty";
        EXPECT_TRUE(s->bAdOrvidVideo);
        // The pointer is compared, so a pop-up that was taken down and placed anew would fail
        // here.
        EXPECT_EQ(t.placed(kPopUp), popUp) << "the offer still stands";

        const int cancels = t.plays("cancel");
        ASSERT_TRUE(t.tapOn(popUp->findChild("batubutton")));
        EXPECT_EQ(t.plays("cancel"), cancels + 1);
        EXPECT_FALSE(t.placed(kPopUp));
        EXPECT_FALSE(s->goGrayScreen);
        EXPECT_FALSE(s->bAdOrvidVideo);
        // The stage's journal tells whether the game over was called; the flags checked above are
        // the same in all three cases.
        EXPECT_EQ(s->has("setGameOver(2)"), c.gameOver);
    }
}

TEST(VideoOffer, TheCloseButtonWaitsWhileALineTypesSoTheGameOverIsNotLost) {
    ModeWorld t;
    // 40 characters at 0.1 s: the line still types when the pop-up comes 3 s after the offer.
    t.setTables(1, stageTable({{{kColText, std::string(40, 'a')}, {kColControl, ""}}}));
    t.startRow = 1;
    t.enter(1);
    ModeStage* s = t.st();
    // The offer may start only once the line is typing, or the 3 s delay and the 4 s of typing
    // would not overlap as intended.
    ASSERT_TRUE(t.run.until([&] { return t.typer()->bAnimeStatus; }, 1));
    t.setGauges(0, 0);
    s->chkPower(0);
    ASSERT_GT(secondsUntilPopUp(t), 0);
    // Guards the premise: if the line had ended already, the checks on the disabled buttons would
    // test nothing.
    ASSERT_TRUE(t.typer()->bAnimeStatus);
    SceneObject* popUp = t.placed(kPopUp);
    SceneObject* close = popUp->findChild("batubutton");
    EXPECT_EQ(popUp->findChild("btn")->getComponent<Sprite>()->spriteName(), "Button_CM_off");
    EXPECT_FALSE(spriteOn(close));
    EXPECT_FALSE(colliderOn(close)) << "a hidden close button takes no tap";
    EXPECT_FALSE(t.tapOn(close));
    // The result of the tap is left unchecked, because only its effect counts: no video may start.
    t.tapOn(popUp->findChild("btn"));
    EXPECT_FALSE(t.sdk->isShowing()) << "no video while a line types";
    EXPECT_FALSE(s->has("setGameOver(2)"));

    ASSERT_TRUE(t.untilIdle());
    // Gives the pop-up time to notice that the typing has stopped and to turn its buttons on
    // again.
    t.run.seconds(0.5);
    EXPECT_EQ(popUp->findChild("btn")->getComponent<Sprite>()->spriteName(), "Button_CM");
    EXPECT_TRUE(spriteOn(close));
    ASSERT_TRUE(t.tapOn(close));
    // The hidden gauge is 0 as well, so declining here is the game over.
    EXPECT_TRUE(s->has("setGameOver(2)"));
}

TEST(AdPanel, AVideoFromThePanelRefillsLessAndThePanelFadesAway) {
    ModeWorld t;
    t.setTables(1, stageTable({}));
    t.enter(1);
    ModeStage* s = t.st();
    t.setGauges(0.5f, 0.5f);
    SceneObject* panel = t.gm()->goAdPanel.get();
    ASSERT_TRUE(t.tapOn(panel));
    EXPECT_TRUE(t.sdk->isShowing());
    // The tap lowers the refill amount before the video starts, and the reward takes it from
    // there: 0.5 + 0.15 = 0.65. Once it is paid, the amount is back at 0.3 for the next video.
    EXPECT_FLOAT_EQ(t.ads->fKaifukuValue, 0.15f);
    EXPECT_EQ(s->iShowAdCounter, 1);
    // The collider goes off at once, so a second tap can't land on the panel while it fades.
    EXPECT_FALSE(colliderOn(panel));
    EXPECT_TRUE(panel->getComponent<AlphaTween>()->enabled()) << "fading";
    t.run.seconds(1.0);
    EXPECT_FALSE(panel->activeSelf());

    // The video has been running since the tap, so together with the second spent on the fade this
    // is past its end.
    t.run.seconds(t.settings.videoSeconds);
    EXPECT_FLOAT_EQ(t.gauge()->fillAmount(), 0.65f);
    EXPECT_FLOAT_EQ(t.hiddenGauge()->fillAmount(), 0.65f);
    EXPECT_FLOAT_EQ(t.store.getFloat("Power"), 0.65f);
    EXPECT_FLOAT_EQ(t.ads->fKaifukuValue, 0.3f);
}

// The panel's smaller refill belongs to the panel's own video: when none is watched, the next
// video (an offer's) refills the full amount, and the empty gauge stays empty.
TEST(AdPanel, WithoutAWatchedVideoTheSmallRefillAndTheEmptyGaugeDoNotStick) {
    struct Case {
        const char* what;
        bool video;
        bool closeEarly;
    };
    for (const Case& c : {Case{"no video ready", false, false}, Case{"closed early", true, true}}) {
        SCOPED_TRACE(c.what);
        ModeWorld t(c.video);
        t.setTables(1, stageTable({}));
        t.enter(1);
        ModeStage* s = t.st();
        t.setGauges(0, 0);
        // Set by hand, because writing the gauges does not run the power check that would set it.
        s->bDead = true;
        ASSERT_TRUE(t.tapOn(t.gm()->goAdPanel.get()));
        if (c.closeEarly) {
            t.sdk->closeVideo();
            t.run.frame();
        }
        EXPECT_FLOAT_EQ(t.ads->fKaifukuValue, 0.3f);
        EXPECT_TRUE(s->bDead);
        EXPECT_FLOAT_EQ(t.gauge()->fillAmount(), 0.0f);
        // Without a video in this world there is nothing to play in the second half.
        if (!c.video) continue;
        t.run.frame();  // the next ad loads
        s->callOrvidAdVideo();
        t.run.seconds(t.settings.videoSeconds + 2 * GameTestWorld::kFrame);
        // Had the panel's smaller amount stuck, the gauge would stand at 0.15 here.
        EXPECT_FLOAT_EQ(t.gauge()->fillAmount(), 0.3f);
        EXPECT_FALSE(s->bDead);
    }
}

// The panel is used without a video, so it is the uses that count and not the videos watched. The
// counter stops at 10 instead of starting over, which is why the eleventh use arms the offer
// again.
TEST(AdPanel, TheTenthUseAndEveryLaterOneRearmsTheZeroOffer) {
    ModeWorld t(false);
    t.setTables(1, stageTable({}));
    t.enter(1);
    ModeStage* s = t.st();
    s->bAdOrvidVideoPossible = false;
    for (int use = 1; use <= 9; ++use) {
        s->showAdPanel();
        EXPECT_FALSE(s->bAdOrvidVideoPossible) << use;
    }
    s->showAdPanel();
    EXPECT_TRUE(s->bAdOrvidVideoPossible);
    EXPECT_EQ(s->iShowAdCounter, 10);
    s->bAdOrvidVideoPossible = false;
    s->showAdPanel();
    EXPECT_TRUE(s->bAdOrvidVideoPossible);
    EXPECT_EQ(s->iShowAdCounter, 10);
}

TEST(AdPanel, APreviewedCostHidesThePanelAndItsCloseCommitsTheShownGauge) {
    ModeWorld t(false);
    t.setTables(1, stageTable({}));
    t.enter(1);
    ModeStage* s = t.st();
    SceneObject* panel = t.gm()->goAdPanel.get();
    t.setGauges(0.5f, 0.5f);
    s->showAdPanelCont();
    EXPECT_TRUE(panel->activeSelf());
    // A shown gauge below the hidden one is a cost being previewed: 0.45 shown against 0.5 still
    // held.
    t.setGauges(0.45f, 0.5f);
    s->showAdPanelCont();
    EXPECT_FALSE(panel->activeSelf());

    // showAdPanelCont has just hidden the panel, so it is brought back by hand before its close
    // can be tried.
    panel->setActive(true);
    s->showAdPanel();
    t.run.seconds(1.0);
    // Closing copies the shown 0.45 into the hidden gauge, which makes the previewed cost final.
    EXPECT_FLOAT_EQ(t.hiddenGauge()->fillAmount(), 0.45f);
}

// A resumed stage whose saved power rounds to 0 empties both gauges and offers a video at once,
// whatever the zero offer's arming.
TEST(VideoOffer, AResumeAtEmptyPowerOffersAVideo) {
    // Rounding decides here too: 0.004 becomes 0.00 and offers, 0.006 becomes 0.01 and does not. A
    // stage already dead gets no offer, even at 0.
    struct Case {
        float saved;
        bool dead;
        bool offer;
    };
    for (const Case& c : {Case{0.004f, false, true}, Case{0.006f, false, false},
                          Case{0.0f, false, true}, Case{0.0f, true, false}}) {
        SCOPED_TRACE(std::to_string(c.saved) + (c.dead ? " dead" : ""));
        ModeWorld t;
        t.setTables(1, stageTable({}));
        t.store.setInt("Start", 1);
        t.store.setFloat("Power", c.saved);
        // The hook must be in place before enter, which runs it; the stage's flags can be set
        // there ahead of the check.
        t.onStartStg = [&](TestStage& s) {
            s.bDead = c.dead;
            s.bAdOrvidVideoPossible = false;
            s.chkAdOrvidVideo();
        };
        t.enter(1);
        ModeStage* s = t.st();
        EXPECT_EQ(s->bAdOrvidVideo, c.offer);
        EXPECT_EQ(offerGrayShown(t), c.offer);
        if (!c.offer) {
            // Without an offer the gauge keeps the saved value as it was: 0.006 is not replaced by
            // its rounded 0.01.
            EXPECT_FLOAT_EQ(t.gauge()->fillAmount(), c.saved);
            continue;
        }
        EXPECT_EQ(t.gauge()->fillAmount(), 0.0f);
        EXPECT_EQ(t.hiddenGauge()->fillAmount(), 0.0f);
        EXPECT_EQ(t.store.getFloat("Power"), 0.0f);
        const double took = secondsUntilPopUp(t);
        // One frame less than in the other tests, because this offer began inside enter, before
        // the clock was first read.
        EXPECT_GE(took, 3.0 - GameTestWorld::kFrame);
        EXPECT_LT(took, 3.0 + 2 * GameTestWorld::kFrame);
    }
}

TEST(VideoOffer, AResumeThatReplaysATalkShowsThePopUpOnceItsFirstLineIsRead) {
    ModeWorld t;
    // 20 characters at 0.1 s: the first line ends about 2.1 s after the start.
    t.setTables(1, stageTable({{{kColText, std::string(20, 'a')}, {kColControl, ""}}}));
    t.store.setInt("Start", 1);
    t.store.setFloat("Power", 0.0f);
    t.startRow = 1;
    t.onStartStg = [](TestStage& s) { s.chkAdOrvidVideo(); };
    t.enter(1);
    ASSERT_TRUE(offerGrayShown(t));
    bool shownOverTheLine = false;
    // The flag is updated at every step and stays set, so even a pop-up that showed for a single
    // frame over the line is caught.
    ASSERT_TRUE(t.run.until(
        [&] {
            shownOverTheLine =
                shownOverTheLine || (t.placed(kPopUp) && t.typer()->bAnimeStatusFirstLoad);
            return !t.typer()->bAnimeStatusFirstLoad;
        },
        5));
    EXPECT_FALSE(shownOverTheLine) << "not over the line being read";
    t.run.seconds(0.5);
    EXPECT_TRUE(t.placed(kPopUp));
}
