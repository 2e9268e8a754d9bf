/*
 * Checks how StgBase plays a talk: which row a tap leads to, how fast a line types and what each
 * control word does. A table row goes through ctrlTalk(), which hands its text to the typewriter
 * and binds the tap area to the next step, or opens a menu or exit instead. A tap on a line that
 * is still typing hurries it, and a tap on a finished line runs the bound step. Tests therefore
 * wait either for bAnimeStatus or for untilIdle() before tapping. The stage's journal records
 * which hooks were reached.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "GameTestWorld.h"
#include "platform/ui/AlphaTween.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Label.h"
#include "platform/ui/Sprite.h"

using namespace ScriptColumn;

using namespace platform;
using Args = std::vector<std::string>;

namespace {

// A question menu with its answer buttons, and the file's prompt label and close button, as
// the game's templates hold them.
constexpr const char* kQuestionMenu = R"({"name": "QuestionMenu", "children": [
    {"name": "QuestionText", "components": [{"type": "Label"}]},
    {"name": "Ans1", "children": [{"name": "QuestionText1", "components": [{"type": "Label"}]}]},
    {"name": "Ans2", "children": [{"name": "QuestionText2", "components": [{"type": "Label"}]}]}]})";

// Adds the objects that the file view looks up by name. They hang below "UI Root", so the scene
// must have been entered before this is called.
void addFileParts(World& w) {
    SceneObject* ui = w.find("UI Root");
    w.createObject("QuestionText", ui)->addComponent<Label>();
    SceneObject* reset = w.createObject("FileReset", ui);
    reset->addComponent<Sprite>();
    reset->addComponent<BoxCollider>();
}

// An absent object or one without a Sprite counts as switched off, so a caller that must tell
// these apart has to look the object up itself.
bool spriteOn(World& w, const char* name) {
    SceneObject* o = w.find(name);
    return o && o->getComponent<Sprite>() && o->getComponent<Sprite>()->enabled();
}

}  // namespace

// Row 1 is a "Next" row; the tap on it shows row 2, the case's row. Then the case checks what
// row 2 bound or reached, and, where it bound something, what the next tap reaches.
TEST(StgBaseTalk, ControlWordsBindTheTapAreaOrReachTheirOperation) {
    struct Case {
        const char* name;
        TableRow row2;
        // The function name comes first and its arguments follow, so {"setNextTalk", "3"} means a
        // tap calls setNextTalk with row 3.
        std::optional<Args> binding;  // the tap's binding after row 2; none: not checked
        std::function<void(GameTestWorld&)> check;
        const char* afterTap = nullptr;  // journal line the next tap must add
    };
    // On row 2, "Next" binds the following row, 3. An empty control word ends the talk at row 2. A
    // row with no control cell is an error: it is logged, and the tap binds row 2 itself, so the
    // talk repeats that row instead of running on.
    const std::vector<Case> cases = {
        {"Next",
         {{kColText, "Two"}, {kColControl, "Next"}},
         Args{"setNextTalk", "3"},
         nullptr,
         "setNextTalkOption(3)"},
        {"empty",
         {{kColText, "Two"}, {kColControl, ""}},
         Args{"setEndTalk", "2", "0"},
         nullptr,
         "setEndTalkOption(2,0)"},
        {"absent",
         {{kColText, "Two"}, {kColSave, ""}},
         Args{"setNextTalk", "2"},
         [](GameTestWorld& t) { EXPECT_TRUE(t.w.log().contains("row 2 has no control word")); },
         "setNextTalkOption(2)"},
        {"Question",
         {{kColText, "Q?"}, {kColSave, "1"}, {kColControl, "Question"}},
         std::nullopt,
         [](GameTestWorld& t) {
             // The question replaces the talk: the window and the typewriter are hidden and row
             // 2's text goes to the menu. The label therefore still shows row 1's "One".
             TestStage* s = t.stage();
             EXPECT_TRUE(s->has("setTalkSave(\"1\",2)"));
             EXPECT_TRUE(s->has("chkQuestionCheckPanel"));
             EXPECT_TRUE(s->has("setQuestionMenuOption(2)"));
             EXPECT_FALSE(t.gm()->C_TalkObj.goParrent->activeSelf());
             EXPECT_FALSE(t.gm()->TyperManager->activeSelf());
             EXPECT_FALSE(s->ttTypingText);
             EXPECT_EQ(t.shownText(), "One") << "the question row is not typed";
             ASSERT_TRUE(s->goQuestionText1);
             EXPECT_EQ(s->goQuestionText1->name(), "QuestionText1");
             EXPECT_EQ(t.plays("get"), 1);
         }},
        {"Teiji",
         {{kColText, "Show it"},
          {kColControl, "Teiji"},
          {kColPrompt, "Which one?"},
          {kColPersonFirst, "1"}},
         std::nullopt,
         [](GameTestWorld& t) {
             // The present step opens the file with a prompt and without its close button, because
             // the talk is waiting for the player to show something. Both the button's sprite and
             // its collider are off, so it can be neither seen nor pressed.
             TestStage* s = t.stage();
             EXPECT_TRUE(s->bTeijiMode);
             EXPECT_FALSE(s->bPersonFirstForTeiji)
                 << "spent by the characters' first layout, which slides in";
             EXPECT_TRUE(s->bPersonMenuActive) << "column 15 \"1\" opens the characters tab";
             EXPECT_TRUE(s->has("setFileMenuOpt"));
             EXPECT_TRUE(s->has("chkItemSelected"));
             EXPECT_FALSE(t.gm()->C_TalkObj.goParrent->activeSelf());
             EXPECT_TRUE(spriteOn(t.w, "FileSelectMessage"));
             EXPECT_TRUE(t.w.find("FileSelectMessage")->getComponent<AlphaTween>()->enabled());
             EXPECT_EQ(t.w.find("QuestionText")->getComponent<Label>()->text(), "Which one?");
             EXPECT_FALSE(spriteOn(t.w, "FileReset"));
             EXPECT_FALSE(t.w.find("FileReset")->getComponent<BoxCollider>()->enabled());
             EXPECT_EQ(t.gm()->goMask->getComponent<Sprite>()->depth(), StgBase::kMaskDepthTalk)
                 << "raised for the file, then lowered by the tab change";
         }},
        {"Mujyun",
         {{kColText, "Look"}, {kColControl, "Mujyun"}},
         std::nullopt,
         [](GameTestWorld& t) {
             // Entering the wrong mode hides the talk window and disables the mask's collider, so
             // that taps can reach the scene behind it.
             TestStage* s = t.stage();
             EXPECT_TRUE(s->bFirstWrongMode);
             EXPECT_TRUE(s->goBlackScreenStill);
             EXPECT_FALSE(t.gm()->C_TalkObj.goParrent->activeSelf());
             EXPECT_FALSE(t.gm()->goMask->getComponent<BoxCollider>()->enabled());
         }},
        {"StgEnd",
         {{kColText, "The end"}, {kColControl, "StgEnd"}},
         std::nullopt,
         [](GameTestWorld& t) {
             // The row saves at once and starts a waiting routine; the scene has not changed yet.
             // Stage 1 is cleared, so the stored challenge is 1 + 1 = 2 and "Start" is gone.
             EXPECT_TRUE(t.gm()->goAllNotActive->activeSelf());
             EXPECT_TRUE(t.stage()->isRoutineRunning("scEndStg"));
             EXPECT_EQ(t.store.getInt("ChallengeStgNum"), 2);
             EXPECT_FALSE(t.store.hasKey("Start"));
             EXPECT_EQ(t.shownText(), "The end") << "the row's text still types";
         }},
        {"Endding",
         {{kColText, "Fin"}, {kColControl, "Endding"}},
         std::nullopt,
         [](GameTestWorld& t) {
             // The ending blocks input like a stage clear does, but it keeps the "Start" key.
             EXPECT_TRUE(t.gm()->goAllNotActive->activeSelf());
             EXPECT_TRUE(t.stage()->isRoutineRunning("scEndingStart"));
             EXPECT_TRUE(t.store.hasKey("Start"));
         }},
        {"GameOver",
         {{kColText, "Lost"}, {kColControl, "GameOver"}},
         std::nullopt,
         [](GameTestWorld& t) {
             EXPECT_TRUE(t.gm()->goAllNotActive->activeSelf());
             EXPECT_TRUE(t.stage()->isRoutineRunning("scStartGameOver"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameTestWorld t;
        // Registered for each case, although just the "Question" row opens the menu.
        t.w.resources().addTemplate("QuestionMenu", kQuestionMenu);
        t.setTables(1, stageTable({{{kColText, "One"}, {kColControl, "Next"}},
                                   c.row2,
                                   {{kColText, "Three"}, {kColControl, ""}}}));
        t.startRow = 1;
        t.enter(1);
        // Must follow enter(), which builds the scene these objects are added to, and must come
        // before the tap that reaches row 2.
        addFileParts(t.w);
        // Row 1 has to finish first, because a tap during typing would hurry it and row 2 would
        // not be reached.
        ASSERT_TRUE(t.untilIdle());
        EXPECT_EQ(t.shownText(), "One");
        EXPECT_EQ(t.tapButton()->strFuncName, "setNextTalk");
        EXPECT_EQ(t.tapButton()->strArrArg, Args{"2"});
        ASSERT_TRUE(t.tapTalk());
        EXPECT_TRUE(t.stage()->has("setNextTalkOption(2)"));
        // The tap's sound, and in a present step with its characters first the tab's.
        EXPECT_EQ(t.plays("button"), std::string(c.name) == "Teiji" ? 2 : 1);
        // Lets row 2 finish typing, so that the next tap runs its binding. Rows that open a menu
        // type nothing, so the result is not asserted.
        t.untilIdle();
        if (c.binding) {
            // Joins the button's function name and arguments into one list in the same form as the
            // case's binding.
            Args bound{t.tapButton()->strFuncName};
            bound.insert(bound.end(), t.tapButton()->strArrArg.begin(),
                         t.tapButton()->strArrArg.end());
            EXPECT_EQ(bound, *c.binding);
            EXPECT_EQ(t.tapButton()->BtnTarget, MyLib::MyDT::EnumBtnTarget::SceneManager);
            EXPECT_FALSE(t.tapButton()->bWait);
        }
        if (c.check) c.check(t);
        if (c.afterTap) {
            // Counted before and after, because the line may already be in the journal. In the
            // "absent" case the first tap has logged setNextTalkOption(2), so a plain has() would
            // pass without the second tap doing anything.
            const int before = t.stage()->count(c.afterTap);
            ASSERT_TRUE(t.tapTalk());
            EXPECT_EQ(t.stage()->count(c.afterTap), before + 1);
        }
    }
}

TEST(StgBaseTalk, ATapWhileTypingHurriesTheLineToOneCharacterAFrame) {
    GameTestWorld t;
    t.setTables(1, stageTable({{{kColText, "ABCDEFGH"}, {kColControl, "Next"}},
                               {{kColText, "Next one"}, {kColControl, ""}}}));
    t.startRow = 1;
    t.enter(1);
    // Stops at the first letter, so the tap lands with most of the eight letters still to come and
    // three more frames cannot reach the end.
    t.run.until([&] { return t.shownText() == "A"; }, 2.0);
    ASSERT_TRUE(t.tapTalk());  // lands between characters: the line is typing
    EXPECT_EQ(t.typer()->fIntervalQ, 0.01f);
    EXPECT_EQ(t.plays("button"), 0) << "a hurry plays no sound";
    EXPECT_EQ(t.stage()->count("setNextTalkOption"), 0);
    const size_t shownAfterTap = t.shownText().size();
    t.run.frames(3);
    EXPECT_EQ(t.shownText().size(), shownAfterTap + 3) << "one character a frame";
    ASSERT_TRUE(t.untilIdle());
    EXPECT_EQ(t.shownText(), "ABCDEFGH");
    // Hurrying changes the pace and nothing else: the binding made when the row was shown is still
    // there for the next tap.
    EXPECT_EQ(t.tapButton()->strArrArg, Args{"2"}) << "still bound to the next row";
}

// A menu that takes the window away right after a line was handed out, before its first
// character: the line must not type on in the hidden window, where it kept the typewriter busy
// for ever and every later row only hurried it.
TEST(StgBaseTalk, AMenuRightAfterAHandedOutLeavesTheTypewriterFree) {
    GameTestWorld t;
    t.w.resources().addTemplate("QuestionMenu", kQuestionMenu);
    t.setTables(1, stageTable({{{kColText, "One"}, {kColControl, "Next"}},
                               {{kColText, "Two"}, {kColControl, "Next"}},
                               {{kColText, "Q?"}, {kColControl, "Question"}},
                               {{kColText, "After"}, {kColControl, ""}}}));
    t.startRow = 1;
    t.enter(1);
    ASSERT_TRUE(t.untilIdle());
    StgBase* s = t.stage();
    // Hands out "Two" without stepping the world, so the typewriter holds a line but has shown no
    // character yet. In that state the question row below opens its menu; once characters appear,
    // it would only hurry the line.
    s->ctrlTalk(2);
    s->ctrlTalk(3);  // a second tap before "Two" shows a character
    ASSERT_NE(s->goQuestionMenu.get(), nullptr);
    // Long enough for several characters at the usual 0.1 s interval, so a line left behind in the
    // hidden window would show itself as typing.
    t.run.seconds(1);
    EXPECT_FALSE(t.typer()->bAnimeStatus) << "nothing types behind the menu";
    s->ctrlTalk(4);
    ASSERT_TRUE(t.untilIdle());
    EXPECT_EQ(t.shownText(), "After") << "the next row types rather than being only hurried";
}

TEST(StgBaseTalk, SpeedWordsSetTheIntervalAndWhetherATapMayHurry) {
    struct Case {
        std::optional<std::string> word;
        float interval;
        // Points at the flag the word should set, or is null when the word sets none.
        bool TypingText::*flag;
        bool mayHurry;
    };
    // The words are case-sensitive: "high" is not known and behaves like an empty cell. "normal"
    // keeps the default interval of 0.1 s but forbids hurrying, and "StgEnd" sets a flag yet still
    // allows it.
    const Case cases[] = {
        {std::nullopt, 0.1f, nullptr, true},
        {"High", 0.05f, &TypingText::bHighSpeed, false},
        {"Low", 0.2f, &TypingText::bLowSpeed, false},
        {"normal", 0.1f, &TypingText::bNormalSpeed, false},
        {"StgEnd", 0.1f, &TypingText::bStgEnd, true},
        {"", 0.1f, nullptr, true},
        {"high", 0.1f, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word.value_or("(absent)"));
        GameTestWorld t;
        TableRow row{{kColText, "Slow words here"}, {kColControl, "Next"}};
        // Without a word the cell is left out of the row, which is a different input from the
        // empty string tested as its own case.
        if (c.word) row[kColSpeed] = *c.word;
        t.setTables(1, stageTable({row, {{kColText, "Two"}, {kColControl, ""}}}));
        t.startRow = 1;
        t.enter(1);
        TypingText* tt = t.typer();
        EXPECT_EQ(tt->fIntervalQ, c.interval);
        if (c.flag) {
            EXPECT_TRUE(tt->*c.flag);
        }
        EXPECT_EQ(t.stage()->bChangeSpeed, c.mayHurry);
        // The hurry applies to a line in progress, so the call below has to wait for typing to
        // begin.
        t.run.until([&] { return tt->bAnimeStatus; }, 2.0);
        // The tap that would come through the tap area, were it shown.
        t.stage()->setNextTalk({"2"});
        // A permitted hurry sets 0.01 s. When it is forbidden, the interval stays as the word set
        // it, for example 0.2 s for "Low".
        EXPECT_EQ(tt->fIntervalQ, c.mayHurry ? 0.01f : c.interval);
        // Whether the line may be hurried or not, the request must not skip to the next row while
        // it types.
        EXPECT_EQ(t.stage()->count("setNextTalkOption"), 0);
    }
}

TEST(StgBaseTalk, ALowLineHidesItsTapAreaSoItCannotBeHurried) {
    GameTestWorld t;
    t.setTables(1, stageTable({{{kColText, "Slowly"}, {kColControl, "Next"}, {kColSpeed, "Low"}},
                               {{kColText, "Two"}, {kColControl, ""}}}));
    t.startRow = 1;
    t.enter(1);
    t.run.until([&] { return t.typer()->bAnimeStatus; }, 2.0);
    // The tap finds no active area and is refused, so the request does not even reach
    // setNextTalk().
    EXPECT_FALSE(t.tapTalk());
    EXPECT_EQ(t.typer()->fIntervalQ, 0.2f);
    ASSERT_TRUE(t.untilIdle());
    EXPECT_TRUE(t.tap()->activeSelf()) << "shown again once the line has ended";
    EXPECT_TRUE(t.tapTalk());
    EXPECT_TRUE(t.stage()->has("setNextTalkOption(2)"));
}

TEST(StgBaseTalk, WithThePowerOutTheNextTapStartsTheGameOverInsteadOfTheNextRow) {
    struct Case {
        const char* name;
        bool dead, gameOverTextStarted, zoomOpen;
        std::vector<std::string> journal;  // after the tap, from the first setNextTalkOption on
        int buttonSounds;
        bool row2Shown;
    };
    // With the power out, the tap still passes through setNextTalkOption and then turns to
    // setGameOver in place of row 2. Once the game-over text is running, rows advance normally, or
    // that text could not be read to its end. An open zoom view swallows the tap before any hook
    // or sound.
    const Case cases[] = {
        {"power out", true, false, false, {"setNextTalkOption(2)", "setGameOver(2)"}, 1, false},
        {"game-over text running",
         true,
         true,
         false,
         {"setNextTalkOption(2)", "setTalkSave(\"\",2)"},
         1,
         true},
        {"zoom view open", true, false, true, {}, 0, false},
        {"alive", false, false, false, {"setNextTalkOption(2)", "setTalkSave(\"\",2)"}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameTestWorld t;
        t.setTables(1, stageTable({{{kColText, "One"}, {kColControl, "Next"}},
                                   {{kColText, "Two"}, {kColControl, ""}}}));
        t.startRow = 1;
        t.enter(1);
        ASSERT_TRUE(t.untilIdle());
        TestStage* s = t.stage();
        // The flags are set after row 1 has finished, so they affect the coming tap and not the
        // row already shown.
        s->bDead = c.dead;
        s->bGameOverTextStart = c.gameOverTextStarted;
        s->bZmItemSelect = c.zoomOpen;
        // Startup and row 1 have written to the journal already. Remembering its length leaves
        // just the entries that the tap adds.
        const size_t before = s->journal.size();
        ASSERT_TRUE(t.tapTalk());
        EXPECT_EQ(std::vector<std::string>(s->journal.begin() + static_cast<long>(before),
                                           s->journal.end()),
                  c.journal);
        EXPECT_EQ(t.plays("button"), c.buttonSounds);
        // A row that is handed out leaves its text in the typewriter, so an empty message means
        // that row 2 was not started.
        EXPECT_EQ(!t.typer()->strMessageText.empty(), c.row2Shown);
    }
}

TEST(StgBaseTalk, TheEndOfATalkRestoresTheTextColoursAndSavesThePendingTopic) {
    GameTestWorld t;
    t.setTables(1, stageTable({{{kColText, "Bye"}, {kColControl, ""}}}));
    t.startRow = 1;
    t.enter(1);
    TestStage* s = t.stage();
    Label* label = t.gm()->C_TalkObj.uilFullLabel.get();
    // Sets both colours to something other than the defaults, so that the white text and black
    // outline expected later must come from the end of the talk.
    label->setColor({174, 239, 255, 255});
    label->setOutlineColor({0, 0, 255, 255});
    // The name of the pending topic is also the store key that the end of the talk writes.
    s->strLoadTalkFlg = "Talk2Chara4";
    t.run.until([&] { return t.typer()->bAnimeStatus; }, 2.0);

    // The first tap arrives too early: it speeds the line up, and the topic must not be saved
    // before the player has seen the end.
    ASSERT_TRUE(t.tapTalk());  // while typing: only hurries
    EXPECT_EQ(t.typer()->fIntervalQ, 0.01f);
    EXPECT_EQ(s->count("setEndTalkOption"), 0);
    EXPECT_FALSE(t.store.hasKey("Talk2Chara4"));

    ASSERT_TRUE(t.untilIdle());
    // Turned off by hand so that finding it active afterwards proves the end of the talk switched
    // it on.
    t.gm()->goAdPanel->setActive(false);
    ASSERT_TRUE(t.tapTalk());
    EXPECT_TRUE(s->has("setEndTalkOption(1,0)"));
    EXPECT_EQ(t.plays("button"), 1);
    EXPECT_EQ(label->color(), (Color32{255, 255, 255, 255}));
    EXPECT_EQ(label->outlineColor(), (Color32{0, 0, 0, 255}));
    EXPECT_EQ(t.store.getString("Talk2Chara4"), "1");
    EXPECT_EQ(s->strLoadTalkFlg, "Talk2Chara4") << "the field is not cleared";
    EXPECT_FALSE(t.gm()->TyperManager->activeSelf());
    EXPECT_TRUE(t.gm()->goAdPanel->activeSelf());
    EXPECT_FALSE(s->ttTypingText);
    EXPECT_TRUE(t.gm()->C_TalkObj.goParrent->activeSelf()) << "the stage's hook closes the window";
    // This call closes the window that the end of the talk left open for the stage to handle.
    s->setEndTalkNonSE();
    EXPECT_FALSE(t.gm()->C_TalkObj.goParrent->activeSelf());
}

TEST(StgBaseTalk, AShownRowRaisesTheMaskShowsTheWindowAndWritesItsLineBreaksBackIntoTheTable) {
    GameTestWorld t;
    t.setTables(1, stageTable({{{kColText, "A@B"}, {kColSave, "1"}, {kColControl, ""}}}));
    t.enter(1);
    TestStage* s = t.stage();
    GameManager* g = t.gm();
    // Puts the scene into the opposite of the expected state: search mode on, its frame showing
    // and the mask's collider off. Showing the row has to change these, so the checks below cannot
    // pass on their starting values.
    s->bSearchMode = true;
    g->goSearchFrame->setActive(true);
    g->goMask->getComponent<BoxCollider>()->setEnabled(false);
    s->ctrlTalk(1);
    // The "@" in the table's text stands for a line break. The converted text is stored back into
    // the cell, so a later read of this row gets "A\nB" and finds no "@" to convert.
    EXPECT_EQ(s->strStgLoadText.at(1, 0), std::optional<std::string_view>("A\nB"));
    EXPECT_TRUE(g->C_TalkObj.goParrent->activeSelf());
    EXPECT_TRUE(g->TyperManager->activeSelf());
    EXPECT_FALSE(g->goAdPanel->activeSelf());
    EXPECT_FALSE(g->goSearchFrame->activeSelf());
    EXPECT_TRUE(g->goMask->getComponent<BoxCollider>()->enabled());
    EXPECT_EQ(g->goMask->getComponent<Sprite>()->depth(), StgBase::kMaskDepthTalk);
    EXPECT_TRUE(s->has("setTalkSave(\"1\",1)"));
    ASSERT_TRUE(t.untilIdle());
    EXPECT_EQ(t.shownText(), "A\nB");
}

TEST(StgBaseTalk, ButtonArgumentsThatAreNotRowNumbersAreReportedAndDoNothing) {
    GameTestWorld t;
    t.setTables(1, stageTable({{{kColText, "One"}, {kColControl, ""}}}));
    t.enter(1);
    TestStage* s = t.stage();
    // "2a" must be refused as a whole and not read as row 2. The empty list covers a button that
    // was given no argument.
    for (const Args& bad : {Args{}, Args{"x"}, Args{"2a"}, Args{""}}) {
        t.w.log().clear();
        s->setNextTalk(bad);
        s->ctrlTalk(bad);
        // One error from each of the two calls. The log is cleared for each input, so the count
        // does not carry over.
        EXPECT_EQ(t.w.log().errorCount(), 2);
    }
    EXPECT_EQ(s->count("setNextTalkOption"), 0);
    // No row was started, so there may be no typewriter at all; if there is one, it must hold no
    // text.
    EXPECT_TRUE(t.typer() == nullptr || t.typer()->strMessageText.empty());
}

TEST(StgBaseTalk, AMissingOrBrokenStageTableIsReportedAndNeverCrashes) {
    struct Case {
        const char* name;
        std::optional<std::string> table;
        const char* error;
        int startRow;
    };
    // Row 0 is the header, so a table with nothing else has no row 1. The wide row has 19 commas
    // and thus 20 fields against 16 header columns. The blank row exists but has no text cell,
    // which is reported differently from a row that is not there.
    const Case cases[] = {
        {"missing", std::nullopt, "\"CSV/stg1\" is missing", 1},
        {"empty", std::string(), "empty header line", 1},
        {"header only", stageTable({}), "row 1 is not in the stage table", 1},
        {"row past the end", stageTable({{{kColText, "One"}, {kColControl, ""}}}),
         "row 7 is not in the stage table", 7},
        {"wider row", stageTable({}) + "t,,,,,,,,,,,,,,,,,,,x\r\n", "has 20 fields, header has 16",
         1},
        {"blank row", stageTable({TableRow{}, {{kColText, "Two"}, {kColControl, ""}}}),
         "row 1 has no text", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameTestWorld t;
        // The "missing" case sets no table at all, which differs from setting an empty one.
        if (c.table) t.setTables(1, *c.table);
        t.startRow = c.startRow;
        t.enter(1);
        // Gives the startup and the start row time to run, so that the report is in the log before
        // it is checked.
        t.run.seconds(1.0);
        EXPECT_TRUE(t.w.log().contains(c.error));
        // The talk goes on as far as the table allows.
        if (t.tap() && t.tap()->activeInHierarchy()) t.tapTalk();
        t.run.seconds(1.0);
        // The stage must still be there after the error and the tap: a bad table may stop the
        // talk, but it must not take the stage down with it.
        ASSERT_NE(t.stage(), nullptr);
    }
}
