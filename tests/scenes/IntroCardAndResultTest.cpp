#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Sprite.h"
#include "scenes/GameResultManager.h"
#include "scenes/GameStartManager.h"
#include "tests/scenes/SceneTestWorld.h"

using platform::SceneObject;

namespace {

constexpr const char* kCard = "UI Root/MiddleObj/StageTitle";

std::string sprite(const SceneTestWorld& t, const std::string& path) {
    SceneObject* o = t.find(path);
    auto* s = o ? o->getComponent<platform::Sprite>() : nullptr;
    return s ? s->spriteName() : "(none)";
}

}  // namespace

// The card hands the stage on to the cache; stage 1 of a new game goes to the opening with
// the store as it is, anything else to the Game scene from a wiped store that keeps the two
// counters (written back at once, not only by the stage's start-up two scenes later).
TEST(IntroCard, LeadsToTheOpeningOrToTheGameFromAWipedStore) {
    struct Case {
        int stage;
        bool start;
        const char* scene;
        bool wiped;
    };
    const Case cases[] = {
        {1, false, "Opening", false},
        {1, true, "Game", true},
        {2, false, "Game", true},
        {5, true, "Game", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage) + (c.start ? " in progress" : ""));
        std::vector<std::pair<std::string, int>> saved{
            {"ClearStgNum", c.stage - 1}, {"ChallengeStgNum", 7}, {"FirstPlace2", 2}};
        if (c.start) saved.emplace_back("Start", 1);
        SceneTestWorld t(saved);
        t.stopAtLoad();
        t.app->iChallengeStgNum = c.stage;
        t.enter("GameStart");
        EXPECT_EQ(t.pp->iChallengeStgNum, c.stage);
        EXPECT_EQ(t.storeKeys(), keys(saved)) << "the card writes nothing itself";
        EXPECT_EQ(sprite(t, kCard), "start_" + std::to_string(c.stage));
        EXPECT_TRUE(t.playing("stageStart"));

        EXPECT_FALSE(t.tap(kCard)) << "blocked while the card fades in";
        t.run.seconds(GameStartManager::kBlockSeconds);
        ASSERT_TRUE(t.tap(kCard));
        EXPECT_EQ(t.plays("start"), 1);
        EXPECT_FALSE(t.tap(kCard)) << "one press only";
        ASSERT_TRUE(t.until("Load", 2.0));
        EXPECT_EQ(t.app->strLoadScene, c.scene);
        EXPECT_EQ(AudioManager::instance()->usedSlotCount(), 0);
        if (c.wiped)
            EXPECT_EQ(t.storeKeys(),
                      keys({{"ChallengeStgNum", c.stage}, {"ClearStgNum", c.stage - 1}}));
        else
            EXPECT_EQ(t.storeKeys(), keys(saved));
    }
}

TEST(IntroCard, AStageOutsideOneToNineBecomesTheNearestStage) {
    for (const auto& [stage, shown] : {std::pair{10, 9}, std::pair{0, 1}}) {
        SceneTestWorld t;
        t.app->iChallengeStgNum = stage;
        t.enter("GameStart");
        EXPECT_EQ(t.app->iChallengeStgNum, shown);
        EXPECT_EQ(t.pp->iChallengeStgNum, shown);
        EXPECT_EQ(sprite(t, kCard), "start_" + std::to_string(shown));
        EXPECT_EQ(t.w.log().errorCount(), 1);
    }
}

// After clearing stage 4 the stage number is 5: the card shows stage 4, "next" leads to the
// intro card of stage 5 and "title" back to the title.
TEST(ResultScene, ShowsTheClearedStageAndLeadsOnOrBack) {
    struct Case {
        const char* button;
        const char* scene;
    };
    for (const Case& c :
         {Case{"UI Root/NextButton", "GameStart"}, Case{"UI Root/TitleButton", "Title"}}) {
        SCOPED_TRACE(c.button);
        SceneTestWorld t({{"ClearStgNum", 4}, {"ChallengeStgNum", 5}});
        t.stopAtLoad();
        t.app->iChallengeStgNum = 5;
        t.enter("GameResult");
        EXPECT_EQ(sprite(t, "UI Root/StageTitle"), "start_4");
        EXPECT_TRUE(t.playing("stageClear"));
        EXPECT_TRUE(t.find("BlackFadeOut(Clone)")) << "the entry fade";
        EXPECT_FALSE(t.tap(c.button));
        t.run.seconds(GameResultManager::kBlockSeconds);
        EXPECT_FALSE(t.find("BlackFadeOut(Clone)")) << "gone once the card is in";
        ASSERT_TRUE(t.tap(c.button));
        EXPECT_FALSE(t.tap("UI Root/NextButton")) << "one press only";
        ASSERT_TRUE(t.until("Load", 2.0));
        EXPECT_EQ(t.app->strLoadScene, c.scene);
        EXPECT_EQ(t.app->iChallengeStgNum, 5);
        EXPECT_EQ(AudioManager::instance()->usedSlotCount(), 0);
        EXPECT_EQ(t.storeKeys(), keys({{"ChallengeStgNum", 5}, {"ClearStgNum", 4}}));
    }
}

// The stage-clear shortcut in stage 9 leaves the next stage at 10; "next" stays on stage 9.
TEST(ResultScene, NextAfterTheLastStageStaysAtStageNine) {
    SceneTestWorld t({{"ClearStgNum", 9}});
    t.pp->setPP("ChallengeStgNum", 10);
    t.app->iChallengeStgNum = 10;
    t.enter("GameResult");
    EXPECT_EQ(sprite(t, "UI Root/StageTitle"), "start_9");
    t.run.seconds(GameResultManager::kBlockSeconds);
    ASSERT_TRUE(t.tap("UI Root/NextButton"));
    ASSERT_TRUE(t.until("GameStart", 3.0));
    EXPECT_EQ(t.app->iChallengeStgNum, 9);
    EXPECT_EQ(sprite(t, kCard), "start_9");
}
