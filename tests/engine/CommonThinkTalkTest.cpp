/*
 * Checks how a stage plays its two side talks, the common talk and the thought, from the first row
 * to the hook at the end. Each test builds its own PresentationWorld, writes small tables with
 * stageTable and shows a row through ctrlCommon or ctrlThink. The talk then moves on by taps, or
 * by calling the function a tap would call. What a tap does next is held by the tap button as a
 * function name with string arguments, so the tests read that binding beside the stage's journal,
 * the portraits, the sounds and the log. A tap steps the talk once the line has finished typing,
 * which is why untilIdle comes before such taps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PresentationTestWorld.h"
#include "platform/ui/AlphaTween.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Label.h"
#include "platform/ui/Sprite.h"

using namespace ScriptColumn;

using namespace platform;
using Args = std::vector<std::string>;

namespace {

// Templates behind the Still and Bg cells of the first test, registered there as "Bg_still/" plus
// the cell's text. One sprite each is enough, because the test asks no more than whether goStill
// and goBg are set.
constexpr const char* kStill =
    R"({"name": "StillA", "components": [{"type": "Sprite", "spriteName": "a"}]})";
constexpr const char* kBg =
    R"({"name": "BgA", "components": [{"type": "Sprite", "spriteName": "bga"}]})";

// Flattens the tap button's function and arguments into one list, so a single comparison checks
// both: a row that steps on to row 2 gives {"setNextCommon", "2"}. The talk window must exist,
// since the button is used without a null check.
Args binding(const PresentationWorld& t) {
    const MyLib::BtnMng* b = t.tapButton();
    Args out{b->strFuncName};
    out.insert(out.end(), b->strArrArg.begin(), b->strArrArg.end());
    return out;
}

// An empty reference counts as inactive, so EXPECT_FALSE(active(x)) passes both for a hidden
// object and for one that is not there.
bool active(const ObjRef& o) {
    return o && o->activeSelf();
}

Sprite* spriteOf(SceneObject* o) {
    return o ? o->getComponent<Sprite>() : nullptr;
}

// The evidence file's prompt label and close button, as the file provides them once it is open.
void addFileParts(PresentationStage& s) {
    // Created when the file opens rather than with the world, because the test calls this from its
    // onFileMenuOpt hook. The names matter: the test looks up QuestionText and FileReset by them
    // afterwards.
    SceneObject* ui = s.world().find("UI Root");
    s.world().createObject("QuestionText", ui)->addComponent<Label>();
    SceneObject* reset = s.world().createObject("FileReset", ui);
    reset->addComponent<Sprite>();
    reset->addComponent<BoxCollider>();
}

}  // namespace

// Row 1 says Next and row 2 has an empty control cell, so the talk takes one step and then ends.
// The first row also fills Save and Music, the two columns a common talk has to pass over; the
// same cells do have an effect in the other kinds of table.
TEST(CommonTalk, RowsStepByTheirOwnNextAndEndAndIgnoreMusicAndSaveColumns) {
    PresentationWorld t;
    t.addClips({"door", "saiban"});
    t.w.resources().addTemplate("Bg_still/StillA", kStill);
    t.w.resources().addTemplate("Bg_still/BgA", kBg);
    t.enterWith(stageTable({
        {{kColText, "A@B"},
         {kColSpeaker, "1"},
         {kColSave, "1"},
         {kColControl, "Next"},
         {kColSound, "door"},
         {kColMusic, "saiban"}},
        {{kColText, "End"},
         {kColSpeaker, "3"},
         {kColControl, ""},
         {kColStill, "StillA"},
         {kColBg, "BgA"}},
    }));
    PresentationStage& s = *t.st();
    GameManager& g = *t.gm();
    // Switched on first, so that finding it off after ctrlCommon shows that the talk hid it, and
    // finding it on again at the end shows that the talk brought it back.
    g.goAdPanel->setActive(true);
    // Later checks compare with this count, so sounds played while the stage was entered do not
    // matter.
    const int buttonsBefore = t.plays("button");

    s.ctrlCommon(1);
    EXPECT_TRUE(active(g.C_TalkObj.goParrent));
    EXPECT_TRUE(active(g.TyperManager));
    EXPECT_TRUE(s.ttTypingText);
    EXPECT_FALSE(active(g.goAdPanel));
    EXPECT_EQ(spriteOf(g.goMask.get())->depth(), StgBase::kMaskDepthTalk);
    EXPECT_TRUE(g.goMask->getComponent<BoxCollider>()->enabled());
    EXPECT_EQ(s.strCommonLoadText.str(1, 0), "A\nB") << "\"@\" is a line break in the table too";
    // The argument is the row to show next, not the row on screen: row 1 with Next binds 2.
    EXPECT_EQ(binding(t), (Args{"setNextCommon", "2"}));
    EXPECT_EQ(t.plays("door"), 1);
    EXPECT_EQ(t.portraits(), std::vector<std::string>{"Chara1(Clone)"});
    EXPECT_EQ(s.count("setTalkSave"), 0) << "the common table has no save column";
    EXPECT_NE(s.strNowBGM, "saiban") << "nor a music column";
    EXPECT_EQ(t.plays("saiban"), 0);

    // A tap while the line types only hurries it: no sound, no hook, same binding.
    t.run.frames(5);
    // The tap below has two meanings, hurry or step, and this makes sure it meets the first one.
    // Were the line already complete, the tap would step to row 2 and the checks after it would
    // test something else.
    ASSERT_TRUE(s.ttTypingText->bAnimeStatus);
    ASSERT_TRUE(t.tapTalk());
    EXPECT_FLOAT_EQ(s.ttTypingText->fIntervalQ, 0.01f);
    EXPECT_EQ(s.count("setNextCommonOption"), 0);
    EXPECT_EQ(t.plays("button"), buttonsBefore);

    // With the typing finished the same binding now takes effect: the hook receives 2, the button
    // sounds once and row 2 replaces the portrait.
    ASSERT_TRUE(t.untilIdle());
    ASSERT_TRUE(t.tapTalk());
    EXPECT_EQ(s.lines("setNextCommonOption"), std::vector<std::string>{"setNextCommonOption(2)"});
    EXPECT_EQ(t.plays("button"), buttonsBefore + 1);
    // An ending row binds its own number, 2, where a stepping row binds the number after it.
    EXPECT_EQ(binding(t), (Args{"setEndCommon", "2", "0"}));
    EXPECT_EQ(t.portraits(), std::vector<std::string>{"Chara3(Clone)"});
    EXPECT_TRUE(s.goStill && s.goBg);

    ASSERT_TRUE(t.untilIdle());
    ASSERT_TRUE(t.tapTalk());
    EXPECT_EQ(s.lines("setEndCommonOption"), std::vector<std::string>{"setEndCommonOption(2)"});
    EXPECT_EQ(t.plays("button"), buttonsBefore + 2);
    // From here on everything ctrlCommon changed has to be undone: window, tap area and typewriter
    // off, the mask's collider off so that it takes no taps, and the ad panel and search panel
    // back.
    EXPECT_FALSE(active(g.C_TalkObj.goParrent));
    EXPECT_FALSE(active(g.C_TalkObj.goTap));
    EXPECT_FALSE(active(g.TyperManager));
    EXPECT_FALSE(s.ttTypingText);
    EXPECT_FALSE(g.goMask->getComponent<BoxCollider>()->enabled());
    EXPECT_TRUE(active(g.goAdPanel));
    EXPECT_TRUE(active(g.goSerchMode));
    EXPECT_TRUE(active(g.goSearchFrame));
    EXPECT_FALSE(s.goStill || s.goBg)
        << "the end of a common talk removes its still and background";
    EXPECT_EQ(t.w.log().errorCount(), 0);
}

// The file button comes back if the talk ends in search mode or with the zoom background shown;
// with neither it stays grey. Everything else the hook sees is the same in the three cases.
TEST(CommonTalk, EndingInSearchModeOrOverAZoomViewRestoresTheButtonsBeforeTheHookRuns) {
    struct Case {
        const char* name;
        bool searchMode;
        bool zoomBackground;
        bool restored;
    };
    const Case cases[] = {
        {"search mode", true, false, true},
        {"zoom view background shown", false, true, true},
        {"neither", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PresentationWorld t;
        t.enterWith(stageTable({{{kColText, "Here"}, {kColSpeaker, "1"}, {kColControl, ""}}}));
        PresentationStage& s = *t.st();
        GameManager& g = *t.gm();
        // Greys the buttons beforehand; otherwise a file button found enabled would not show that
        // the end of the talk restored it.
        s.setButtonColorGray();
        s.bSearchMode = c.searchMode;
        g.goZmItemBg->setActive(c.zoomBackground);
        // Filled inside the hook, because the test is about the state at that moment and not after
        // setEndCommon returns. If the hook did not run, the list would stay empty and the
        // comparison with five values would fail.
        std::vector<bool> atHook;
        s.onEndCommon = [&](PresentationStage&) {
            atHook = {active(g.goSerchMode), active(g.goSearchFrame),
                      g.goFileButton->getComponent<BoxCollider>()->enabled(),
                      g.goSearchButton->getComponent<BoxCollider>()->enabled(),
                      g.goParrent->getComponent<BoxCollider>()->enabled()};
        };
        s.ctrlCommon(1);
        ASSERT_TRUE(t.untilIdle());
        // Called directly with the arguments that an ending row 1 binds, its own number and "0",
        // so no tap has to reach the window.
        s.setEndCommon({"1", "0"});
        // Panel and frame shown; the file button back; the first two grey again.
        EXPECT_EQ(atHook, (std::vector<bool>{true, true, c.restored, false, false}));
    }
}

// The same flag, bZmItemSelect, is raised over both talks. The common talk refuses the step and
// keeps row 1 with its binding to 2, while the thought moves to row 2, whose empty control cell
// binds setEndThink.
TEST(CommonAndThinkTalk, ATapOverAnOpenZoomViewStepsTheThoughtButNotTheCommonTalk) {
    PresentationWorld t;
    t.enterWith(stageTable({{{kColText, "C1"}, {kColSpeaker, "1"}, {kColControl, "Next"}},
                            {{kColText, "C2"}, {kColSpeaker, "1"}, {kColControl, ""}}}),
                stageTable({{{kColText, "T1"}, {kColSpeaker, "1"}, {kColControl, "Next"}},
                            {{kColText, "T2"}, {kColSpeaker, "1"}, {kColControl, ""}}}));
    PresentationStage& s = *t.st();
    const int buttons = t.plays("button");

    s.ctrlCommon(1);
    ASSERT_TRUE(t.untilIdle());
    s.bZmItemSelect = true;
    s.setNextCommon({"2"});
    // Gives a step that might follow on a later frame time to happen, so an unchanged row is a
    // real result and not just an early look.
    t.run.frames(3);
    EXPECT_EQ(binding(t), (Args{"setNextCommon", "2"})) << "the common talk stays on its row";
    EXPECT_EQ(s.count("setNextCommonOption"), 0);
    EXPECT_EQ(t.shownText(), "C1");

    // The flag is lowered while one talk ends and the other starts and types its line, then raised
    // again just before the step under test.
    s.bZmItemSelect = false;
    s.setEndCommon({"1", "0"});
    s.ctrlThink(1);
    ASSERT_TRUE(t.untilIdle());
    s.bZmItemSelect = true;
    s.setNextThink({"2"});
    EXPECT_EQ(binding(t), (Args{"setEndThink", "2", "0"})) << "the thought steps on";
    EXPECT_EQ(t.plays("button"), buttons + 1) << "only the end of the common talk sounded";
}

// A row with the control Teiji opens the evidence file in place of a typed line. The visible gauge
// pays 0.2 before that: 0.5 becomes 0.3, and 0.1 stops at 0 instead of going negative.
TEST(ThinkTalk, APresentStepCostsPowerBeforeTheFileOpensAndLeavesPresentModeOff) {
    struct Case {
        float before;
        float whenFileOpens;
    };
    for (const Case c : {Case{0.5f, 0.3f}, Case{0.1f, 0.0f}}) {
        SCOPED_TRACE(c.before);
        PresentationWorld t;
        t.addClips({"saiban"});
        t.enterWith(stageTable({}), stageTable({{{kColText, "Show"},
                                                 {kColSpeaker, "4"},
                                                 {kColFace, "3"},
                                                 {kColSave, "1"},
                                                 {kColControl, "Teiji"},
                                                 {kColMusic, "saiban"},
                                                 {kColPrompt, "Which one?"},
                                                 {kColPersonFirst, "1"}}}));
        PresentationStage& s = *t.st();
        GameManager& g = *t.gm();
        // Both gauges start at the same value, so a difference afterwards tells which of them
        // paid.
        t.setGauges(c.before, c.before);
        // Matches neither expected value, so the test fails if the file menu hook does not run.
        float atFileMenu = -1;
        s.onFileMenuOpt = [&](PresentationStage& st) {
            // Read inside the hook, because a look after ctrlThink could not tell whether the
            // price was taken before or after the file opened.
            atFileMenu = t.gauge();
            addFileParts(st);
        };
        s.ctrlThink(1);
        EXPECT_FLOAT_EQ(atFileMenu, c.whenFileOpens);
        EXPECT_FLOAT_EQ(t.hiddenGauge(), c.before) << "only the visible gauge pays";
        EXPECT_FALSE(s.bTeijiMode);
        EXPECT_FALSE(s.bPersonFirstForTeiji)
            << "spent by the characters' first layout, which slides in";
        EXPECT_TRUE(s.bPersonMenuActive);
        EXPECT_TRUE(s.has("setTalkSave(\"1\",1)"));
        EXPECT_TRUE(s.has("chkItemSelected"));
        EXPECT_EQ(s.strNowBGM, "saiban");
        // The speaker cell "4" selects Chara4, and the face cell "3" becomes the two-digit ending
        // of chara4_face03.
        EXPECT_EQ(t.portraits(), std::vector<std::string>{"Chara4(Clone)"});
        EXPECT_EQ(t.charaSprite("FullBody/FaceCommon")->spriteName(), "chara4_face03");
        EXPECT_FALSE(active(g.C_TalkObj.goParrent));
        SceneObject* prompt = t.w.find("FileSelectMessage");
        EXPECT_TRUE(spriteOf(prompt)->enabled());
        EXPECT_TRUE(prompt->getComponent<AlphaTween>()->enabled());
        EXPECT_EQ(t.w.find("QuestionText")->getComponent<Label>()->text(), "Which one?");
        EXPECT_FALSE(spriteOf(t.w.find("FileReset"))->enabled());
        EXPECT_FALSE(t.w.find("FileReset")->getComponent<BoxCollider>()->enabled());
        EXPECT_TRUE(t.tapButton()->strFuncName.empty()) << "nothing typed, nothing bound";
    }
}

// Chara5 stands before the talk and the rows are spoken by speaker 1. The name is taken when row 1
// is shown; if row 2 took it again, it would read Chara1.
TEST(CommonTalk, TheFigureStandingWhenTheFirstSideTalkBeganIsRememberedOnce) {
    PresentationWorld t;
    t.enterWith(stageTable({{{kColText, "One"}, {kColSpeaker, "1"}, {kColControl, "Next"}},
                            {{kColText, "Two"}, {kColSpeaker, "1"}, {kColControl, ""}}}));
    PresentationStage& s = *t.st();
    s.setTalkCharaSetting("5", std::nullopt);  // the figure of the place
    s.ctrlCommon(1);
    EXPECT_TRUE(s.bBornChara);
    EXPECT_EQ(s.strBornCharaName, "Chara5");
    ASSERT_TRUE(t.untilIdle());
    ASSERT_TRUE(t.tapTalk());
    EXPECT_EQ(s.strBornCharaName, "Chara5") << "not the heroine who speaks now";
}

TEST(ThinkTalk, TheEndRemovesTheFigureRestoresTheSearchPanelAndRunsTheHook) {
    PresentationWorld t;
    t.enterWith(stageTable({}),
                stageTable({{{kColText, "Hmm"}, {kColSpeaker, "1"}, {kColControl, ""}}}));
    PresentationStage& s = *t.st();
    GameManager& g = *t.gm();
    // Greyed buttons and a raised bThinkCommentActive give the end of the thought something to
    // undo. The checks after the tap depend on both.
    s.setButtonColorGray();
    s.bThinkCommentActive = true;
    s.ctrlThink(1);
    ASSERT_EQ(t.portraits(), std::vector<std::string>{"Chara1(Clone)"});
    ASSERT_TRUE(t.untilIdle());
    ASSERT_TRUE(t.tapTalk());
    EXPECT_TRUE(s.has("setEndThinkOption"));
    EXPECT_TRUE(t.portraits().empty());
    EXPECT_FALSE(s.goChara);
    EXPECT_FALSE(s.bThinkCommentActive);
    EXPECT_FALSE(active(g.C_TalkObj.goParrent));
    EXPECT_FALSE(s.ttTypingText);
    EXPECT_TRUE(active(g.goSerchMode) && active(g.goSearchFrame));
    EXPECT_TRUE(g.goFileButton->getComponent<BoxCollider>()->enabled());
    EXPECT_FALSE(g.goParrent->getComponent<BoxCollider>()->enabled());
}

// Each table has the single row 1, and its Next points to row 2, which does not exist. Without a
// forced end the window would stay open with no row left to show.
TEST(CommonAndThinkTalk, ATalkThatRunsOffItsTableEndsThereInsteadOfHoldingTheWindow) {
    PresentationWorld t;
    t.enterWith(stageTable({{{kColText, "Last"}, {kColSpeaker, "1"}, {kColControl, "Next"}}}),
                stageTable({{{kColText, "Last"}, {kColSpeaker, "1"}, {kColControl, "Next"}}}));
    PresentationStage& s = *t.st();
    GameManager& g = *t.gm();

    s.ctrlCommon(1);
    ASSERT_TRUE(t.untilIdle());
    ASSERT_TRUE(t.tapTalk());
    EXPECT_TRUE(t.w.log().contains("leads past the table"));
    // The hook gets 1, the last row that exists, and not the 2 the tap asked for.
    EXPECT_EQ(s.lines("setEndCommonOption"), std::vector<std::string>{"setEndCommonOption(1)"});
    EXPECT_FALSE(active(g.C_TalkObj.goParrent));

    // The log still holds the message of the common talk, so the hook and the closed window are
    // what prove the thought's end.
    s.ctrlThink(1);
    ASSERT_TRUE(t.untilIdle());
    ASSERT_TRUE(t.tapTalk());
    EXPECT_TRUE(s.has("setEndThinkOption"));
    EXPECT_FALSE(active(g.C_TalkObj.goParrent));
}

TEST(CommonAndThinkTalk, RowsAndArgumentsOutsideTheTablesAreReportedAndShowNothing) {
    PresentationWorld t;
    t.enterWith(stageTable({{{kColText, "Only"}, {kColSpeaker, "1"}, {kColControl, ""}}}));
    PresentationStage& s = *t.st();
    GameManager& g = *t.gm();
    // Rows count from 1 because index 0 is the header line. So 0 would show the header, 2 lies
    // just past the single row, and -1 is below the table.
    for (int row : {0, 2, -1}) {
        t.w.log().clear();
        s.ctrlCommon(row);
        s.ctrlThink(row);
        // One error from each of the two calls; the log is cleared in every round so that the
        // counts do not add up.
        EXPECT_EQ(t.w.log().errorCount(), 2) << row;
        EXPECT_FALSE(active(g.C_TalkObj.goParrent)) << row;
    }
    t.w.log().clear();
    // A word instead of a number, and no argument at all: each is reported once and leaves the
    // window closed.
    s.setNextCommon({"two"});
    s.setNextThink({});
    EXPECT_EQ(t.w.log().errorCount(), 2);
    EXPECT_FALSE(active(g.C_TalkObj.goParrent));
}

TEST(ThinkTalk, AStageThatReloadsItsTablesInTheMiddleOfARowStillPresentsTheRowsCells) {
    PresentationWorld t;
    t.enterWith(stageTable({}), stageTable({{{kColText, "Show"},
                                             {kColSpeaker, "4"},
                                             {kColFace, "3"},
                                             {kColSave, "1"},
                                             {kColControl, "Teiji"}}}));
    PresentationStage& s = *t.st();
    // Runs in the middle of presenting row 1, since its Save cell is set. The portrait and face
    // checked below must still come from that row, so nothing used after the save may point into
    // the grids that setCsvData replaces.
    s.onTalkSave = [](PresentationStage& st) { st.setCsvData(); };  // the old grids are freed
    s.ctrlThink(1);
    EXPECT_EQ(t.portraits(), std::vector<std::string>{"Chara4(Clone)"});
    EXPECT_EQ(t.charaSprite("FullBody/FaceCommon")->spriteName(), "chara4_face03");
}

// The three talk engines share one driver; what a shown line presents differs by table: only the
// stage table saves, and only the common table starts no music.
TEST(CommonAndThinkTalk, EachTableSavesAndStartsMusicAsItsKindSays) {
    struct Case {
        const char* table;
        // A plain function pointer is enough, because the lambdas below capture nothing.
        void (*show)(StgBase&);
        bool saves;
        bool music;
    };
    const Case cases[] = {
        {"stage", [](StgBase& s) { s.ctrlTalk(1); }, true, true},
        {"common", [](StgBase& s) { s.ctrlCommon(1); }, false, false},
        {"think", [](StgBase& s) { s.ctrlThink(1); }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        PresentationWorld t;
        const std::string table = stageTable(
            {{{kColText, "Line"}, {kColSave, "1"}, {kColControl, ""}, {kColMusic, "saiban"}}});
        t.enterWith(table, table);
        PresentationStage& s = *t.st();
        // The stage talk reads a table of its own, so it gets a copy of the common one. All three
        // engines then show an identical row, and any difference comes from the kind of talk.
        s.strStgLoadText = s.strCommonLoadText;
        c.show(s);
        EXPECT_EQ(s.count("setTalkSave"), c.saves ? 1 : 0);
        EXPECT_EQ(s.strNowBGM, c.music ? "saiban" : "");
    }
}
