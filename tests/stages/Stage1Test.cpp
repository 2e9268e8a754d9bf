// Stage 1's own rules on the shipped tables, driven hook by hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/GameManager.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Label.h"
#include "stages/investigation/Stg1.h"
#include "tests/stages/StageWorld.h"

using platform::SceneObject;

namespace {

// Prepares a world for stage 1 on the shipped tables. Registering the stage and loading the tables
// happen in the constructor, before a test can enter the stage. Between construction and enter(1)
// a test may still fill the store, which is how the resume cases are set up.
struct Stage1World : StageWorld<Stg1> {
    Stage1World() {
        stages.add<Stg1>(1);
        useShippedTables(1);
    }
    // The row the talk window's tap goes on to, or ends at.
    std::string tapBinding() const {
        // Gives the bound function's name and its first argument, for example "setEndCommon 12".
        // Further arguments are left out, a binding without arguments is the bare name, and no
        // button gives an empty string.
        MyLib::BtnMng* b = tapButton();
        if (!b) return "";
        return b->strFuncName + (b->strArrArg.empty() ? "" : " " + b->strArrArg[0]);
    }
    // Taps through the talk on screen until the window goes (at most `seconds`).
    bool readTalk(double seconds = 120) {
        // Looks for the window before tapping, so a talk that is already gone counts as read and
        // gets no stray tap. The result is false when the time runs out with the window still up.
        return run.until(
            [&] {
                if (!talkShown()) return true;
                tapTalk();
                return false;
            },
            seconds);
    }
};

}  // namespace

TEST(Stage1, ANewStageFilesHerselfLaysOutTheClassroomAndTalksAfterSevenSeconds) {
    Stage1World t;
    t.enter(1);
    Stg1* s = t.st();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->listChara, std::vector<std::string>{"Chara1"});
    EXPECT_EQ(t.store.getInt("Chara1"), 1);
    // Row 1 is saved on entering, although its talk appears only seconds later.
    EXPECT_EQ(t.store.getInt("Talk1"), 1);
    EXPECT_EQ(t.store.getInt("Bg"), 1);
    EXPECT_EQ(t.store.getInt("Step"), 1);
    EXPECT_NE(t.w.find("Bg01(Clone)"), nullptr);
    EXPECT_NE(t.w.find("Item1(Clone)"), nullptr);
    EXPECT_NE(t.w.find("Item2(Clone)"), nullptr);
    // The two waits close in on the delay from both sides: no talk at 6.9 seconds, a talk at 7.1.
    t.run.seconds(6.9);
    EXPECT_FALSE(t.talkShown());
    t.run.seconds(0.2);
    EXPECT_TRUE(t.talkShown());
    ASSERT_TRUE(t.readTalk());
    EXPECT_NE(s->goHelp.get(), nullptr) << "the first talk's end shows the help once";
    EXPECT_TRUE(s->bHelpShow);
}

TEST(Stage1, TheDeskHandsOutTheWritingThingsOnlyAtTheEndOfItsFirstTalk) {
    Stage1World t;
    t.enter(1);
    Stg1* s = t.st();
    s->setSearchMode();
    s->setBgColliderAction({"kyousitu_tukue"});
    // The first 13 characters are exactly the function name, so the check does not depend on which
    // row comes next.
    EXPECT_EQ(t.tapBinding().substr(0, 13), "setNextCommon") << "common row 1 runs on to its end";
    EXPECT_TRUE(s->listItem.empty()) << "nothing is handed out before the talk ends";
    ASSERT_TRUE(t.readTalk());
    EXPECT_EQ(s->listItem, std::vector<std::string>{"Item2"});
    EXPECT_EQ(t.store.getInt("Item2"), 2);
    EXPECT_EQ(t.w.find("Item2(Clone)"), nullptr) << "the pick-up object goes";
    s->destroyZmItem();

    s->setBgColliderAction({"kyousitu_tukue"});
    // The binding is already the ending one, so this answer is a single row, unlike the first
    // talk.
    EXPECT_EQ(t.tapBinding(), "setEndCommon 12") << "once held, the desk plays common row 12";
    ASSERT_TRUE(t.readTalk());
    // Still one entry: a second reading must not add the item again.
    EXPECT_EQ(s->listItem, std::vector<std::string>{"Item2"});
}

TEST(Stage1, TheThoughtAfterTheClassroomIsSearchedLeadsToTalkElevenOnce) {
    Stage1World t;
    t.enter(1);
    Stg1* s = t.st();
    // Puts the stage straight into the searched state, with both items held and the three spots
    // tapped, instead of playing the search.
    s->listItem = {"Item1", "Item2"};
    s->bBgTapKokuban = s->bBgTapKyoutaku = s->bBgTapKeijiban = true;
    s->setSearchMode();
    s->setThinkComment();
    EXPECT_TRUE(t.store.hasKey("ThinkKyousitu1"));
    // Read the thought: its end starts talk 11.
    ASSERT_TRUE(t.run.until(
        [&] {
            t.tapTalk();
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. Stopping at the first such binding leaves talk 11 on screen for the checks
            // below.
            return t.tapBinding().rfind("setNextTalk", 0) == 0;
        },
        60));
    EXPECT_TRUE(s->bThinkTalkStart);
    EXPECT_EQ(t.store.getInt("Talk11"), 11) << "row 11 is a save point";
    ASSERT_TRUE(t.readTalk());

    // Restores the conditions of the first thought, so that only the memory of having played it
    // can hold talk 11 back.
    s->bBgTapKokuban = s->bBgTapKyoutaku = s->bBgTapKeijiban = true;
    s->bSearchMode = true;
    // The zero is a marker: if row 11 were passed again, it would write 11 over it.
    t.store.setInt("Talk11", 0);
    s->setEndThinkOption();
    EXPECT_FALSE(t.talkShown()) << "a second thought does not play talk 11 again";
    EXPECT_EQ(t.store.getInt("Talk11"), 0) << "nor passes its save point";
    // The tap flag set above is still standing, so the repeated call left it alone.
    EXPECT_TRUE(s->bBgTapKokuban);
}

TEST(Stage1, TheQuestionOpensTheCorridorAndTakesOneAnswer) {
    Stage1World t;
    t.enter(1);
    Stg1* s = t.st();
    s->ctrlTalk(Stg1::kRowQuestion);
    t.run.seconds(0.2);
    ASSERT_TRUE(t.run.until(
        [&] { return s->goQuestionMenu.get() != nullptr || !(t.tapTalk(), true); }, 30));
    EXPECT_EQ(s->goQuestionText->getComponent<platform::Label>()->text(),
              "―行動を選択してください―");
    // This question has two answers. The hidden third button is why answer 3 is refused below.
    EXPECT_FALSE(s->goQuestionAns3->activeSelf());
    s->setQuestionAns({"3"});
    EXPECT_NE(s->goQuestionMenu.get(), nullptr)
        << "an answer the question has not: the question stays";
    EXPECT_FALSE(s->bPlaceButton2);
    s->setQuestionAns({"2"});
    // The first answer has already been taken, so this call must change nothing. The missing
    // Talk55 key below is the proof.
    s->setQuestionAns({"1"});  // a second tap on its way in
    EXPECT_TRUE(s->bPlaceButton2);
    EXPECT_EQ(t.store.getInt("PlaceButton2"), 2);
    EXPECT_EQ(s->strThinkStatus, "Step2");
    EXPECT_EQ(t.store.getInt("Talk63"), 63) << "answer 2 plays row 63";
    EXPECT_FALSE(t.store.hasKey("Talk55")) << "the second answer is ignored";
    EXPECT_EQ(t.store.getInt("Step"), 2) << "row 63 saves the new step";
}

TEST(Stage1, EveryTalkThatEndsFromStepTwoOnFilesTheVictimOnce) {
    for (const char* step : {"Step1", "Step2", "Step3"}) {
        SCOPED_TRACE(step);
        Stage1World t;
        // Each step gets a new world, as the filed character and its stored key would otherwise
        // carry over to the next step.
        t.enter(1);
        Stg1* s = t.st();
        s->strThinkStatus = step;
        // Ending the talk twice shows that the filing is not repeated: the count below has to be
        // 1, not 2.
        for (int i = 0; i < 2; ++i) s->setEndTalkOption({"62", "0"});
        const bool filed = std::string(step) != "Step1";
        EXPECT_EQ(std::count(s->listChara.begin(), s->listChara.end(), "Chara2"), filed ? 1 : 0);
        // A key that was never written reads as 0, which is the expected value in step 1.
        EXPECT_EQ(t.store.getInt("Chara2"), filed ? 2 : 0)
            << "a stage resumed after the question reaches its next talk end in step 3";
    }
}

TEST(Stage1, TheEndOfATalkLeavesOnlyThePlacesOwnFigure) {
    struct Case {
        const char* name;
        int place;
        const char* standing;  // a figure on screen when the talk ends
        const char* left;      // what stands afterwards ("" none)
    };
    const Case cases[] = {
        {"classroom: a speaker's figure goes", 1, "Chara1", ""},
        {"gym: the speaker's figure gives way to the hatter", 3, "Chara1", "Chara6(Clone)"},
        {"gym: the hatter standing stays, once", 3, "Chara6", "Chara6(Clone)"},
        {"gym: no figure, none placed", 3, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage1World t;
        t.enter(1);
        Stg1* s = t.st();
        // Sets the place directly, without a move, so no first-visit talk or fade gets in the way.
        s->iNowBg = c.place;
        // Tests the first character, so an empty name puts up no figure.
        if (*c.standing) s->setBottomObj(std::string("Chara/") + c.standing, s->goChara);
        s->setEndTalkOption({"135", "0"});
        // A frame passes before counting, so that the figures taken away and put up at the talk's
        // end have settled.
        t.run.frame();
        const std::vector<SceneObject*> figures = t.w.findAllWithTag("Chara");
        if (*c.left) {
            // Exactly one figure also covers the hatter who was standing already: a second one
            // placed beside him would make two.
            ASSERT_EQ(figures.size(), 1u);
            EXPECT_EQ(figures[0]->name(), c.left);
        } else {
            EXPECT_TRUE(figures.empty());
        }
    }
}

TEST(Stage1, AResumeGoesBackToTheHighestListedSavePointReached) {
    struct Case {
        const char* name;
        std::vector<int> saved;
        int place, step, restored;
        bool replays;
    };
    const Case cases[] = {
        // Row 12 is inside the talk that leads to the question: it plays again from there.
        {"in the middle of a talk", {1, 10, 12}, 1, 1, 12, true},
        // Row 119 ends the corridor's first talk: the stage waits at the corridor.
        {"at the end of a talk", {89, 119}, 2, 3, 119, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage1World t;
        // The start flag marks the stage as begun, so entering resumes it instead of opening it
        // anew.
        t.store.setInt("Start", 1);
        t.store.setInt("Bg", c.place);
        t.store.setInt("Step", c.step);
        // Each save point stores its own row number under its own key: row 12 becomes Talk12 = 12.
        for (int row : c.saved) t.store.setInt("Talk" + std::to_string(row), row);
        t.store.setInt("FirstPlace2", 2);
        t.enter(1);
        Stg1* s = t.st();
        // With rows 1, 10 and 12 saved the stage returns to 12, with 89 and 119 to 119.
        EXPECT_EQ(s->iTalkSaveLastNum, c.restored);
        EXPECT_EQ(s->iNowBg, c.place);
        EXPECT_EQ(s->strThinkStatus, "Step" + std::to_string(c.step));
        // Row 12 lies inside a talk and puts the window up at once. Row 119 closes one, so the
        // stage just waits for the player.
        EXPECT_EQ(t.talkShown(), c.replays);
        EXPECT_TRUE(s->bFirstShowPlace2);
        if (c.replays) {
            ASSERT_TRUE(t.readTalk());
        }
        // Eight seconds outlast the seven-second delay of a new stage's opening talk, so an
        // opening started by mistake would show up here.
        t.run.seconds(8);
        EXPECT_EQ(s->goHelp.get(), nullptr) << "a resumed stage never shows the help by itself";
        for (int row : c.saved)
            EXPECT_EQ(t.store.getInt("Talk" + std::to_string(row)), row) << "nothing saved is lost";
    }
}

TEST(Stage1, AResumeAtTheGameOverRowPlaysItAgain) {
    Stage1World t;
    t.store.setInt("Start", 1);
    t.store.setInt("Bg", 1);
    t.store.setInt("Talk150", Stg1::kRowGameOver);
    t.enter(1);
    Stg1* s = t.st();
    // The test sets no power at all: the saved game-over row is what brings the dead state back.
    EXPECT_TRUE(s->bDead);
    EXPECT_TRUE(t.talkShown());
}

TEST(Stage1, ShowingAnItemIsAnsweredByTheGymsCharacterOnly) {
    struct Case {
        const char* item;
        const char* chara;
        bool talks;
    };
    // Item and character must both fit: Item4 fails with the right character, and Item1 fails with
    // the wrong one.
    const Case cases[] = {
        {"Item1", "6", true}, {"Item2", "6", true}, {"Item4", "6", false}, {"Item1", "1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " to " + c.chara);
        Stage1World t;
        t.enter(1);
        Stg1* s = t.st();
        // Half a second is far short of the opening talk at seven, so a talk seen below can only
        // be the answer to the item.
        t.run.seconds(0.5);
        // The file has to be open first, or finding it closed afterwards would prove nothing.
        s->setFileMenu();
        s->setUseItemCharaAction(c.item, c.chara);
        EXPECT_FALSE(s->bFileMenuActive) << "the file closes in every case";
        EXPECT_EQ(t.talkShown(), c.talks);
    }
}

// While a move fades and a first-visit routine waits to play its talk, closing a menu (here the
// talk menu of a figure that still stands) does not give the main buttons back: search mode
// could otherwise open before the visit's talk has raised the step.
TEST(Stage1, AFirstVisitsWaitKeepsTheMainButtonsGreyWhateverClosesMeanwhile) {
    Stage1World t;
    t.enter(1);
    Stg1* s = t.st();
    // Gets the opening talk out of the way. Its end puts up the help, which is closed next so that
    // it does not disturb the move.
    t.run.seconds(7.5);
    ASSERT_TRUE(t.readTalk());
    s->resetHelp();
    // Opens the way to the gym and sets the step that goes with it, in place of playing the
    // corridor.
    s->bPlaceButton3 = true;
    s->strThinkStatus = "Step3";
    s->moveStg({"3"});
    // The button counts as grey while its collider is disabled, so the checks below read the
    // collider.
    auto* search = t.gm()->goSearchButton->getComponent<platform::BoxCollider>();
    t.run.seconds(0.5);  // the fade of the move: the old place's figure still stands
    s->setTalkMenu({"1"});
    s->resetTalkMenu();
    EXPECT_FALSE(search->enabled()) << "the move's grey holds until the arrival";
    t.run.seconds(0.7);  // arrived; the first visit waits 2 s
    EXPECT_FALSE(search->enabled());
    // The same opening and closing again, now during the visit's wait, with the help closed as
    // well: none of them may lift the grey.
    s->setTalkMenu({"1"});
    s->resetTalkMenu();
    s->resetHelp();
    EXPECT_FALSE(search->enabled()) << "the routine's grey holds";
    // The time since the move is now 0.5 + 0.7 + 2 = 3.2 seconds, past the arrival and the
    // two-second wait, so the talk has begun and the step has gone from 3 to 4.
    t.run.seconds(2);
    EXPECT_EQ(s->strThinkStatus, "Step4") << "the visit's talk began";
    ASSERT_TRUE(t.readTalk());
    EXPECT_TRUE(search->enabled()) << "its end gives the buttons back";
}
