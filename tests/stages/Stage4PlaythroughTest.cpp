// The second trial played as a player plays it, on the shipped data: from stage 3's clear to its
// clear, and entered as a game whose next stage is 4 to its game overs; a quit in the middle
// resumes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/GameManager.h"
#include "platform/core/World.h"
#include "platform/store/PreferenceStore.h"
#include "platform/ui/Sprite.h"
#include "stages/trial/Stg4.h"
#include "tests/stages/PlayWorld.h"
#include "tools/autoplay/Route.h"

namespace {

// The stage is looked up afresh on each call and is null while the current scene has no Stg4. The
// route also passes through scenes without one, so callers test the result before using it.
Stg4* trial(PlayWorld& p) {
    platform::SceneObject* sm = p.w().find("SceneManager");
    return sm ? sm->getComponent<Stg4>() : nullptr;
}

// Picks between two bars: the hidden one holds the settled power, the shown one also carries
// previews of what is at stake. Nothing here is checked for null, so call it only while a
// SceneManager with a GameManager and both gauges is up.
float gauge(PlayWorld& p, bool hidden) {
    GameManager* g = p.w().find("SceneManager")->getComponent<GameManager>();
    platform::SceneObject* o = hidden ? g->goPowerGaugeHide.get() : g->goPowerGauge.get();
    return o->getComponent<platform::Sprite>()->fillAmount();
}

// False covers three cases: the court is gone, it has no such child, or the child's sprite is off.
bool overlayOn(Stg4& s, const char* name) {
    platform::SceneObject* court = s.goBgSaiban.get();
    platform::SceneObject* o = court ? court->findChild(name) : nullptr;
    return o && o->getComponent<platform::Sprite>()->enabled();
}

}  // namespace

TEST(Stage4Playthrough, FromStageThreesClearIntoTheCourtAndToItsClear) {
    PlayWorld p;
    std::string error;
    // The routes share one world, so each starts from the scene and keys the last one left. A
    // failure has to stop the test here, because the later routes would start from the wrong
    // place.
    for (const char* route :
         {"new-game", "stg1", "next-stage", "stg2", "next-stage", "stg3", "next-stage"})
        ASSERT_TRUE(p.play(route, error)) << route << ": " << error;
    EXPECT_EQ(p.value("ChallengeStgNum"), "4");
    std::vector<std::string> reached;
    float lowest = 1.0f;
    // Set after the earlier routes, so the minimum covers stg4 alone. It follows the shown bar,
    // which dips on previews as well as on real losses.
    p.player.onStep = [&](const autoplay::RouteStep&) {
        if (trial(p)) lowest = std::min(lowest, gauge(p, false));
    };
    p.player.onMark = [&](const std::string& mark) {
        reached.push_back(mark);
        Stg4* s = trial(p);
        EXPECT_NE(s, nullptr) << mark;
        // Returning false stops the route; the checks below all need the stage.
        if (!s) return false;
        SCOPED_TRACE(mark);
        if (mark == "where") {
            EXPECT_EQ(s->listItem.size(), 10u);
            EXPECT_EQ(p.value("Chara13"), "13");
            EXPECT_EQ(p.value("Talk16"), "16");
            EXPECT_NEAR(gauge(p, false), 0.7f, 1e-5) << "the question previews 0.3";
            EXPECT_TRUE(overlayOn(*s, "bg_saiban3"));
            EXPECT_FALSE(overlayOn(*s, "bg_saiban1"));
        } else if (mark == "present") {
            EXPECT_EQ(p.value("Talk89"), "89");
            EXPECT_TRUE(s->bFileMenuActive && s->bTeijiMode);
            // The right answer has put the 0.3 preview back, so the bar went 0.7, 1.0 and then 0.8
            // on opening the file.
            EXPECT_NEAR(gauge(p, false), 0.8f, 1e-5) << "the opening previews 0.2";
        } else if (mark == "picture") {
            EXPECT_TRUE(s->bFileMenuClear);
            EXPECT_NE(s->goWrongModeBg.get(), nullptr);
            EXPECT_NEAR(gauge(p, true), 0.8f, 1e-5) << "the wrong evidence cost 0.2";
        } else if (mark == "counsel") {
            EXPECT_TRUE(s->bUseItem9);
            EXPECT_EQ(p.value("UseItem9"), "9");
            EXPECT_EQ(p.value("Talk201"), "201");
            EXPECT_EQ(s->goBlackScreenStill.get(), nullptr) << "the cover went with row 131";
            // The settled power goes from 0.8 to 0.6 here, and the shown bar agrees with it
            // because no stake is open.
            EXPECT_NEAR(gauge(p, true), 0.6f, 1e-5) << "the missed point cost 0.2";
            EXPECT_NEAR(gauge(p, false), 0.6f, 1e-5) << "the hit gave the preview back";
        } else if (mark == "prank") {
            EXPECT_EQ(p.value("Talk281"), "281");
            EXPECT_TRUE(overlayOn(*s, "bg_saiban5"));
        } else if (mark == "second") {
            // The two bars stand 0.05 apart at this mark. Question 283 previews 0.2 but stakes
            // 0.25, so from 0.6 the shown bar drops to 0.4 and the settled one to 0.35.
            EXPECT_NEAR(gauge(p, true), 0.35f, 1e-5) << "the wrong answer cost 0.25";
            EXPECT_TRUE(s->bFileMenuSecond);
            EXPECT_NEAR(gauge(p, false), 0.4f, 1e-5) << "the step's first opening is free";
        } else if (mark == "closed") {
            EXPECT_EQ(p.value("Talk425"), "425");
            // The gap is gone: the shown bar has come down to the settled level seen at "second".
            EXPECT_NEAR(gauge(p, false), 0.35f, 1e-5);
        }
        return true;
    };
    ASSERT_TRUE(p.play("stg4", error)) << error;
    // The checks above run only when their mark comes up, so the full list in order proves that
    // none was skipped.
    EXPECT_EQ(reached, (std::vector<std::string>{"where", "present", "picture", "counsel", "prank",
                                                 "second", "closed"}));
    EXPECT_GT(lowest, 0.0f) << "no video needed";
    EXPECT_EQ(p.w().sceneName(), "GameResult");
    EXPECT_EQ(p.value("ClearStgNum"), "4");
    EXPECT_EQ(p.value("ChallengeStgNum"), "5");
    EXPECT_EQ(p.value("Talk444"), "444");
    EXPECT_EQ(p.errors(), std::vector<std::string>{});
}

TEST(Stage4Playthrough, TurningTheCatDownTwiceEndsInTheGameOver) {
    // A fresh world seeded with stage 4 as the next stage; "enter-stage" must run before a stage
    // route can.
    PlayWorld p(std::nullopt, nextStage(4));
    std::string error;
    ASSERT_TRUE(p.play("enter-stage", error)) << error;
    ASSERT_TRUE(p.play("stg4-gameover", error)) << error;
    EXPECT_EQ(p.w().sceneName(), "GameOver");
    EXPECT_EQ(p.value("Talk499"), "499");
    // A lost trial leaves the cleared stage at 3.
    EXPECT_EQ(p.value("ClearStgNum"), "3");
    EXPECT_EQ(p.errors(), std::vector<std::string>{});
}

TEST(Stage4Playthrough, SpendingThePowerOnWrongAnswersEndsInThePowerOutGameOver) {
    PlayWorld p(std::nullopt, nextStage(4));
    std::string error;
    ASSERT_TRUE(p.play("enter-stage", error)) << error;
    p.player.onMark = [&](const std::string& mark) {
        SCOPED_TRACE(mark);
        if (mark == "low") {
            // 0.1 is less than the smallest stake in the trial, 0.2, so one more miss empties the
            // gauge.
            EXPECT_NEAR(gauge(p, true), 0.1f, 1e-5);
        }
        return true;
    };
    ASSERT_TRUE(p.play("stg4-powerout", error)) << error;
    EXPECT_EQ(p.w().sceneName(), "GameOver");
    EXPECT_EQ(p.value("Talk514"), "514");
    EXPECT_EQ(p.errors(), std::vector<std::string>{});
}

// Quit once the contradiction is found, before any presentation of the second step; a new
// game over the same store goes back to the last save point and plays on to the clear, the
// second step's replies applying at once.
TEST(Stage4Playthrough, AQuitAfterTheContradictionResumesAtTheLastSavePoint) {
    // Declared outside the block because it carries the first game's keys into the second world
    // after the first world is destroyed.
    std::function<void(platform::PreferenceStore&)> saved;
    std::string error;
    {
        PlayWorld p(std::nullopt, nextStage(4));
        ASSERT_TRUE(p.play("enter-stage", error)) << error;
        // Refusing the mark "counsel" plays the quit: the route stops there and play reports
        // false, which the next line expects.
        p.player.onMark = [](const std::string& mark) { return mark != "counsel"; };
        EXPECT_FALSE(p.play("stg4", error));
        EXPECT_EQ(p.value("UseItem9"), "9");
        saved = p.saved();
    }
    PlayWorld q(std::nullopt, saved);
    ASSERT_TRUE(q.play("enter-stage", error)) << error;
    q.run.frame();
    Stg4* s = trial(q);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->iFirstStartFlg, 1);
    EXPECT_EQ(s->iTalkSaveLastNum, 201);
    EXPECT_TRUE(s->bUseItem9) << "read back from its key";
    // The same 0.6 that the unbroken playthrough has at "counsel", so quitting neither refunds nor
    // repeats a cost.
    EXPECT_NEAR(gauge(q, true), 0.6f, 1e-5) << "the power saved with the row";
    autoplay::Route readOn;
    ASSERT_TRUE(autoplay::parseRoute("resume", "talk\n", readOn, error)) << error;
    ASSERT_TRUE(q.player.play(readOn, error)) << error;  // the replayed row leads to 204
    // The third argument takes the route up from the "counsel" mark, as the steps before it were
    // played in the first game.
    ASSERT_TRUE(q.play("stg4", error, "counsel")) << error;
    EXPECT_EQ(q.w().sceneName(), "GameResult");
    EXPECT_EQ(q.errors(), std::vector<std::string>{});
}
