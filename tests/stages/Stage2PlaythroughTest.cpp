// The first trial played as a player plays it, on the shipped data: on from stage 1's clear
// through its result and the intro card into the court, to its clear and to its game over.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/GameManager.h"
#include "platform/core/World.h"
#include "platform/store/PreferenceStore.h"
#include "platform/ui/Sprite.h"
#include "stages/trial/Stg2.h"
#include "tests/stages/PlayWorld.h"

namespace {

// Looks the stage up afresh on each call, since the scene changes during a play. The result is
// null when there is no SceneManager or it carries no Stg2, so callers check it.
Stg2* trial(PlayWorld& p) {
    platform::SceneObject* sm = p.w().find("SceneManager");
    return sm ? sm->getComponent<Stg2>() : nullptr;
}

// Reads the visible gauge, which can stand below the stored "Power" while a cost is only
// previewed. It checks no pointer, so it may be called only while the scene has a GameManager and
// its gauge.
float shownPower(PlayWorld& p) {
    GameManager* g = p.w().find("SceneManager")->getComponent<GameManager>();
    return g->goPowerGauge->getComponent<platform::Sprite>()->fillAmount();
}

}  // namespace

TEST(Stage2Playthrough, FromStageOnesClearIntoTheCourtAndToItsClear) {
    PlayWorld p;
    std::string error;
    ASSERT_TRUE(p.play("new-game", error)) << error;
    ASSERT_TRUE(p.play("stg1", error)) << error;
    ASSERT_TRUE(p.play("next-stage", error)) << error;
    EXPECT_EQ(p.value("Talk147"), "") << "the card wiped stage 1's keys on its way into the court";
    EXPECT_EQ(p.value("ChallengeStgNum"), "2");

    std::vector<std::string> reached;
    // Called at each mark of the played route; returning false stops the play, which then reports
    // failure. The lambda captures locals by reference, so they have to outlive every play made
    // with it.
    p.player.onMark = [&](const std::string& mark) {
        reached.push_back(mark);
        Stg2* s = trial(p);
        EXPECT_NE(s, nullptr) << mark;
        // EXPECT_NE lets the lambda run on, and ASSERT cannot be used in one that returns a value,
        // so this line keeps the checks below from using a null stage.
        if (!s) return false;
        if (mark == "topics") {
            EXPECT_EQ(p.value("Talk94"), "94");
            EXPECT_EQ(p.value("Talk103"), "103");
            EXPECT_TRUE(s->goBgSaiban->findChild("bg_saiban2")
                            ->getComponent<platform::Sprite>()
                            ->enabled());
        } else if (mark == "suicide") {
            // Items stand in the order received, not by number: the two starting ones first, then
            // those handed out during the talks.
            EXPECT_EQ(s->listItem, (std::vector<std::string>{"Item1", "Item2", "Item5", "Item3",
                                                             "Item4", "Item6"}));
            EXPECT_EQ(p.value("Talk208"), "208");
            EXPECT_EQ(p.value("PlaceButton2"), "2");
        } else if (mark == "present") {
            EXPECT_EQ(p.value("Talk236"), "236");
            EXPECT_NEAR(std::stof(p.value("Power")), 0.8f, 1e-5) << "the wrong answer cost 0.2";
            EXPECT_TRUE(s->bFileMenuActive && s->bTeijiMode);
            // The wrong answer left 1.0 - 0.2 = 0.8 in the store; opening the file lowers only the
            // shown gauge, to 0.8 - 0.15 = 0.65.
            EXPECT_NEAR(shownPower(p), 0.65f, 1e-5) << "the file's opening previews 0.15";
        } else if (mark == "picture") {
            EXPECT_TRUE(s->bQuestionActClear);
            EXPECT_NE(s->goWrongModeBg.get(), nullptr);
        } else if (mark == "reasoning") {
            EXPECT_EQ(p.value("Talk287"), "287");
            EXPECT_EQ(p.value("Talk305"), "305");
        }
        return true;
    };
    ASSERT_TRUE(p.play("stg2", error)) << error;
    // Comparing the whole list catches a mark that was skipped, repeated or out of order; the
    // checks in the lambda say nothing about a mark that never came.
    EXPECT_EQ(reached,
              (std::vector<std::string>{"topics", "suicide", "present", "picture", "reasoning"}));
    EXPECT_EQ(p.w().sceneName(), "GameResult");
    EXPECT_EQ(p.value("ClearStgNum"), "2");
    EXPECT_EQ(p.value("ChallengeStgNum"), "3");
    EXPECT_EQ(p.value("Start"), "");
    EXPECT_EQ(p.value("Talk375"), "375");
    EXPECT_EQ(p.errors(), std::vector<std::string>{});
}

TEST(Stage2Playthrough, InsistingOnSuicideEndsInTheGameOver) {
    PlayWorld p;
    std::string error;
    ASSERT_TRUE(p.play("new-game", error)) << error;
    ASSERT_TRUE(p.play("stg1", error)) << error;
    ASSERT_TRUE(p.play("next-stage", error)) << error;
    ASSERT_TRUE(p.play("stg2-gameover", error)) << error;
    EXPECT_EQ(p.w().sceneName(), "GameOver");
    EXPECT_EQ(p.value("ClearStgNum"), "1");
    EXPECT_EQ(p.errors(), std::vector<std::string>{});
}

TEST(Stage2Playthrough, AResumedTrialKeepsItsFileAndItsLastSavePoint) {
    std::function<void(platform::PreferenceStore&)> saved;
    std::string error;
    {
        // Stage 2 played up to its present step; then the game is gone.
        PlayWorld p(std::nullopt, nextStage(2));
        ASSERT_TRUE(p.play("enter-stage", error)) << error;
        p.player.onMark = [](const std::string& mark) { return mark != "present"; };
        EXPECT_FALSE(p.play("stg2", error));
        EXPECT_EQ(p.value("Talk236"), "236");
        // Taken before the block destroys p: the function carries the store's content over to the
        // second world.
        saved = p.saved();
    }
    PlayWorld q(std::nullopt, saved);
    ASSERT_TRUE(q.play("enter-stage", error)) << error;
    q.run.frame();
    Stg2* s = trial(q);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->iFirstStartFlg, 1);
    EXPECT_EQ(s->iTalkSaveLastNum, 236);
    EXPECT_EQ(s->iNowBg, 12);
    std::vector<std::string> filed;
    for (int n = 1; n <= 24; ++n)
        if (q.has("Chara" + std::to_string(n))) filed.push_back("Chara" + std::to_string(n));
    EXPECT_EQ(s->listChara, filed) << "the file comes back from its keys";
    // Two empty lists would pass the comparison above, so one entry known from the trial's start
    // must be there.
    EXPECT_NE(std::find(filed.begin(), filed.end(), "Chara13"), filed.end());
    EXPECT_EQ(q.errors(), std::vector<std::string>{});
}
