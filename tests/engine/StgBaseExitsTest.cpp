/*
 * Checks how StgBase leaves a stage and what its control rows do to the counters, the power gauge
 * and the question menu. Each test builds a one- or two-row table, enters a GameTestWorld and
 * calls ctrlTalk() on a row directly instead of tapping. For the exits, the store is compared with
 * the cached counters set before entry, and secondsUntilSceneChange() times the wait. The wrong
 * mode and question tests instead reach the same row twice, because the second visit has a
 * different result.
 */
#include <gtest/gtest.h>

#include <string>

#include "GameTestWorld.h"
#include "platform/ui/Sprite.h"

using namespace ScriptColumn;

using namespace platform;

namespace {

// The %s is a plain marker that picture() replaces; no printf-style formatting is involved.
constexpr const char* kWrongModePicture = R"({"name": "%s", "children": [{"name": "Bg01"}]})";

std::string picture(const char* name) {
    std::string s = kWrongModePicture;
    // The 2 is the length of the marker "%s". The marker must be present in the text, because
    // replace() throws when find() returns npos.
    return s.replace(s.find("%s"), 2, name);
}

// Steps until the scene leaves for the loading scene; the seconds that took, or -1.
double secondsUntilSceneChange(GameTestWorld& t, double limit) {
    const double start = t.w.time();
    // On a timeout the result is -1, which fails the callers' lower bound. The limit must
    // therefore exceed the expected wait, as 10 does for waits of 5 and 6 s.
    if (!t.run.until([&] { return t.w.sceneName() != "Game"; }, limit)) return -1;
    return t.w.time() - start;
}

}  // namespace

TEST(StgBaseExits, AStageClearRaisesTheCountersAndLeavesForTheResultSixSecondsAfterItsRow) {
    struct Case {
        int stage, cleared;
        int clearedAfter, challengeAfter;
    };
    // Replaying stage 3 with 5 cleared keeps 5, since the count does not go down, yet the
    // challenge becomes 3 + 1 = 4. Stage 5 after 4 gives 5 and 6, and stage 1 after none gives 1
    // and 2.
    const Case cases[] = {{3, 5, 5, 4}, {5, 4, 5, 6}, {1, 0, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage));
        GameTestWorld t;
        t.setTables(
            c.stage,
            stageTable({{{kColText, "Cleared!"}, {kColControl, "StgEnd"}, {kColSpeed, "StgEnd"}}}));
        t.pp->iClearStgNum = c.cleared;
        t.enter(c.stage);
        t.stage()->ctrlTalk(1);
        // Saved at once, before the wait.
        EXPECT_EQ(t.store.getInt("ClearStgNum"), c.clearedAfter);
        EXPECT_EQ(t.store.getInt("ChallengeStgNum"), c.challengeAfter);
        EXPECT_EQ(t.app->iChallengeStgNum, c.challengeAfter);
        // A stored "Start" is what makes the next entry resume, so a cleared stage must drop it.
        EXPECT_FALSE(t.store.hasKey("Start"));
        const double took = secondsUntilSceneChange(t, 10);
        EXPECT_GE(took, 6.0);
        EXPECT_LT(took, 6.0 + 2 * GameTestWorld::kFrame);
        EXPECT_EQ(t.app->strLoadScene, "GameResult");
        EXPECT_EQ(t.w.sceneName(), "Load");
        EXPECT_EQ(AudioManager::instance()->usedSlotCount(), 0) << "every sound slot freed";
    }
}

TEST(StgBaseExits, TheGameOverAndTheEndingLeaveFiveSecondsAfterTheirRowAndKeepTheKeys) {
    struct Case {
        const char* word;
        const char* scene;
    };
    for (const Case& c : {Case{"GameOver", "GameOver"}, Case{"Endding", "Endding"}}) {
        SCOPED_TRACE(c.word);
        GameTestWorld t;
        t.setTables(8, stageTable({{{kColText, "..."}, {kColControl, c.word}}}));
        t.pp->iClearStgNum = 7;
        t.pp->iChallengeStgNum = 8;
        t.enter(8);
        t.stage()->ctrlTalk(1);
        EXPECT_TRUE(t.gm()->goAllNotActive->activeSelf());
        const double took = secondsUntilSceneChange(t, 10);
        EXPECT_GE(took, 5.0);
        EXPECT_LT(took, 5.0 + 2 * GameTestWorld::kFrame);
        EXPECT_EQ(t.app->strLoadScene, c.scene);
        // Unlike a clear, these exits keep "Start" and both counters, so the stage can still be
        // resumed.
        EXPECT_EQ(t.store.getInt("Start"), 1);
        EXPECT_EQ(t.store.getInt("ClearStgNum"), 7);
        EXPECT_EQ(t.store.getInt("ChallengeStgNum"), 8);
    }
}

TEST(StgBaseExits, WrongModeIsFreeTheFirstTimeAndThenCostsPowerNeverBelowZero) {
    // The pictures and costs of stages 2 and 4, and a stage with neither.
    struct Case {
        int stage;
        const char* pictureTemplate;
        float cost;
        float power;
        float afterSecond;
        const char* picture;
    };
    // The second visit subtracts the cost and stops at zero: 0.5 - 0.15 = 0.35, while 0.1 - 0.15
    // gives 0 and not -0.05. A power equal to the cost, 0.2 - 0.2, also ends at 0. The last case
    // gives stage 7 the values of stage 4, which shows that the traits decide and not the stage
    // number.
    const Case cases[] = {
        {2, "WrongModePart1", 0.15f, 0.5f, 0.35f, "WrongModePart1(Clone)"},
        {2, "WrongModePart1", 0.15f, 0.1f, 0.0f, "WrongModePart1(Clone)"},
        {4, "WrongModePart2", 0.2f, 0.5f, 0.3f, "WrongModePart2(Clone)"},
        {4, "WrongModePart2", 0.2f, 0.2f, 0.0f, "WrongModePart2(Clone)"},
        {7, "", 0, 0.5f, 0.5f, nullptr},
        {7, "WrongModePart2", 0.2f, 0.5f, 0.3f, "WrongModePart2(Clone)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage) + " power " + std::to_string(c.power));
        GameTestWorld t;
        // The traits are filled in before enter(), so the stage has its picture and cost from the
        // start.
        t.traits.wrongMode.picture = c.pictureTemplate;
        t.traits.wrongMode.entryCost = c.cost;
        t.w.resources().addTemplate("WrongModePart1", picture("WrongModePart1"));
        t.w.resources().addTemplate("WrongModePart2", picture("WrongModePart2"));
        t.setTables(c.stage, stageTable({{{kColText, "Where is it?"}, {kColControl, "Mujyun"}}}));
        t.enter(c.stage);
        TestStage* s = t.stage();
        Sprite* gauge = t.gm()->goPowerGauge->getComponent<Sprite>();
        gauge->setFillAmount(c.power);
        s->ctrlTalk(1);
        EXPECT_FLOAT_EQ(gauge->fillAmount(), c.power) << "the first wrong mode is free";
        // With an empty picture name no background object is made, and both sides of the
        // comparison become "none".
        EXPECT_EQ(s->goWrongModeBg ? s->goWrongModeBg->name() : std::string("none"),
                  c.picture ? c.picture : "none");
        // The same row is reached again without leaving the wrong mode, and this time the entry
        // cost is taken.
        s->ctrlTalk(1);
        // The subtraction is done in floats, so the result is compared within a small tolerance.
        EXPECT_NEAR(gauge->fillAmount(), c.afterSecond, 1e-6f);
        EXPECT_FLOAT_EQ(t.gm()->goPowerGaugeHide->getComponent<Sprite>()->fillAmount(), 1.0f)
            << "a preview: the hidden gauge waits for \"Miss\"";
    }
}

TEST(StgBaseExits, AQuestionRowReachedWhileALineTypesOnlyHurriesIt) {
    GameTestWorld t;
    t.setTables(2, stageTable({{{kColText, "Still typing"}, {kColControl, "Next"}},
                               {{kColText, "Q"}, {kColControl, "Question"}}}));
    t.startRow = 1;
    t.enter(2);
    TestStage* s = t.stage();
    // The line must really be typing when row 2 is reached; before its first character the row
    // would not count as interrupting it.
    t.run.until([&] { return t.typer()->bAnimeStatus; }, 2.0);
    s->ctrlTalk(2);
    // The stage's journal has no entry for the menu, so the question row was dropped and not
    // queued. It has to be reached again once the line has ended.
    EXPECT_FALSE(s->has("setQuestionMenuOption(2)"));
    EXPECT_EQ(t.typer()->fIntervalQ, 0.01f);
    EXPECT_FALSE(s->goQuestionMenu);
    t.untilIdle();
    s->ctrlTalk(2);
    EXPECT_TRUE(s->has("setQuestionMenuOption(2)"));
}
