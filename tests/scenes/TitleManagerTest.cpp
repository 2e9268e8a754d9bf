/*
 * Tests the title scene, mostly with real taps on its buttons and in places with direct
 * TitleManager calls that get past the colliders. A test seeds the store through SceneTestWorld,
 * enters "Title", acts, and then reads the store, the managers and the live objects. Tests that
 * leave the title call stopAtLoad() first, so the flow rests in an empty "Load" scene while
 * strLoadScene still tells where it was heading. Pop-ups and help pages are made at run time,
 * which is why their paths start with a "(Clone)" name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/BoxCollider.h"
#include "platform/ui/ScaleTween.h"
#include "platform/ui/Sprite.h"
#include "scenes/TitleManager.h"
#include "tests/scenes/SceneTestWorld.h"

using platform::SceneObject;

namespace {

constexpr const char* kStart = "UI Root/Panel01/StartButton";
constexpr const char* kStageSelect = "UI Root/Panel01/StageSelectButton";
constexpr const char* kMenu = "UI Root/Panel01/MenuButton";
constexpr const char* kHelp = "UI Root/Panel01/HelpButton";

// Null when the current scene has no SceneManager object or that object carries no TitleManager,
// so call it only while the title is loaded.
TitleManager* title(const SceneTestWorld& t) {
    SceneObject* o = t.find("SceneManager");
    return o ? o->getComponent<TitleManager>() : nullptr;
}

// Counting shows a duplicate that find() would hide, since a lookup by path hands back just one
// object.
int countNamed(const SceneTestWorld& t, const std::string& name) {
    int n = 0;
    for (SceneObject* o : t.w.allObjects())
        if (o->name() == name) ++n;
    return n;
}

// False also when the object or its sprite is missing, so assert that the object exists where the
// difference matters. colliderEnabled() works the same way.
bool spriteEnabled(SceneObject* o) {
    auto* s = o ? o->getComponent<platform::Sprite>() : nullptr;
    return s && s->enabled();
}

bool colliderEnabled(SceneObject* o) {
    auto* c = o ? o->getComponent<platform::BoxCollider>() : nullptr;
    return c && c->enabled();
}

}  // namespace

// The start button, through the real tap, for every kind of store the title can meet. A stage
// key ("FirstPlace2") shows whether the store was wiped; both counters are always written back,
// the stage counter as the stage about to be played when the Game scene follows.
TEST(TitleStartButton, ChoosesStageSceneAndStoreFromTheCountersAndStart) {
    struct Case {
        const char* why;
        int cleared;    // -1: no key
        int challenge;  // -1: no key
        bool start;
        int stage;
        const char* scene;
        bool wiped;
        int written;  // "ChallengeStgNum" afterwards
    };
    // The saved stage is kept if it is between 1 and cleared + 1; otherwise the next stage is
    // played, at most 9. With 3 cleared, a saved 0 or 6 gives 4, while 2 stays 2. Progress
    // survives only if "Start" is set and belongs to the stage being played, so the saved 6 is
    // wiped even with "Start". The finished game (9, 9) is wiped as well, but a replay of stage 3
    // after the ending goes on.
    const Case cases[] = {
        {"first launch", -1, -1, false, 1, "GameStart", true, 0},
        {"stage 1 in progress", 0, 1, true, 1, "Game", false, 1},
        {"stage 1 in progress, no stage saved", 0, 0, true, 1, "Game", false, 1},
        {"nothing cleared, another stage's progress", 0, 4, true, 1, "GameStart", true, 4},
        {"next stage in progress", 3, 4, true, 4, "Game", false, 4},
        {"next stage, begun new after a clear", 3, 4, false, 4, "Game", true, 4},
        {"replay in progress", 3, 2, true, 2, "Game", false, 2},
        {"replay saved but not begun", 3, 2, false, 2, "Game", true, 2},
        {"no stage saved (after a reset and a quit)", 3, 0, false, 4, "Game", true, 4},
        {"no stage saved, progress kept", 3, 0, true, 4, "Game", false, 4},
        {"progress of a stage past the next one", 3, 6, true, 4, "Game", true, 4},
        {"game finished", 9, 9, true, 9, "Game", true, 9},
        {"game finished, nothing in progress", 9, 9, false, 9, "Game", true, 9},
        {"last stage in progress", 8, 9, true, 9, "Game", false, 9},
        {"replay after the ending", 9, 3, true, 3, "Game", false, 3},
        {"after clearing stage 1", 1, 2, false, 2, "Game", true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<std::pair<std::string, int>> saved{{"FirstPlace2", 2}};
        // A negative number leaves the key out altogether, so a missing key is tested apart from a
        // stored 0.
        if (c.cleared >= 0) saved.emplace_back("ClearStgNum", c.cleared);
        if (c.challenge >= 0) saved.emplace_back("ChallengeStgNum", c.challenge);
        if (c.start) saved.emplace_back("Start", 1);
        SceneTestWorld t(saved);
        t.stopAtLoad();
        t.enter("Title");

        ASSERT_TRUE(t.tap(kStart));
        EXPECT_TRUE(t.find("UI Root/AllNotActive")) << "the blocker goes up at once";
        EXPECT_FALSE(t.tap(kMenu)) << "nothing else takes a tap once the start is pressed";
        ASSERT_TRUE(t.until("Load", 5.0));
        EXPECT_EQ(t.app->strLoadScene, c.scene);
        EXPECT_EQ(t.app->iChallengeStgNum, c.stage);

        // A missing counter is written back as 0, as in the first launch case.
        const int cleared = c.cleared < 0 ? 0 : c.cleared;
        std::vector<std::pair<std::string, int>> expected{{"ChallengeStgNum", c.written},
                                                          {"ClearStgNum", cleared}};
        // A wipe takes "Start" and the stage key together; when the store is kept, both must come
        // through unchanged.
        if (!c.wiped) {
            expected.emplace_back("FirstPlace2", 2);
            if (c.start) expected.emplace_back("Start", 1);
        }
        EXPECT_EQ(t.storeKeys(), keys(expected)) << (c.wiped ? "wiped" : "kept");
        EXPECT_EQ(t.w.log().errorCount(), 0);
    }
}

TEST(TitleStartButton, PopsTheButtonAndFadesTheMusicBeforeLeaving) {
    SceneTestWorld t;
    t.stopAtLoad();
    t.enter("Title");
    EXPECT_TRUE(t.playing("title"));
    ASSERT_TRUE(t.tap(kStart));
    auto* pop = t.find(kStart)->getComponent<platform::ScaleTween>();
    ASSERT_TRUE(pop);
    // The tap has already stepped a frame, so the tween must be running by now without further
    // waiting.
    EXPECT_TRUE(pop->isPlaying());
    EXPECT_EQ(t.plays("start"), 1);
    // 1.1 s is just over 35 frames of 1/32 s, which takes the clock safely past the 32nd frame,
    // where 1 s is reached.
    t.run.seconds(1.1);
    EXPECT_TRUE(t.find("BlackFadeIn(Clone)")) << "the exit fade is placed after 1 s";
    ASSERT_TRUE(t.until("Load", 3.0));
    EXPECT_EQ(AudioManager::instance()->usedSlotCount(), 0)
        << "every sound slot is freed on the way out";
}

// Stage buttons 1..c+1 are unlocked (all nine from c = 8 on); a locked one shows its mark and
// takes no tap.
TEST(TitleStageSelect, UnlocksTheClearedStagesAndTheNextOneOnly) {
    struct Case {
        int cleared;
        int unlocked;
    };
    // The expected count is cleared + 1, capped at nine: 7 gives 8, while 8 and 9 both give 9.
    const Case cases[] = {{0, 1}, {1, 2}, {3, 4}, {7, 8}, {8, 9}, {9, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE("cleared " + std::to_string(c.cleared));
        EXPECT_EQ(TitleManager::unlockedStageCount(c.cleared), c.unlocked);
        SceneTestWorld t({{"ClearStgNum", c.cleared}});
        t.stopAtLoad();
        t.enter("Title");
        ASSERT_TRUE(t.tap(kStageSelect));
        for (int k = 1; k <= TitleManager::kStageButtons; ++k) {
            const std::string button = "PopUpContinue(Clone)/Btns/stg" + std::to_string(k) + "Btn";
            SceneObject* b = t.find(button);
            ASSERT_TRUE(b) << k;
            // With 3 cleared, 4 are unlocked: button 4 has its collider on and its mark hidden,
            // button 5 the reverse.
            const bool locked = k > c.unlocked;
            EXPECT_EQ(spriteEnabled(b->findChild("Lock" + std::to_string(k))), locked) << k;
            EXPECT_EQ(colliderEnabled(b), !locked) << k;
            // The manager must hold this very object, since it sets locks through its own
            // references and not by path.
            EXPECT_EQ(title(t)->stageButton(k)->get(), b) << k;
        }
    }
    // Counts outside 0 to 9 unlock nothing; they are not clamped to the nearest valid count.
    EXPECT_EQ(TitleManager::unlockedStageCount(-1), 0);
    EXPECT_EQ(TitleManager::unlockedStageCount(10), 0);
}

TEST(TitleStageSelect, ALockedStageCannotBeChosen) {
    // Two cleared stages unlock three buttons, so button 5 is locked and the stage in progress, 3,
    // is the last one open.
    SceneTestWorld t({{"ClearStgNum", 2}, {"ChallengeStgNum", 3}, {"Start", 1}});
    t.stopAtLoad();
    t.enter("Title");
    ASSERT_TRUE(t.tap(kStageSelect));
    EXPECT_FALSE(t.tap("PopUpContinue(Clone)/Btns/stg5Btn")) << "the locked button takes no tap";
    // Nor does a call that bypasses the button.
    for (const char* arg : {"5", "0", "x", ""}) {
        // "5" is past the three unlocked stages, "0" is below the first, and "x" and the empty
        // text are not numbers. Each call is refused with one logged error, hence the four counted
        // below, and none puts up the blocker.
        title(t)->setStartStg({arg});
        EXPECT_FALSE(t.find("UI Root/AllNotActive")) << arg;
    }
    EXPECT_EQ(t.w.log().errorCount(), 4);
    // An accepted choice reaches the loading scene within 3 s, so waiting that long shows that no
    // exit was started unseen.
    t.run.seconds(3.0);
    EXPECT_EQ(t.w.sceneName(), "Title");
    // "Start" is still there, so the refused calls did not wipe the progress either.
    EXPECT_EQ(t.storeKeys(), keys({{"ChallengeStgNum", 3}, {"ClearStgNum", 2}, {"Start", 1}}));
    ASSERT_TRUE(t.tap("PopUpContinue(Clone)/Close"));
    EXPECT_FALSE(t.find("PopUpContinue(Clone)"));
    EXPECT_FALSE(title(t)->goPopUpContinue) << "found again when the stage select next opens";
}

TEST(TitleStageSelect, AChosenStageBeginsNewThroughTheIntroCard) {
    // Stage 4 is in progress and stage 2 gets chosen. The start button would carry on with stage 4
    // in "Game"; a choice here drops that progress and goes to "GameStart" instead.
    SceneTestWorld t(
        {{"ClearStgNum", 3}, {"ChallengeStgNum", 4}, {"Start", 1}, {"FirstPlace2", 2}});
    t.stopAtLoad();
    t.enter("Title");
    ASSERT_TRUE(t.tap(kStageSelect));
    ASSERT_TRUE(t.tap("PopUpContinue(Clone)/Btns/stg2Btn"));
    EXPECT_TRUE(t.find("UI Root/AllNotActive"));
    ASSERT_TRUE(t.until("Load", 3.0));
    EXPECT_EQ(t.app->strLoadScene, "GameStart");
    EXPECT_EQ(t.app->iChallengeStgNum, 2);
    // Choosing an earlier stage must not lower the number of cleared stages.
    EXPECT_EQ(t.app->iClearStgNumber, 3);
    // "ChallengeStgNum" keeps its value until the intro card hands the choice on.
    EXPECT_EQ(t.storeKeys(), keys({{"ChallengeStgNum", 4}, {"ClearStgNum", 3}}));
}

TEST(TitlePopUps, TwoQuickTapsOpenOnePopUpAndAnOpenPopUpCoversTheOpeners) {
    SceneTestWorld t;
    t.enter("Title");
    TitleManager* m = title(t);
    // Set before the menu opens, so the sprite checked below shows that the pop-up takes on the
    // current setting when it is created.
    t.app->bVibeStatus = false;
    // Called directly with no frame in between, so no time passes and the second call falls inside
    // the guard.
    m->popUpMenuObj();
    m->popUpMenuObj();
    EXPECT_EQ(countNamed(t, "PopUpTitleMenu(Clone)"), 1)
        << "within 0.21 s the second call does nothing";
    SceneObject* menu = m->goPopUpObj.get();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->parent(), t.find("UI Root/PopUpParent"));
    EXPECT_EQ(t.find("vibe")->getComponent<platform::Sprite>()->spriteName(), "vibe_off");
    EXPECT_FALSE(t.find("UI Root/Panel01/Particle")) << "the particles hide behind a pop-up";

    // 0.3 s is longer than the 0.21 s guard, so the taps refused below are stopped by the pop-up
    // covering the buttons and not by the guard.
    t.run.seconds(0.3);
    for (const char* opener : {kStageSelect, kMenu, kHelp, kStart})
        EXPECT_FALSE(t.tap(opener)) << opener;
    m->popUpContinueObj();  // past the guard, yet the open pop-up keeps its place
    EXPECT_EQ(m->goPopUpObj.get(), menu);
    // The refused call must not leave a stray stage select in the world either.
    EXPECT_EQ(countNamed(t, "PopUpContinue(Clone)"), 0);

    ASSERT_TRUE(t.tap("PopUpTitleMenu(Clone)/Close"));
    // The reference must be empty once the pop-up closes, because a filled one keeps the next
    // pop-up from opening. The stage select tapped below opens without any extra wait.
    EXPECT_FALSE(m->goPopUpObj);
    EXPECT_EQ(t.plays("cancel"), 1);
    EXPECT_TRUE(t.find("UI Root/Panel01/Particle"));
    ASSERT_TRUE(t.tap(kStageSelect));
    EXPECT_TRUE(t.find("PopUpContinue(Clone)"));
}

TEST(TitlePopUps, MenuButtonsReachTheirManagers) {
    SceneTestWorld t;
    t.enter("Title");
    ASSERT_TRUE(t.tap(kMenu));
    ASSERT_TRUE(t.tap("PopUpTitleMenu(Clone)/vibe"));
    // A single tap turns the setting off, so it is on when the world starts; the button's sprite
    // has to follow in the same frame.
    EXPECT_FALSE(t.app->bVibeStatus);
    EXPECT_EQ(t.find("vibe")->getComponent<platform::Sprite>()->spriteName(), "vibe_off");
    ASSERT_TRUE(t.tap("PopUpTitleMenu(Clone)/Mail"));
    // The recording device keeps the address instead of opening it, so only the number of requests
    // is checked.
    EXPECT_EQ(t.device.openedUrls().size(), 1u);
}

TEST(TitleHelp, StepsThroughThreePagesAndStartsAgainAtPageOne) {
    SceneTestWorld t;
    t.enter("Title");
    TitleManager* m = title(t);
    ASSERT_TRUE(t.tap(kHelp));
    SceneObject* page = m->goHelp.get();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->parent(), t.find("UI Root/HelpParent"));
    SceneObject* gray = m->goGrayScreen.get();
    ASSERT_TRUE(gray);
    EXPECT_TRUE(gray->activeInHierarchy());
    EXPECT_EQ(gray->getComponent<platform::Sprite>()->depth(), TitleManager::kHelpGrayDepth);
    EXPECT_FALSE(t.tap(kStart)) << "the gray cover blocks the title";

    // Reads the sprite afresh on every call, since the same object changes its picture from page
    // to page. It must not be called once HelpReset has closed the page; the reopened help is read
    // through goHelp instead.
    const auto pageSprite = [&] { return page->getComponent<platform::Sprite>()->spriteName(); };
    EXPECT_EQ(pageSprite(), "help1");
    // HelpReset cannot be tapped before the last page. On page 3 the two buttons trade places:
    // HelpNext is no longer found and HelpReset is shown.
    EXPECT_FALSE(colliderEnabled(t.find("HelpMain(Clone)/HelpReset")));
    ASSERT_TRUE(t.tap("HelpMain(Clone)/HelpNext"));
    EXPECT_EQ(pageSprite(), "help2");
    ASSERT_TRUE(t.tap("HelpMain(Clone)/HelpNext"));
    EXPECT_EQ(pageSprite(), "help3");
    EXPECT_FALSE(t.find("HelpMain(Clone)/HelpNext"));
    SceneObject* reset = t.find("HelpMain(Clone)/HelpReset");
    EXPECT_TRUE(spriteEnabled(reset));
    ASSERT_TRUE(t.tap("HelpMain(Clone)/HelpReset"));
    // Closing has to clear the page, the gray cover and the counter together; a counter left at 3
    // would not match the first page shown on reopening.
    EXPECT_FALSE(m->goHelp);
    EXPECT_FALSE(m->goGrayScreen);
    EXPECT_EQ(m->iHelpCounter, 1);

    ASSERT_TRUE(t.tap(kHelp));
    EXPECT_EQ(m->goHelp->getComponent<platform::Sprite>()->spriteName(), "help1");
    EXPECT_TRUE(t.find("HelpMain(Clone)/HelpNext"));
    // Called directly because the gray cover would stop a second tap on the help button.
    m->showHelp();
    EXPECT_EQ(countNamed(t, "HelpMain(Clone)"), 1) << "one page at a time";

    // A step past the pages stays on the last page.
    m->setNextHelp({"5"});
    // The step of 5 goes past the third page and is held at kHelpPages; "two" is not a number and
    // leaves the counter where it is. Each call logs one error, which makes the two counted at the
    // end.
    EXPECT_EQ(m->iHelpCounter, TitleManager::kHelpPages);
    m->setNextHelp({"two"});
    EXPECT_EQ(m->iHelpCounter, TitleManager::kHelpPages);
    EXPECT_EQ(t.w.log().errorCount(), 2);
}

TEST(TitleFirstFrame, ShowsTheClearedLogoOnlyOnceAllNineAreCleared) {
    // The values lie on either side of the limit: 8 cleared stages still show the plain logo, and
    // the ninth changes it.
    for (const auto& [cleared, logo] : {std::pair{8, "top"}, std::pair{9, "top_clear"}}) {
        SceneTestWorld t({{"ClearStgNum", cleared}});
        t.enter("Title");
        EXPECT_EQ(
            t.find("UI Root/Panel01/TitleLogo")->getComponent<platform::Sprite>()->spriteName(),
            logo);
        // The slot is looked up by clip name after the first frame, with no tap made, so the music
        // and the three effects below must be registered as the scene starts.
        const SoundClass* music = AudioManager::instance()->findSlot("title");
        ASSERT_TRUE(music);
        EXPECT_EQ(music->enSoundType, enumSoundType::BGM);
        EXPECT_TRUE(music->ASource->loop());
        EXPECT_FLOAT_EQ(music->ASource->volume(), TitleManager::kMusicVolume);
        for (const char* se : {"start", "cancel", "button"})
            EXPECT_TRUE(AudioManager::instance()->findSlot(se)) << se;
    }
}
