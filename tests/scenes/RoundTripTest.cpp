#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Sprite.h"
#include "tests/scenes/RoundTripStage.h"
#include "tests/scenes/SceneTestWorld.h"

using platform::SceneObject;

namespace {

constexpr const char* kStart = "UI Root/Panel01/StartButton";
constexpr const char* kCard = "UI Root/MiddleObj/StageTitle";

// The scene flow with the real scene data and loading scene; the Game scene is a stand-in
// stage that records what it finds at each visit.
struct RoundTrip : SceneTestWorld {
    RoundTripStage::Visits visits;

    explicit RoundTrip(const std::vector<std::pair<std::string, int>>& saved = {})
        : SceneTestWorld(saved) {
        RoundTripStage::registerIn(w.registry());
        w.provide<RoundTripStage::Visits>(&visits);
        w.resources().addScene("Game", RoundTripStage::kSceneJson);
    }
    RoundTripStage* stage() const {
        SceneObject* o = find("SceneManager");
        return o ? o->getComponent<RoundTripStage>() : nullptr;
    }
    std::string sprite(const std::string& path) const {
        SceneObject* o = find(path);
        auto* s = o ? o->getComponent<platform::Sprite>() : nullptr;
        return s ? s->spriteName() : "(none)";
    }
    // Taps the object as soon as it takes a tap (once the scene's blocker is down).
    bool tapWhenFree(const std::string& path, double seconds = 5.0) {
        return run.until([&] { return tap(path); }, seconds);
    }
    // Reads the opening to its end, tapping whenever the tap area shows.
    bool playOpening() {
        return run.until(
            [&] {
                if (w.sceneName() == "Opening" && find("UI Root/Tap")) tap("UI Root/Tap");
                return w.sceneName() == "Game";
            },
            120.0);
    }
};

}  // namespace

// New game → start → intro card → opening → stage 1 → clear → result → next → intro card of
// stage 2 → stage 2, with the store at every hop.
TEST(RoundTrip, NewGameThroughTheOpeningToStageOneAndOnToStageTwo) {
    RoundTrip t;
    t.enter("Title");
    ASSERT_TRUE(t.tapWhenFree(kStart));
    ASSERT_TRUE(t.until("GameStart"));
    EXPECT_TRUE(t.w.log().contains("Load Start => GameStart"));
    EXPECT_EQ(t.storeKeys(), keys({{"ChallengeStgNum", 0}, {"ClearStgNum", 0}}));
    EXPECT_EQ(t.app->iChallengeStgNum, 1);
    EXPECT_EQ(t.pp->iChallengeStgNum, 1);
    EXPECT_EQ(t.sprite(kCard), "start_1");

    ASSERT_TRUE(t.tapWhenFree(kCard));
    ASSERT_TRUE(t.until("Opening"));
    EXPECT_EQ(t.storeKeys(), keys({{"ChallengeStgNum", 0}, {"ClearStgNum", 0}}))
        << "the way to the opening keeps the store";
    ASSERT_TRUE(t.playOpening());

    ASSERT_EQ(t.visits.size(), 1u);
    EXPECT_EQ(t.visits[0].stage, 1);
    EXPECT_FALSE(t.visits[0].resumed);
    EXPECT_EQ(t.visits[0].storeAtEntry, keys({{"ChallengeStgNum", 0}, {"ClearStgNum", 0}}));
    t.run.frame();
    EXPECT_EQ(t.storeKeys(),
              (std::vector<std::string>{"ChallengeStgNum=1", "ClearStgNum=0", "FirstPlace2=2",
                                        "Start=1", "Talk1=1", "Talk1Chara4=1"}));

    t.stage()->setEndStg();
    ASSERT_TRUE(t.until("GameResult"));
    EXPECT_EQ(t.storeKeys(),
              (std::vector<std::string>{"ChallengeStgNum=2", "ClearStgNum=1", "FirstPlace2=2",
                                        "Talk1=1", "Talk1Chara4=1"}));
    EXPECT_EQ(t.sprite("UI Root/StageTitle"), "start_1");

    ASSERT_TRUE(t.tapWhenFree("UI Root/NextButton"));
    ASSERT_TRUE(t.until("GameStart"));
    EXPECT_EQ(t.app->iChallengeStgNum, 2);
    EXPECT_EQ(t.sprite(kCard), "start_2");
    EXPECT_EQ(t.storeKeys(),
              (std::vector<std::string>{"ChallengeStgNum=2", "ClearStgNum=1", "FirstPlace2=2",
                                        "Talk1=1", "Talk1Chara4=1"}))
        << "the result and the card write nothing";

    ASSERT_TRUE(t.tapWhenFree(kCard));
    ASSERT_TRUE(t.until("Game"));
    ASSERT_EQ(t.visits.size(), 2u);
    EXPECT_EQ(t.visits[1].stage, 2);
    EXPECT_FALSE(t.visits[1].resumed);
    EXPECT_EQ(t.visits[1].storeAtEntry, keys({{"ChallengeStgNum", 2}, {"ClearStgNum", 1}}))
        << "nothing of stage 1 reaches stage 2";
    EXPECT_EQ(t.w.log().errorCount(), 0);
}

// A lost stage 2 → game over → title: only the counters are left, and the start button plays
// stage 2 again from the beginning.
TEST(RoundTrip, GameOverLeadsBackToTheTitleAndTheLostStageBeginsAgain) {
    RoundTrip t({{"ClearStgNum", 1}, {"ChallengeStgNum", 2}, {"Start", 1}, {"Talk5", 5}});
    t.enter("Title");
    ASSERT_TRUE(t.tapWhenFree(kStart));
    ASSERT_TRUE(t.until("Game"));
    ASSERT_EQ(t.visits.size(), 1u);
    EXPECT_TRUE(t.visits[0].resumed);
    t.run.frame();

    t.stage()->startGameOver();
    ASSERT_TRUE(t.until("GameOver"));
    ASSERT_TRUE(t.tapWhenFree("UI Root/TitleButton"));
    ASSERT_TRUE(t.until("Title"));
    EXPECT_EQ(t.storeKeys(), keys({{"ChallengeStgNum", 2}, {"ClearStgNum", 1}}));

    ASSERT_TRUE(t.tapWhenFree(kStart));
    ASSERT_TRUE(t.until("Game"));
    ASSERT_EQ(t.visits.size(), 2u);
    EXPECT_EQ(t.visits[1].stage, 2);
    EXPECT_FALSE(t.visits[1].resumed);
    EXPECT_EQ(t.visits[1].storeAtEntry, keys({{"ChallengeStgNum", 2}, {"ClearStgNum", 1}}));
    EXPECT_EQ(t.w.log().errorCount(), 0);
}

// Stage 9 in progress → ending → title: the cleared count goes from 8 to 9, the logo shows the
// cleared form, and the next start begins stage 9 new.
TEST(RoundTrip, TheEndingLeadsBackToTheTitleAndMarksTheGameFinished) {
    RoundTrip t({{"ClearStgNum", 8}, {"ChallengeStgNum", 9}, {"Start", 1}, {"Event3", 3}});
    t.enter("Title");
    EXPECT_EQ(t.sprite("UI Root/Panel01/TitleLogo"), "top");
    ASSERT_TRUE(t.tapWhenFree(kStart));
    ASSERT_TRUE(t.until("Game"));
    EXPECT_TRUE(t.visits.at(0).resumed);
    EXPECT_EQ(t.visits[0].stage, 9);
    t.run.frame();

    t.stage()->startEnding();
    ASSERT_TRUE(t.until("Endding"));
    ASSERT_TRUE(t.tapWhenFree("UI Root/Review/close", 6.0));
    ASSERT_TRUE(t.tapWhenFree("UI Root/Bg"));
    ASSERT_TRUE(t.until("Title"));
    EXPECT_EQ(t.pp->iClearStgNum, 9);
    EXPECT_EQ(t.store.getInt("ClearStgNum"), 9);
    EXPECT_EQ(t.sprite("UI Root/Panel01/TitleLogo"), "top_clear");

    ASSERT_TRUE(t.tapWhenFree(kStart));
    ASSERT_TRUE(t.until("Game"));
    ASSERT_EQ(t.visits.size(), 2u);
    EXPECT_EQ(t.visits[1].stage, 9);
    EXPECT_FALSE(t.visits[1].resumed);
    EXPECT_EQ(t.visits[1].storeAtEntry, keys({{"ChallengeStgNum", 9}, {"ClearStgNum", 9}}));
    EXPECT_EQ(t.w.log().errorCount(), 0);
}

// Clear → result → title → start: the start button goes straight to the Game scene, and the
// next stage still starts from a store that holds only the two counters.
TEST(RoundTrip, AfterAClearTheStartButtonBeginsTheNextStageWithoutTheLastOnesKeys) {
    RoundTrip t({{"ClearStgNum", 0}, {"ChallengeStgNum", 1}, {"Start", 1}});
    t.enter("Title");
    ASSERT_TRUE(t.tapWhenFree(kStart));
    ASSERT_TRUE(t.until("Game"));
    t.run.frame();
    t.stage()->setEndStg();
    ASSERT_TRUE(t.until("GameResult"));
    ASSERT_TRUE(t.tapWhenFree("UI Root/TitleButton"));
    ASSERT_TRUE(t.until("Title"));
    EXPECT_EQ(t.storeKeys(),
              (std::vector<std::string>{"ChallengeStgNum=2", "ClearStgNum=1", "FirstPlace2=2",
                                        "Talk1=1", "Talk1Chara4=1"}));
    ASSERT_TRUE(t.tapWhenFree(kStart));
    ASSERT_TRUE(t.until("Game"));
    ASSERT_EQ(t.visits.size(), 2u);
    EXPECT_EQ(t.visits[1].stage, 2);
    EXPECT_EQ(t.visits[1].storeAtEntry, keys({{"ChallengeStgNum", 2}, {"ClearStgNum", 1}}));
}
