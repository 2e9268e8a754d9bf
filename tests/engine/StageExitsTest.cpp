/*
 * Drives a simulated Game scene out through its exits and checks what is saved, blocked, faded and
 * loaded next. A test writes a stage table and often the cached counters into a ModeWorld, then
 * enters the stage. Where the departure itself matters, the exit call goes to leave(), which steps
 * the world until the scene changes and returns what it saw on the way. The destination and the
 * saved values are read afterwards from the world's app and store. Tables, counters and start
 * hooks are set before enter(), since the stage picks them up as it starts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "ModeTestWorld.h"
#include "engine/TypingText.h"
#include "platform/ui/AlphaTween.h"

using namespace ScriptColumn;

using namespace platform;

namespace {

// Rows every exit case can reach.
constexpr int kStgEndRow = 1;
constexpr int kEnddingRow = 2;
constexpr int kGameOverRow = 3;
constexpr int kPlainRow = 4;

// The order of the rows must match the row constants above. Row 0 is the header that stageTable()
// writes, so the first row listed here is row 1, the one kStgEndRow names.
std::string exitTable() {
    return stageTable({{{kColText, "Cleared"}, {kColControl, "StgEnd"}, {kColSpeed, "StgEnd"}},
                       {{kColText, "The end"}, {kColControl, "Endding"}},
                       {{kColText, "Too bad"}, {kColControl, "GameOver"}},
                       {{kColText, "Hello"}, {kColControl, ""}}});
}

// Fades to black placed under the bottom layer and playing.
int playingFadesToBlack(const ModeWorld& t) {
    GameManager* g = t.gm();
    // Without a manager or its bottom layer there is nothing to count, so the answer is 0 rather
    // than a failure.
    if (!g || !g->goBottomObj) return 0;
    int n = 0;
    // A fade counts only while it is alive and its tween is enabled, so one that has finished or
    // is being destroyed does not make a single exit look like two.
    for (SceneObject* c : g->goBottomObj->children())
        if (!c->isDestroyed() && c->name() == "BlackFadeIn(Clone)" &&
            c->getComponent<AlphaTween>()->enabled())
            ++n;
    return n;
}

struct Leaving {
    // Stays -1 when the scene does not change in time. The expected waits start at 0, so the
    // lower-bound check on this value then fails by itself.
    double seconds = -1;  // from the call to the scene change
    bool blocker = false;
    int fades = 0;  // most fades to black seen playing at once
    bool soundsFreed = false;
};

// Runs the exit and steps until the scene changes (at most 12 s).
Leaving leave(ModeWorld& t, const std::function<void()>& exit) {
    Leaving out;
    // Taken before the call, so the measured time also covers whatever the exit does at once.
    const double start = t.w.time();
    exit();
    // Read before the world is stepped, while the Game scene and its manager still exist. The
    // callback below can run after the scene is gone, so the blocker could not be read there.
    out.blocker = t.gm()->goAllNotActive->activeSelf();
    out.fades = playingFadesToBlack(t);
    if (!t.run.until(
            [&] {
                // The manager belongs to the Game scene, so fades are counted only while that
                // scene is current. Keeping the maximum means a fade that ends early is still
                // reported, and two at once give 2.
                if (t.w.sceneName() == "Game")
                    out.fades = std::max(out.fades, playingFadesToBlack(t));
                return t.w.sceneName() != "Game";
            },
            12))
        return out;
    out.seconds = t.w.time() - start;
    // Read after the scene has changed, so it tells whether the exit left any slot in use.
    out.soundsFreed = AudioManager::instance()->usedSlotCount() == 0;
    return out;
}

}  // namespace

// Every way out of the Game scene, each from stage 3 (or 6 and 7 for their own clear waits)
// with 2 stages cleared and the cached challenge at 5: what it blocks, how long it waits,
// whether it fades and frees the sounds, what it saves and where it goes.
TEST(StageExits, EveryExitBlocksWaitsFadesSavesAndLeavesByTheTable) {
    struct Case {
        const char* what;
        int stage;
        // Handed to the stage as endStgSeconds. With 3 the whole exit is expected to take 4 s and
        // with 6 it takes 7 s, one second more than the value. With 0 the expected total is 6 s.
        float ownClearSeconds;
        std::function<void(ModeStage&)> exit;
        bool blocker;
        double seconds;
        bool fade;
        bool soundsFreed;
        int clearAfter, challengeAfter;  // in the store; -1: absent
        bool startKept;
        const char* scene;
    };
    // Clearing stage 3 stores 3 cleared and challenge 4, which is the stage plus one and not the
    // cached 5. The title exit stores challenge 3, while the ending, the game over and startEndStg
    // keep 2 and 5. A reset leaves neither key.
    const Case cases[] = {
        {"a StgEnd row", 3, 0, [](ModeStage& s) { s.ctrlTalk(kStgEndRow); }, true, 6, true, true, 3,
         4, false, "GameResult"},
        {"stage 6's clear", 6, 3, [](ModeStage& s) { s.ctrlTalk(kStgEndRow); }, true, 4, true, true,
         6, 7, false, "GameResult"},
        {"stage 7's clear", 7, 6, [](ModeStage& s) { s.ctrlTalk(kStgEndRow); }, true, 7, true, true,
         7, 8, false, "GameResult"},
        {"an Endding row", 3, 0, [](ModeStage& s) { s.ctrlTalk(kEnddingRow); }, true, 5, true, true,
         2, 5, true, "Endding"},
        {"a GameOver row", 3, 0, [](ModeStage& s) { s.ctrlTalk(kGameOverRow); }, true, 5, true,
         true, 2, 5, true, "GameOver"},
        {"startTitle", 3, 0, [](ModeStage& s) { s.startTitle(); }, true, 1, true, true, 2, 3, true,
         "Title"},
        {"resetSaveData", 3, 0, [](ModeStage& s) { s.resetSaveData(); }, false, 0, false, true, -1,
         -1, false, "Title"},
        {"startEndStg", 3, 0, [](ModeStage& s) { s.startEndStg(); }, false, 0, true, true, 2, 5,
         true, "GameResult"},
        {"startClear", 3, 0, [](ModeStage& s) { s.startClear(); }, false, 0, false, false, 3, 4,
         false, "GameResult"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModeWorld t;
        t.setTables(c.stage, exitTable());
        t.pp->iClearStgNum = 2;
        t.pp->iChallengeStgNum = 5;
        // Copied into the hook by value. The hook receives a TestStage, so the cast is needed to
        // reach the field that ModeStage adds.
        const float own = c.ownClearSeconds;
        t.onStartStg = [own](TestStage& s) { static_cast<ModeStage&>(s).endStgSeconds = own; };
        t.enter(c.stage);
        ModeStage* s = t.st();
        // The debug jump belongs to a running talk.
        s->ctrlTalk(kPlainRow);
        // The plain row has to finish typing first. The debug jump waits for a line in progress,
        // so its expected 0 s would not hold otherwise.
        ASSERT_TRUE(t.untilIdle());
        // Sounds must be in use before the exit, or the later check that they were freed would
        // pass without proving anything.
        ASSERT_GT(AudioManager::instance()->usedSlotCount(), 0);

        const Leaving out = leave(t, [&] { c.exit(*s); });
        EXPECT_EQ(out.blocker, c.blocker);
        EXPECT_GE(out.seconds, c.seconds);
        // Time moves in frames, so a wait may end slightly late. Two frames of slack are allowed
        // above the expected time and none below it.
        EXPECT_LT(out.seconds, c.seconds + 2 * GameTestWorld::kFrame);
        EXPECT_EQ(out.fades, c.fade ? 1 : 0);
        EXPECT_EQ(out.soundsFreed, c.soundsFreed);
        // The key is looked up first so that an absent counter reads as -1 and cannot be confused
        // with a stored 0.
        EXPECT_EQ(t.store.hasKey("ClearStgNum") ? t.store.getInt("ClearStgNum") : -1, c.clearAfter);
        EXPECT_EQ(t.store.hasKey("ChallengeStgNum") ? t.store.getInt("ChallengeStgNum") : -1,
                  c.challengeAfter);
        EXPECT_EQ(t.store.hasKey("Start"), c.startKept);
        EXPECT_EQ(t.app->strLoadScene, c.scene);
        // The scene entered at once is "Load", whatever the exit. The real destination is the name
        // left in strLoadScene.
        EXPECT_EQ(t.w.sceneName(), "Load");
    }
}

TEST(StageExits, AStgEndRowReachedTwiceClearsTheStageOnce) {
    ModeWorld t;
    t.setTables(5, exitTable());
    t.pp->iClearStgNum = 4;
    t.enter(5);
    ModeStage* s = t.st();
    // Both calls run before the world is stepped, so the second one meets the first exit still
    // waiting. One fade and a wait of 6 s from the first call show that no second exit was
    // started.
    const Leaving out = leave(t, [&] {
        s->ctrlTalk(kStgEndRow);
        s->ctrlTalk(kStgEndRow);
    });
    EXPECT_EQ(t.app->iChallengeStgNum, 6);
    EXPECT_EQ(t.store.getInt("ChallengeStgNum"), 6);
    EXPECT_EQ(t.store.getInt("ClearStgNum"), 5);
    EXPECT_EQ(out.fades, 1) << "one way out";
    EXPECT_GE(out.seconds, 6.0);
    EXPECT_LT(out.seconds, 6.0 + 2 * GameTestWorld::kFrame);
}

TEST(StageExits, TheDebugClearAfterAStgEndRowDoesNotRaiseTheStageAgain) {
    ModeWorld t;
    t.setTables(5, exitTable());
    t.pp->iClearStgNum = 4;
    t.enter(5);
    ModeStage* s = t.st();
    // Here the second call is the debug clear, which raises the counters when used alone. After
    // the row has already moved stage 5's challenge to 6, it must stay at 6.
    leave(t, [&] {
        s->ctrlTalk(kStgEndRow);
        s->startClear();
    });
    EXPECT_EQ(t.app->iChallengeStgNum, 6);
    EXPECT_EQ(t.store.getInt("ChallengeStgNum"), 6);
    EXPECT_EQ(t.app->strLoadScene, "GameResult");
}

TEST(StageExits, AResetForgetsTheCachedCountersSoNothingWritesTheUnlocksBack) {
    ModeWorld t;
    t.setTables(3, exitTable());
    t.pp->iClearStgNum = 6;
    t.pp->iChallengeStgNum = 7;
    t.enter(3);
    t.st()->resetSaveData();
    EXPECT_EQ(t.pp->iClearStgNum, 0);
    EXPECT_EQ(t.pp->iChallengeStgNum, 0);
    EXPECT_EQ(t.app->iChallengeStgNum, 0);
    // The reset removes the stored keys and zeroes the cached counters too. Were the cache left at
    // 6 and 7, the next write-back would restore the unlocks.
    EXPECT_FALSE(t.store.hasKey("ClearStgNum")) << "nothing is written back";
    // Quitting writes the cached counters back, as the scenes after the title do.
    t.w.applicationQuit();
    EXPECT_EQ(t.store.getInt("ClearStgNum"), 0);
    EXPECT_FALSE(t.store.hasKey("ChallengeStgNum"));
}

TEST(StageExits, TheDebugJumpWaitsForTheLineBeingTyped) {
    ModeWorld t;
    t.setTables(3, stageTable({{{kColText, std::string(20, 'a')}, {kColControl, ""}}}));
    t.enter(3);
    ModeStage* s = t.st();
    // Called while no talk is running, so it must do nothing. The half second that follows gives a
    // wrongly started jump time to show.
    s->startEndStg();
    t.run.seconds(0.5);
    EXPECT_EQ(t.w.sceneName(), "Game") << "no talk, no jump";

    s->ctrlTalk(1);
    // Waits until characters are being typed, so that the jump is requested in the middle of the
    // line and has something to wait for.
    ASSERT_TRUE(t.run.until([&] { return t.typer()->bAnimeStatus; }, 1));
    const Leaving out = leave(t, [&] { s->startEndStg(); });
    EXPECT_EQ(t.app->strLoadScene, "GameResult");
    // The 20 characters take 2 s; the jump comes at the first half-second step after them.
    EXPECT_GE(out.seconds, 2.0);
    // The wait looks again every half second, so it may notice the end of the line up to 0.5 s
    // late. That gives 2 + 0.5 s, plus two frames for stepping.
    EXPECT_LE(out.seconds, 2.5 + 2 * GameTestWorld::kFrame);
}

TEST(StageExits, ReturningToTheTitleSavesTheHiddenGauge) {
    ModeWorld t;
    t.setTables(3, exitTable());
    t.enter(3);
    // The two gauges get different values so that the saved "Power" shows which one was written:
    // 0.6 is the hidden gauge, 0.4 the visible one.
    t.setGauges(0.4f, 0.6f);
    leave(t, [&] { t.st()->startTitle(); });
    EXPECT_FLOAT_EQ(t.store.getFloat("Power"), 0.6f);
    EXPECT_EQ(t.store.getInt("Start"), 1) << "the title resumes the stage";
}
