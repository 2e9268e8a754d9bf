#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/AlphaTween.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Sprite.h"
#include "scenes/EndingManager.h"
#include "scenes/GameOverManager.h"
#include "services/lib/BtnMng.h"
#include "tests/scenes/SceneTestWorld.h"

using platform::SceneObject;

namespace {

constexpr const char* kTitleButton = "UI Root/TitleButton";
constexpr const char* kBackground = "UI Root/Bg";

}  // namespace

// Leaving the game over wipes the lost stage's progress; the cleared count and the stage to
// play (at most 9, none for 0) are written back, so the same stage is played again.
TEST(GameOverScene, LeavingWipesTheLostStageAndKeepsBothCounters) {
    struct Case {
        int stage;
        std::vector<std::pair<std::string, int>> after;
    };
    const Case cases[] = {
        {4, {{"ChallengeStgNum", 4}, {"ClearStgNum", 3}}},
        {12, {{"ChallengeStgNum", 9}, {"ClearStgNum", 3}}},
        {0, {{"ClearStgNum", 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage));
        SceneTestWorld t({{"ClearStgNum", 3},
                          {"ChallengeStgNum", 4},
                          {"Start", 1},
                          {"Talk5", 5},
                          {"FirstPlace2", 2}});
        t.stopAtLoad();
        t.app->iChallengeStgNum = c.stage;
        t.enter("GameOver");
        EXPECT_TRUE(t.playing("kanasimi"));
        EXPECT_TRUE(t.find("BlackFadeOut(Clone)"));
        EXPECT_FALSE(t.tap(kTitleButton)) << "blocked while the scene fades in";
        t.run.seconds(GameOverManager::kBlockSeconds);
        ASSERT_TRUE(t.tap(kTitleButton));
        ASSERT_TRUE(t.tap(kTitleButton)) << "the button still takes the tap";
        EXPECT_EQ(t.plays("start"), 1) << "but a second one during the exit does nothing";
        t.run.seconds(0.3);
        EXPECT_TRUE(t.find("BlackFadeIn(Clone)"));
        EXPECT_LT(AudioManager::instance()->findSlot("kanasimi")->ASource->volume(),
                  GameOverManager::kMusicVolume);
        ASSERT_TRUE(t.until("Load", 2.0));
        EXPECT_EQ(t.app->strLoadScene, "Title");
        EXPECT_EQ(t.app->iClearStgNumber, 3);
        EXPECT_EQ(AudioManager::instance()->usedSlotCount(), 0);
        EXPECT_EQ(t.storeKeys(), keys(c.after));
    }
}

// Nothing but the end of the fade-in arms the way back: until then the background does
// nothing; then the review pop-up shows (covering the background) and, once it is closed, the
// background leads to the title. Leaving raises a cleared count of 8 to 9 and nothing else.
TEST(EndingScene, TheFadeInArmsTheWayBackAndLeavingMarksTheGameFinished) {
    struct Case {
        int cleared;
        int after;
    };
    for (const Case& c : {Case{8, 9}, Case{5, 5}, Case{9, 9}}) {
        SCOPED_TRACE("cleared " + std::to_string(c.cleared));
        SceneTestWorld t({{"ClearStgNum", c.cleared}, {"ChallengeStgNum", 9}, {"Start", 1}});
        t.stopAtLoad();
        t.enter("Endding");
        auto* bg = t.find(kBackground)->getComponent<MyLib::BtnMng>();
        EXPECT_FALSE(t.tap(kBackground)) << "blocked for 0.8 s";
        t.run.seconds(EndingManager::kBlockSeconds);
        ASSERT_TRUE(t.tap(kBackground)) << "free while the picture still fades in";
        EXPECT_EQ(bg->strFuncName, "");
        EXPECT_FALSE(t.find("UI Root/Review"));

        t.run.seconds(EndingManager::kEntryFadeSeconds - EndingManager::kBlockSeconds);
        EXPECT_EQ(bg->strFuncName, "moveTitleScene");
        EXPECT_TRUE(t.find("UI Root/Review"));
        EXPECT_FALSE(t.tap(kBackground)) << "the review pop-up covers the background";
        ASSERT_TRUE(t.tap("UI Root/Review/close"));
        EXPECT_FALSE(t.find("UI Root/Review"));
        EXPECT_EQ(bg->strFuncName, "moveTitleScene") << "closing the pop-up keeps the way back";

        ASSERT_TRUE(t.tap(kBackground));
        EXPECT_EQ(t.plays("button"), 1);
        EXPECT_EQ(t.store.getInt("ClearStgNum"), c.after);
        ASSERT_TRUE(t.tap(kBackground));
        EXPECT_EQ(t.plays("button"), 1) << "one way out at a time";
        auto* fade = t.find("BlackFadeIn(Clone)")->getComponent<platform::AlphaTween>();
        EXPECT_FLOAT_EQ(fade->duration(), EndingManager::kExitFadeSeconds);
        t.run.seconds(EndingManager::kLeaveSeconds - 0.1);
        EXPECT_EQ(t.w.sceneName(), "Endding");
        ASSERT_TRUE(t.until("Load", 0.5));
        EXPECT_EQ(t.app->strLoadScene, "Title");
        EXPECT_EQ(t.storeKeys(),
                  keys({{"ChallengeStgNum", 9}, {"ClearStgNum", c.after}, {"Start", 1}}));
        EXPECT_TRUE(AudioManager::instance()->findSlot("button"))
            << "this way keeps the sound slots";
    }
}

TEST(EndingScene, TheReviewButtonOpensTheStorePageOnce) {
    SceneTestWorld t({{"ClearStgNum", 8}});
    t.enter("Endding");
    t.run.seconds(EndingManager::kEntryFadeSeconds + 0.1);
    ASSERT_TRUE(t.tap("UI Root/Review/btn"));
    EXPECT_EQ(t.device.openedUrls().size(), 1u);
    EXPECT_EQ(t.find("UI Root/Review/btn")->getComponent<platform::Sprite>()->spriteName(),
              "Button_review_off");
    EXPECT_FALSE(t.tap("UI Root/Review/btn"));
    EXPECT_EQ(t.device.openedUrls().size(), 1u);
}

// The entry fade is where the way back is armed; without the fade's template the ending still
// arms it after the fade's time instead of trapping the player.
TEST(EndingScene, WithoutItsFadeTheWayBackIsStillArmed) {
    SceneTestWorld t;
    t.w.resources().addTemplate("Common/BlackFadeOut", R"({"name": "BlackFadeOut"})");
    t.enter("Endding");
    t.run.seconds(EndingManager::kEntryFadeSeconds + 0.1);
    EXPECT_EQ(t.find(kBackground)->getComponent<MyLib::BtnMng>()->strFuncName, "moveTitleScene");
}
