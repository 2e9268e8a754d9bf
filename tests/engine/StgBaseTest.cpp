/*
 * Checks StgBase from the outside: which names its message table answers, how moves and routines
 * start, and what its helpers do to the mask, the buttons, the file screen and the object layers.
 * Tests that need a scene build a GameTestWorld, give the stage its tables, enter it and then call
 * the stage directly. PlainStage shows what the base does alone, while TestStage also records what
 * it was asked to do, and has() looks an entry up in that record. Routines move on only as the
 * test steps the world's time, so the waits are checked by stepping to either side of their end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameTestWorld.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Sprite.h"

using namespace platform;
using Args = std::vector<std::string>;

namespace {

// A missing object and an object without a Sprite both give null, and the tests below use the
// result unchecked, so it must be called on objects known to carry one.
Sprite* spriteOf(SceneObject* o) {
    return o ? o->getComponent<Sprite>() : nullptr;
}

}  // namespace

TEST(StgBase, AnswersEveryNameItsButtonsAndCallersUseByName) {
    const PlainStage stage;
    const MessageTable& table = stage.messageTable();
    // The names are looked up as text at run time, so the compiler cannot notice one that is
    // dropped or misspelt. answers() tells only that a name is known; the lookups further down
    // also check the form in which it is registered.
    for (const char* name :
         {"moveStg", "setBgColliderAction", "ctrlGetItemTalk", "destroyZmItem", "setQuestionAns",
          "resetTalkMenu", "showPicDetail", "resetPicDetail", "setThinkComment", "setCharaAction",
          "setWrongModeTrue", "setWrongModeAns", "ctrlTalk", "setNextTalk", "setEndTalk",
          "setEndTalkNonSE", "setFileMenu", "setPersonActive"})
        EXPECT_TRUE(table.answers(name)) << name;
    for (const char* name : {"moveStg", "setBgColliderAction", "ctrlGetItemTalk", "setQuestionAns",
                             "setCharaAction", "ctrlTalk", "setNextTalk", "setEndTalk"})
        EXPECT_NE(table.findList(name), nullptr) << name << " takes the button's arguments";
    // These are looked up as routines taking a float, the form startRoutine uses when it is given
    // a name and a number of seconds.
    for (const char* name :
         {"scMoveStg",         "scPlace1Talk",      "scPlace2Talk",      "scPlace2TalkSecond",
          "scPlace3Talk",      "scPlace4Talk",      "scPlace5Talk",      "scPlace6Talk",
          "scPlace7Talk",      "scEventStart1",     "scEventStart2",     "scKaisouEnd",
          "scFileMask",        "scFadePackToTalk",  "scFadePackToTalk2", "scFadePackToTalk3",
          "scFadePackToTalk4", "scFadePackToTalk5", "scFadePackToTalk6", "scFadePackToTalk7",
          "scFadeOut",         "scFadeIn",          "scEndStg",          "scEndingStart",
          "scGameOver",        "scKidutiAct",       "scFadeInTapLock"})
        EXPECT_NE(table.findRoutineFloat(name), nullptr) << name;
    // Looked up apart from the others because it is registered as a routine without an argument.
    EXPECT_NE(table.findRoutine0("scStartGameOver"), nullptr);
}

TEST(StgBase, MoveStgStartsTheStagesOwnArrivalRoutineOrElseJustWaits) {
    {
        GameTestWorld t;
        t.setTables(1, stageTable({}));
        t.enter(1);
        TestStage* s = t.stage();
        // The place arrives as text, as a button would send it. The recorded entry already
        // contains iNowBg 4, so the number has to be stored before the arrival routine begins.
        s->moveStg({"4"});
        EXPECT_TRUE(s->has("scMoveStg(1.1) iNowBg 4")) << "the stage's own routine, with 1.1 s";
        EXPECT_EQ(s->iNowBg, 4);
        EXPECT_EQ(s->strNowBGM, "tansaku");
        EXPECT_EQ(t.plays("idou"), 1);
        t.run.seconds(1.2);
        EXPECT_TRUE(s->has("scMoveStg done"));
    }
    {
        GameTestWorld t;
        // Registered for stage 1 before the stage is entered, so that a stage without an arrival
        // routine of its own is what comes up. It is then found by its component type.
        t.stages.add<PlainStage>(1);
        t.setTables(1, stageTable({}));
        t.enter(1);
        auto* s = t.w.findComponent<PlainStage>();
        ASSERT_NE(s, nullptr);
        s->moveStg({"2"});
        EXPECT_TRUE(s->isRoutineRunning("scMoveStg"));
        // 1.05 s is just short of the 1.1 s wait, and the further 0.1 s brings the total to 1.15
        // s, just past it.
        t.run.seconds(1.05);
        EXPECT_TRUE(s->isRoutineRunning("scMoveStg"));
        t.run.seconds(0.1);
        EXPECT_FALSE(s->isRoutineRunning("scMoveStg")) << "a 1.1 s wait with no effect";
        EXPECT_EQ(t.w.log().errorCount(), 0);

        // Text that is no number leaves iNowBg at the 2 of the earlier move, starts nothing and
        // logs one error. The count was zero just before, so that error belongs to this call.
        s->moveStg({"two"});
        EXPECT_EQ(s->iNowBg, 2) << "a button without a place number moves nowhere";
        EXPECT_FALSE(s->isRoutineRunning("scMoveStg"));
        EXPECT_EQ(t.w.log().errorCount(), 1);
    }
}

TEST(StgBase, AStagesRoutineOfANameWinsOverStgBasesAndItsOwnNamesStart) {
    GameTestWorld t;
    t.setTables(1, stageTable({}));
    t.enter(1);
    TestStage* s = t.stage();
    EXPECT_TRUE(static_cast<bool>(s->startRoutine("scGameOver", 1.0f)));
    EXPECT_TRUE(s->has("own scGameOver"));
    EXPECT_EQ(t.app->strLoadScene, "") << "StgBase's scGameOver would leave the scene";
    EXPECT_TRUE(static_cast<bool>(s->startRoutine("scOwnRoutine", 1.0f)));
    EXPECT_TRUE(s->has("scOwnRoutine"));
    // 2.5 s is well past the 1 s given to scGameOver, so the base's version would have had time to
    // leave the scene if it had been started as well.
    t.run.seconds(2.5);
    EXPECT_EQ(t.w.sceneName(), "Game");
}

TEST(StgBase, SetForSangatuTaiouNamesChara3) {
    PlainStage stage;
    EXPECT_EQ(stage.setForSangatuTaiou(), "Chara3");
}

// The stage's rule decides, whatever its number: stage 3 keeps the mask, 5 and 6 ask.
TEST(StgBase, SetMaskFollowsTheStagesFileTapRule) {
    using Rule = StageTraits::FileTapMask;
    struct Case {
        int stage;
        Rule rule;
        int depth;
        bool asksItemUse;
    };
    // Stages 5 and 9 each appear under two rules with different outcomes, so a decision made by
    // stage number would fail one row of each pair.
    const Case cases[] = {{1, Rule::Idle, 64, false},     {3, Rule::Keep, 400, false},
                          {5, Rule::AskStage, 400, true}, {5, Rule::Idle, 64, false},
                          {9, Rule::Keep, 400, false},    {9, Rule::Idle, 64, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage) + " rule " +
                     std::to_string(static_cast<int>(c.rule)));
        GameTestWorld t;
        t.traits.fileTapMask = c.rule;
        t.setTables(c.stage, stageTable({}));
        t.enter(c.stage);
        Sprite* mask = spriteOf(t.gm()->goMask.get());
        // Starting from 400 makes a lowered mask show as 64. Keep and AskStage both end at 400, so
        // only the recorded chkItemUsePossible call tells them apart.
        mask->setDepth(400);
        t.stage()->setMask();
        EXPECT_EQ(mask->depth(), c.depth);
        EXPECT_EQ(t.stage()->has("chkItemUsePossible"), c.asksItemUse);
    }
}

// A stage that leaves a trait unset gets these values, so changing a default changes such stages
// too.
TEST(StgBase, AStageWithNoOwnRulesHasTheDefaultOnes) {
    PlainStage stage;
    EXPECT_EQ(stage.traits.fileTapMask, StageTraits::FileTapMask::Idle);
    EXPECT_EQ(stage.traits.wrongMode.picture, "");
    EXPECT_EQ(stage.traits.wrongMode.entryCost, 0.0f);
    EXPECT_TRUE(stage.traits.filesTwins);
    EXPECT_FALSE(stage.traits.laterChara3Picture);
}

TEST(StgBase, MainButtonsDimAndTurnOffThenComeBack) {
    GameTestWorld t;
    t.setTables(1, stageTable({}));
    t.enter(1);
    GameManager* g = t.gm();
    TestStage* s = t.stage();
    const Color32 dimmed{70, 70, 70, 255}, normal{255, 255, 255, 255};
    // Colour and collider are compared as one pair, so a button that looks dimmed but still takes
    // taps, or the reverse, fails the check.
    auto state = [](SceneObject* b) {
        return std::make_pair(b->getComponent<Sprite>()->color(),
                              b->getComponent<BoxCollider>()->enabled());
    };
    s->setTwoButtonColorGray();
    EXPECT_EQ(state(g->goParrent.get()), std::make_pair(dimmed, false));
    EXPECT_EQ(state(g->goSearchButton.get()), std::make_pair(dimmed, false));
    EXPECT_EQ(state(g->goFileButton.get()), std::make_pair(normal, true))
        << "the file stays usable";
    // Dims all three buttons. The two-button restore that follows must bring back only goParrent
    // and goSearchButton, which shows that the narrower pair of calls leaves the file button alone
    // in both directions.
    s->setButtonColorGray();
    EXPECT_EQ(state(g->goFileButton.get()), std::make_pair(dimmed, false));
    s->setTwoButtonColorDefult();
    EXPECT_EQ(state(g->goParrent.get()), std::make_pair(normal, true));
    EXPECT_EQ(state(g->goFileButton.get()), std::make_pair(dimmed, false));
    s->setButtonColorDefult();
    for (SceneObject* b : {g->goParrent.get(), g->goSearchButton.get(), g->goFileButton.get()})
        EXPECT_EQ(state(b), std::make_pair(normal, true)) << b->name();
}

TEST(StgBase, FileButtonColoursFollowTheCursorAndTabShown) {
    GameTestWorld t;
    t.setTables(1, stageTable({}));
    t.enter(1);
    SceneObject* file = t.w.createObject("File", t.w.find("UI Root"));
    auto part = [&](const char* name, bool shown) {
        SceneObject* o = t.w.createObject(name, file);
        o->addComponent<Sprite>()->setEnabled(shown);
        return o->getComponent<Sprite>();
    };
    // The parts are set up as with the item tab open and only the down cursor available. Four
    // sprites are shown and three are hidden; just the shown ones may change colour.
    Sprite* reset = part("FileReset", true);
    Sprite* up = part("UpCursor", false);
    Sprite* down = part("DownCursor", true);
    Sprite* item = part("Item", true);
    Sprite* itemOff = part("ItemNonActive", false);
    Sprite* person = part("Person", false);
    Sprite* personOff = part("PersonNonActive", true);
    const Color32 dimmed{70, 70, 70, 255}, normal{255, 255, 255, 255};

    t.stage()->setFileButtonColor();
    for (Sprite* s : {reset, down, item, personOff})
        EXPECT_EQ(s->color(), dimmed) << s->gameObject().name();
    for (Sprite* s : {up, itemOff, person}) EXPECT_EQ(s->color(), normal) << s->gameObject().name();
    t.stage()->resetFileButtonColor();
    for (Sprite* s : {reset, down, item, personOff})
        EXPECT_EQ(s->color(), normal) << s->gameObject().name();
}

TEST(StgBase, ClosingTheTalkMenuLowersTheMaskAndRestoresTheButtons) {
    GameTestWorld t;
    t.setTables(1, stageTable({}));
    t.enter(1);
    GameManager* g = t.gm();
    TestStage* s = t.stage();
    // Menu, mask depth, chosen character and button state are all set away from their resting
    // values first, so that each check below has something for resetTalkMenu to undo.
    g->goTalkMenu->setActive(true);
    spriteOf(g->goMask.get())->setDepth(StgBase::kMaskDepthFile);
    s->strCharaNumTmp = "Chara4";
    s->setButtonColorGray();
    s->resetTalkMenu();
    EXPECT_FALSE(g->goTalkMenu->activeSelf());
    EXPECT_EQ(spriteOf(g->goMask.get())->depth(), StgBase::kMaskDepthIdle);
    EXPECT_TRUE(s->strCharaNumTmp.empty());
    EXPECT_TRUE(g->goFileButton->getComponent<BoxCollider>()->enabled());
    EXPECT_EQ(t.plays("cancel"), 1);
}

TEST(StgBase, PlacingHelpersPutTemplatesUnderTheirLayerWithScaleOne) {
    GameTestWorld t;
    t.setTables(1, stageTable({}));
    t.enter(1);
    // The template has a position and a scale that both differ from the defaults: placing must
    // keep 5, 6, 0 but replace the scale of 3 with one.
    t.w.resources().addTemplate("Thing",
                                R"({"name": "Thing", "position": [5, 6, 0], "scale": [3, 3, 1]})");
    TestStage* s = t.stage();
    ObjRef kept;
    SceneObject* bottom = s->setBottomObj("Thing", kept);
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(kept.get(), bottom);
    EXPECT_EQ(bottom->parent(), t.gm()->goBottomObj.get());
    EXPECT_EQ(bottom->localPosition(), Vec3(5, 6, 0));
    EXPECT_EQ(bottom->localScale(), Vec3::one());
    SceneObject* middle = s->setMiddleObj("Thing");
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(middle->parent(), t.gm()->goMiddleObj.get());
    EXPECT_FALSE(s->goTmp) << "placed without being kept";
    // kept still refers to the first object here. A failed placement must empty it as well as
    // return null, so the caller is not left holding the earlier object as if it were the new one.
    EXPECT_EQ(s->setBottomObj("NoSuchTemplate", kept), nullptr);
    EXPECT_FALSE(kept);
}
