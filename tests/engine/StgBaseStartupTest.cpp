/*
 * Checks what a stage does between its creation and its first talk, for a new start and for a
 * resume. A test fills the store or the cached counters, may hook StartStg through onStartStg, and
 * then calls enter(), which runs the whole startup. The results are read from the stage's fields,
 * its journal of calls, the gauges, the store and the log. A non-zero "Start" key in the store
 * selects the resume, so the keys must be in place before enter().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameTestWorld.h"
#include "platform/ui/AlphaTween.h"
#include "platform/ui/Sprite.h"

using namespace ScriptColumn;

using namespace platform;

namespace {

float fillOf(const ObjRef& gauge) {
    return gauge->getComponent<Sprite>()->fillAmount();
}

// A resumed stage: "Start" = 1 and the other keys as given.
void resumeWith(GameTestWorld& t, std::initializer_list<std::pair<const char*, PrefValue>> keys) {
    // The remaining keys are written after "Start", so a list that contained "Start" itself would
    // override this 1.
    t.store.setInt("Start", 1);
    for (const auto& [k, v] : keys) t.store.put(k, v);
}

}  // namespace

TEST(StgBaseStartup, WritesTheCachedCountersBackAtCreation) {
    GameTestWorld t;
    t.setTables(4, stageTable({}));
    // The counters exist only in the cache here. Finding them in the store after enter() shows
    // that creation wrote them.
    t.pp->iClearStgNum = 3;  // as the intro card leaves them after its wipe
    t.pp->iChallengeStgNum = 4;
    t.enter(4);
    EXPECT_EQ(t.store.getInt("ClearStgNum"), 3);
    EXPECT_EQ(t.store.getInt("ChallengeStgNum"), 4);
}

TEST(StgBaseStartup, ANewStageClearsItsSavePointsThenStartsAndMarksItselfStarted) {
    GameTestWorld t;
    t.setTables(1, stageTable({}));
    // Changes the gauge inside StartStg. The stored "Power" is then 0.75 and not the full gauge,
    // which shows that the save is made after this hook has run.
    t.onStartStg = [](TestStage& s) {
        s.GC_GameManager->goPowerGauge->getComponent<Sprite>()->setFillAmount(0.75f);
    };
    t.enter(1);
    TestStage* s = t.stage();
    EXPECT_EQ(s->iFirstStartFlg, 0);
    // Compares the whole journal, so the order is fixed as well: old save points are cleared
    // before StartStg can rely on them.
    EXPECT_EQ(s->journal, (std::vector<std::string>{"resetTalkSave", "StartStg"}));
    EXPECT_EQ(t.store.getInt("Start"), 1);
    EXPECT_FLOAT_EQ(t.store.getFloat("Power"), 0.75f)
        << "the gauge as the first-frame step leaves it";
    EXPECT_TRUE(s->strThinkStatus.empty());
    EXPECT_TRUE(s->listItem.empty());

    // The black cover, placed at creation, fades away over 5 s on a new stage.
    ASSERT_TRUE(s->goSceneFadeOut);
    EXPECT_EQ(s->goSceneFadeOut->parent(), t.gm()->goBottomObj.get());
    EXPECT_EQ(s->goSceneFadeOut->localPosition(), Vec3::zero());
    EXPECT_EQ(s->goSceneFadeOut->getComponent<AlphaTween>()->duration(), 5.0f);
    EXPECT_TRUE(s->goSceneFadeOut->getComponent<AlphaTween>()->enabled());
}

TEST(StgBaseStartup, AResumeRestoresTheFileGaugesPlacesAndThinkStep) {
    GameTestWorld t;
    t.setTables(5, stageTable({}));
    // The stored value names the entry, not the key. "Item20" holding 3 is item 3 again and is
    // merged with "Item3", and "Item4" holding 0 means not owned.
    resumeWith(t, {{"Item12", 12},
                   {"Item3", 3},
                   {"Item4", 0},
                   {"Item20", 3},
                   {"Chara2", 2},
                   {"Chara24", 24},
                   {"PlaceButton5", 5},
                   {"PlaceButton3", 3},
                   {"FirstPlace1", 1},
                   {"FirstPlace7", 7},
                   {"SecondPlace2", 2},
                   {"Step", 2},
                   {"Power", 0.4f},
                   {"Bg", 4}});
    // StartStg first picks place 1 and then calls loadBg(), which replaces it with the stored "Bg"
    // 4 through setPlace(4). Calling loadBg() first would let the default win.
    t.onStartStg = [](TestStage& s) {
        s.iNowBg = 1;
        s.loadBg();
    };
    t.enter(5);
    TestStage* s = t.stage();
    GameManager* g = t.gm();
    EXPECT_EQ(s->iFirstStartFlg, 1);
    EXPECT_FALSE(s->has("resetTalkSave"));
    // The order is by number. Sorted as text, "Item12" would come before "Item3".
    EXPECT_EQ(s->listItem, (std::vector<std::string>{"Item3", "Item12"})) << "ascending, each once";
    EXPECT_EQ(s->listChara, (std::vector<std::string>{"Chara2", "Chara24"}));
    EXPECT_TRUE(s->bPlaceButton5);
    EXPECT_TRUE(s->bAddPlacePanel) << "place 5 opens the move menu's second page";
    EXPECT_TRUE(s->bPlaceButton3);
    EXPECT_FALSE(s->bPlaceButton2);
    EXPECT_FALSE(s->bPlaceButton7);
    EXPECT_TRUE(s->bFirstShowPlace1);
    EXPECT_TRUE(s->bFirstShowPlace7);
    EXPECT_FALSE(s->bFirstShowPlace2);
    EXPECT_TRUE(s->bSecondShowPlace2);
    EXPECT_EQ(s->strThinkStatus, "Step2");
    EXPECT_FLOAT_EQ(fillOf(g->goPowerGauge), 0.4f);
    // There is one stored "Power", and a resume gives it to both the visible and the hidden gauge.
    EXPECT_FLOAT_EQ(fillOf(g->goPowerGaugeHide), 0.4f);
    EXPECT_TRUE(s->has("setPlace(4)"));
    EXPECT_EQ(s->iNowBg, 4);
    EXPECT_EQ(t.store.getInt("Start"), 1);
    EXPECT_FLOAT_EQ(t.store.getFloat("Power"), 0.4f);
    // On a resume the cover fades at the template's own pace.
    EXPECT_EQ(s->goSceneFadeOut->getComponent<AlphaTween>()->duration(), 1.0f);
    EXPECT_EQ(t.w.log().errorCount(), 0);
}

TEST(StgBaseStartup, AResumeWithoutKeysRestoresNothingAndEmptiesTheGauges) {
    GameTestWorld t;
    t.setTables(2, stageTable({}));
    resumeWith(t, {});
    t.onStartStg = [](TestStage& s) {
        s.iNowBg = 12;
        s.loadBg();
    };
    t.enter(2);
    TestStage* s = t.stage();
    // A missing "Step" counts as 0 and still produces a step name, while a new stage leaves this
    // string empty.
    EXPECT_EQ(s->strThinkStatus, "Step0");
    EXPECT_FALSE(s->has("setPlace(0)"));
    EXPECT_EQ(s->iNowBg, 12) << "without \"Bg\" the place StartStg set stays";
    // A missing "Power" is read as 0, so a resume without it starts with empty gauges and not full
    // ones.
    EXPECT_EQ(fillOf(t.gm()->goPowerGauge), 0.0f);
    EXPECT_EQ(fillOf(t.gm()->goPowerGaugeHide), 0.0f);
    EXPECT_TRUE(s->listItem.empty());
    EXPECT_FALSE(s->bAddPlacePanel);
}

TEST(StgBaseStartup, StoredValuesOutsideTheirRangeAreReportedAndNotUsed) {
    GameTestWorld t;
    t.setTables(3, stageTable({}));
    // Any stored "Start" other than 0 or 1 is out of range, yet it still resumes: treating 7 as a
    // new stage would wipe the save points. "Item8" is the one valid entry, there to show that bad
    // neighbours do not stop it from loading.
    t.store.setInt("Start", 7);
    t.store.setInt("Item5", 99);
    t.store.setInt("Item6", -2);
    t.store.setInt("Item8", 8);
    // Character 24 is accepted in the resume test above, so 25 lies just past the end of the
    // range.
    t.store.setInt("Chara1", 25);
    t.store.setInt("Bg", 8);
    t.store.setInt("Step", -1);
    t.onStartStg = [](TestStage& s) {
        s.iNowBg = 3;
        s.loadBg();
    };
    t.enter(3);
    TestStage* s = t.stage();
    EXPECT_EQ(s->iFirstStartFlg, 1) << "a stage was in progress: resumed, its save points kept";
    EXPECT_FALSE(s->has("resetTalkSave"));
    EXPECT_EQ(s->listItem, (std::vector<std::string>{"Item8"}));
    EXPECT_TRUE(s->listChara.empty());
    EXPECT_EQ(s->strThinkStatus, "Step0");
    EXPECT_EQ(s->iNowBg, 3);
    EXPECT_FALSE(s->has("setPlace(8)"));
    // Each report must name both the key and the rejected value, so that a bad save can be traced
    // from the log.
    for (const char* what : {"\"Start\" 7", "\"Item5\" 99", "\"Item6\" -2", "\"Chara1\" 25",
                             "\"Bg\" 8", "\"Step\" -1"})
        EXPECT_TRUE(t.w.log().contains(what)) << what;
}

TEST(StgBaseStartup, LoadsTheThreeTablesOfTheStage) {
    GameTestWorld t;
    t.setTables(6, stageTable({{{kColText, "Six"}, {kColControl, ""}}}));
    t.w.resources().addText("CSV/common", stageTable({{{kColText, "Common"}, {kColControl, ""}}}));
    t.w.resources().addText("CSV/think", stageTable({{{kColText, "Think"}, {kColControl, ""}},
                                                     {{kColText, "More"}, {kColControl, ""}}}));
    t.enter(6);
    TestStage* s = t.stage();
    ASSERT_TRUE(s->taStgCsvFile);
    EXPECT_EQ(s->taStgCsvFile->name, "CSV/stg6");
    EXPECT_EQ(s->strStgLoadText.str(1, 0), "Six");
    EXPECT_EQ(s->strCommonLoadText.str(1, 0), "Common");
    // Rows are counted with the header: one header and two talk rows make 3.
    EXPECT_EQ(s->strThinkLoadText.rows(), 3);
    // The width comes from the 16 header columns, although the row here fills just two cells.
    EXPECT_EQ(s->strStgLoadText.cols(), 16);
}
