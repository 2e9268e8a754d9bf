// The first trial's rules on a fixture table whose rows say their own number, driven hook by hook.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/GameManager.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Label.h"
#include "platform/ui/Sprite.h"
#include "stages/trial/Stg2.h"
#include "tests/stages/StageWorld.h"

using platform::SceneObject;

namespace {

using namespace ScriptColumn;

// Rows 1..460: "r<n>", ending their talk, but for the control words and effects the stage's
// routes rest on.
std::string trialTable() {
    // Maps a row number to the cells that differ from a plain numbered row. Whole-row assignments
    // come first and the save marks last, because assigning a row replaces all its cells: rows 236
    // and 287 need both "Good" and the save mark.
    std::map<int, TableRow> special;
    for (int q : {104, 122, 149, 162, 201, 215, 222, 233, 316, 333, 379, 398})
        special[q] = {{kColControl, "Question"}};
    // The wrong replies end here and their "Miss" makes a previewed loss final; the "Good" rows
    // below give the preview back. Row 316's answer 1, for example, leads to 326.
    for (int r : {220, 241, 249, 274, 326, 386})
        special[r] = {{kColControl, ""}, {kColEffect, "Miss"}};
    for (int r : {236, 270, 287, 336, 401}) special[r] = {{kColControl, ""}, {kColEffect, "Good"}};
    // Each of these is the row just before one that hands out an item (121 before 122, 195 before
    // 196). Without "Next" the talk would end there and no tap could step on.
    for (int r : {121, 137, 176, 195}) special[r] = {{kColControl, "Next"}};
    special[240] = {{kColControl, "Teiji"}, {kColPrompt, "証拠を"}};
    for (int r : {1, 94, 208, 236, 287, 441, 456}) special[r][kColSave] = "1";
    return numberedTable(460, special);
}

// Registers the stage and its table but enters nothing, so every test calls enter(2) itself and
// may first put keys into the store for a resume.
struct TrialWorld : StageWorld<Stg2> {
    TrialWorld() {
        stages.add<Stg2>(2);
        setTables(2, trialTable());
    }
    // Sets the shown gauge (false) and the hidden one (true) alike. A preview moves only the shown
    // one, so starting from unequal values would blur which of them a step changed.
    void setGauges(float v) {
        gauge(false)->setFillAmount(v);
        gauge(true)->setFillAmount(v);
    }
    std::string menuTitle() const {
        Stg2* s = st();
        auto* l = s->goQuestionText ? s->goQuestionText->getComponent<platform::Label>() : nullptr;
        return l ? l->text() : "";
    }
};

}  // namespace

TEST(Stage2, ANewTrialFilesItsStartingEntriesAndHidesTheAdPanel) {
    TrialWorld t;
    t.enter(2);
    Stg2* s = t.st();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->listItem, (std::vector<std::string>{"Item1", "Item2"}));
    EXPECT_EQ(s->listChara, (std::vector<std::string>{"Chara1", "Chara3", "Chara10", "Chara13"}));
    // Each entry is stored under its own name with its own number as the value, as "Chara13" holds
    // 13; a resume rebuilds the file from such keys.
    for (const auto& [key, value] : std::vector<std::pair<std::string, int>>{{"Item1", 1},
                                                                             {"Item2", 2},
                                                                             {"Chara1", 1},
                                                                             {"Chara13", 13},
                                                                             {"Chara3", 3},
                                                                             {"Chara10", 10},
                                                                             {"Talk1", 1},
                                                                             {"Bg", 12}})
        EXPECT_EQ(t.store.getInt(key), value) << key;
    EXPECT_TRUE(t.gm()->bSaibanPart);
    EXPECT_EQ(s->iNowBg, 12);
    EXPECT_NE(s->goBgSaiban.get(), nullptr);
    SceneObject* ad = t.gm()->goAdPanel.get();
    EXPECT_FALSE(ad->getComponent<platform::Sprite>()->enabled());
    EXPECT_FALSE(ad->getComponent<platform::BoxCollider>()->enabled()) << "hidden and not tappable";
    EXPECT_FALSE(t.gm()->goParrent->activeSelf()) << "no move menu in a court";
    EXPECT_FALSE(t.gm()->goSearchButton->activeSelf()) << "no search mode either";
    EXPECT_TRUE(t.gm()->goFileButton->activeSelf());
    t.run.seconds(7.1);
    EXPECT_EQ(t.playing(), 1);
}

TEST(Stage2, AnswersAreRoutedByTheQuestionsTitleWithTheirCosts) {
    struct Case {
        int row, answer;
        const char* title;
        int plays;
        float downPower;
        float previewed;  // the shown gauge right after the menu opened, from 1.0
    };
    // The title, not the row, decides the route: 215 and 233 share one, and so do 316 and 333.
    // Only rows 316, 333, 379 and 398 lower the shown gauge as the menu opens, to 1.0 - 0.3 = 0.7
    // or 1.0 - 0.2 = 0.8; the others leave it at 1.0.
    const Case cases[] = {
        {215, 1, "―白ウサギは―", 220, -0.2f, 1.0f},
        {233, 2, "―白ウサギは―", 236, 0.2f, 1.0f},
        {222, 1, "―本当に白ウサギは―", 441, -0.2f, 1.0f},
        {222, 2, "―本当に白ウサギは―", 230, 0.2f, 1.0f},
        {316, 1, "―答えを選んでください―", 326, -0.3f, 0.7f},
        {333, 2, "―答えを選んでください―", 336, 0.3f, 0.7f},
        {379, 1, "―私は無罪を―", 386, -0.2f, 0.8f},
        {398, 2, "―私は無罪を―", 401, -0.2f, 0.8f},
        {104, 3, "―質問を選んでください―", 150, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + " answer " + std::to_string(c.answer));
        // A new world for each case, because the gauges, fDownPower and the heard topics left by
        // one answer would change what the next one sees.
        TrialWorld t;
        t.enter(2);
        Stg2* s = t.st();
        s->ctrlTalk(c.row);
        ASSERT_NE(s->goQuestionMenu.get(), nullptr);
        EXPECT_EQ(t.menuTitle(), c.title);
        EXPECT_FLOAT_EQ(t.gauge(false)->fillAmount(), c.previewed);
        EXPECT_EQ(s->goQuestionAns3->activeSelf(), c.row == 104)
            << "two answers but on the topics menu";
        s->setQuestionAns({std::to_string(c.answer)});
        EXPECT_EQ(s->goQuestionMenu.get(), nullptr);
        EXPECT_EQ(t.playing(), c.plays);
        EXPECT_FLOAT_EQ(s->fDownPower, c.downPower);
        EXPECT_EQ(s->strQuestionName, c.title);
        EXPECT_EQ(t.store.getInt("PlaceButton2"), 2);
    }
}

TEST(Stage2, APreviewNeverGoesBelowZeroAndTheAnswersRowCommitsOrGivesItBack) {
    struct Case {
        float start;
        int answer;
        float shown, hidden;  // after the answer's row has played
    };
    // The hidden gauge keeps the true value during the preview. In the last case 0.2 - 0.3 is cut
    // to 0, and giving back must return to the hidden 0.2; adding the 0.3 again would end at 0.3.
    const Case cases[] = {
        {1.0f, 1, 0.7f, 0.7f},  // "Miss" takes the previewed 0.3
        {1.0f, 2, 1.0f, 1.0f},  // "Good" gives the preview back
        {0.2f, 2, 0.2f, 0.2f},  // previewed to 0, given back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " answer " + std::to_string(c.answer));
        TrialWorld t;
        t.enter(2);
        Stg2* s = t.st();
        t.setGauges(c.start);
        s->ctrlTalk(316);
        EXPECT_FLOAT_EQ(t.gauge(false)->fillAmount(), std::max(0.0f, c.start - 0.3f));
        s->setQuestionAns({std::to_string(c.answer)});
        t.run.seconds(3);
        EXPECT_NEAR(t.gauge(false)->fillAmount(), c.shown, 1e-5);
        EXPECT_NEAR(t.gauge(true)->fillAmount(), c.hidden, 1e-5);
    }
}

TEST(Stage2, OneAnswerPerMenuAndAnUnroutedAnswerLeavesTheQuestionUp) {
    TrialWorld t;
    t.enter(2);
    Stg2* s = t.st();
    s->ctrlTalk(215);
    const int errors = t.w.log().errorCount();
    s->setQuestionAns({"3"});  // the suicide question has two answers
    EXPECT_NE(s->goQuestionMenu.get(), nullptr) << "nothing to play: the question stays";
    EXPECT_EQ(t.w.log().errorCount(), errors + 1);
    s->setQuestionAns({"2"});
    s->setQuestionAns({"1"});  // a second tap on its way in
    // Had the second tap counted, answer 1 would have led to row 220 with fDownPower at -0.2.
    EXPECT_EQ(t.playing(), 236);
    EXPECT_FLOAT_EQ(s->fDownPower, 0.2f);
}

TEST(Stage2, TopicsAreMarkedAndAllFourLeadOnToRow208) {
    TrialWorld t;
    t.enter(2);
    Stg2* s = t.st();
    const int topicRows[] = {113, 130, 150, 172};
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        // Row 104 asks the first time and 122 afterwards; both open the topics menu, and what has
        // been heard carries over from pass to pass in the one world.
        s->ctrlTalk(k == 1 ? 104 : 122);
        ASSERT_NE(s->goQuestionMenu.get(), nullptr) << "the topics are asked until all are heard";
        for (int m = 1; m <= 4; ++m) {
            SceneObject* mark = s->goQuestionMenu->findChild("AnsCheck" + std::to_string(m));
            // On pass k the topics 1 to k - 1 have been heard. With k at 3, marks 1 and 2 are lit
            // and 3 and 4 are not.
            EXPECT_EQ(mark->getComponent<platform::Sprite>()->enabled(), m < k) << "mark " << m;
        }
        s->setQuestionAns({std::to_string(k)});
        EXPECT_EQ(t.playing(), topicRows[k - 1]);
    }
    // This row also carries "Question", but with all four topics heard the menu gives way at once
    // to row 208, and the four flags are false afterwards.
    s->ctrlTalk(201);
    EXPECT_EQ(s->goQuestionMenu.get(), nullptr) << "the menu does not stay up";
    EXPECT_EQ(t.playing(), 208);
    EXPECT_FALSE(s->bHakkenjikokuSelect || s->bKyoukiSelect || s->bHakkenjiSelect ||
                 s->bGenbaSelect);
}

TEST(Stage2, ItemsComeOnceAsTheTalkStepsOntoTheirRows) {
    TrialWorld t;
    t.enter(2);
    Stg2* s = t.st();
    t.run.seconds(7.5);  // past the first talk's start
    for (const auto& [row, item] : std::vector<std::pair<int, std::string>>{
             {122, "Item5"}, {138, "Item3"}, {177, "Item4"}, {196, "Item6"}}) {
        SCOPED_TRACE(item);
        const std::string before = "r" + std::to_string(row - 1);
        // The tap on the row before hands the item out; the talk waits under its card.
        s->ctrlTalk(row - 1);
        ASSERT_TRUE(t.untilIdle());
        ASSERT_TRUE(t.tapTalk());
        EXPECT_EQ(s->listItem.back(), item);
        EXPECT_TRUE(s->bZmItemSelect) << "its card shows";
        // The count after the first tap is the reference for the two later ones: neither the tap
        // under the card nor the one that steps on may add the item again.
        const size_t count = s->listItem.size();
        t.tapTalk();
        t.run.seconds(1);
        EXPECT_EQ(t.shownText(), before) << "a tap does not step while the card is up";
        EXPECT_EQ(s->listItem.size(), count);
        s->destroyZmItem();
        t.run.frame();
        ASSERT_TRUE(t.tapTalk());
        // Row 122 asks the topics question as soon as it plays.
        const bool stepped = t.playing() == row || (row == 122 && s->goQuestionMenu);
        EXPECT_TRUE(stepped) << "with the card closed the tap steps onto its row";
        EXPECT_EQ(s->listItem.size(), count) << "given once";
        EXPECT_FALSE(s->bZmItemSelect);
    }
}

// Each opening of the file costs 0.15 unless the last showing was the weapon, or the photo has
// been shown; the weapon cannot be shown twice.
TEST(Stage2, TheFileCostFollowsWhatWasShownLast) {
    TrialWorld t;
    t.enter(2);
    Stg2* s = t.st();
    s->listItem = {"Item1", "Item2", "Item3", "Item4", "Item5", "Item6"};
    struct Step {
        const char* show;  // after opening the file
        float shownAfterOpening;
        int reply;
        bool weaponGreyed;  // once shown it stays greyed until the step is passed
    };
    // The hidden gauge explains the numbers. The first opening previews 0.85 and the weapon's
    // reply settles nothing, so the second still shows 0.85. "Miss" on 241 makes 0.85 final, the
    // next opening shows 0.70, "Miss" on 249 makes that final, the next shows 0.55, and "Good" on
    // 270 returns to 0.70.
    const Step steps[] = {
        {"Item3", 0.85f, 266, false},  // the first opening costs
        {"Item1", 0.85f, 241, true},   // free after the weapon
        {"Item6", 0.70f, 249, true},   // costs after anything else
        {"Item4", 0.55f, 270, true},   // the photo: the right answer
        // Free from now on, and every showing gets row 393; the photo's "Good" has put the shown
        // gauge back to what the wrong showings' "Miss" left (1 - 0.15 - 0.15).
        {"Item2", 0.70f, 393, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.show);
        s->ctrlTalk(240);  // the present step opens the file
        EXPECT_TRUE(s->bTeijiMode);
        EXPECT_NEAR(t.gauge(false)->fillAmount(), step.shownAfterOpening, 1e-5);
        SceneObject* weapon = t.w.find("Item3icon(Clone)");
        ASSERT_NE(weapon, nullptr);
        // Greyed means that the icon's collider is off, so it takes no tap. On the first opening
        // the weapon has not been shown yet, and on the last the step is already passed, so both
        // expect false.
        EXPECT_EQ(!weapon->getComponent<platform::BoxCollider>()->enabled(), step.weaponGreyed);
        SceneObject* present = t.w.find("TeijiButton");
        ASSERT_NE(present, nullptr);
        EXPECT_TRUE(present->getComponent<platform::Sprite>()->enabled()) << "shown";
        EXPECT_TRUE(present->getComponent<platform::BoxCollider>()->enabled()) << "tappable";
        s->setUseItemCharaAction(step.show, "11");
        EXPECT_EQ(t.playing(), step.reply);
        t.run.seconds(2);  // the reply's effect
        EXPECT_FALSE(s->bFileMenuActive);
        EXPECT_FALSE(s->bTeijiMode);
    }
    EXPECT_TRUE(s->bQuestionActClear);
}

TEST(Stage2, AnEntryShownInsteadOfAnItemIsWrongUntilTheStepIsPassed) {
    // 236 is the present step's own save point, so nothing is passed there. At 262 an entry
    // already gets 393 while an item still gets 241, so the two kinds of showing pass at different
    // rows.
    for (const auto& [restored, reply] :
         std::vector<std::pair<int, int>>{{0, 241}, {236, 241}, {262, 393}}) {
        SCOPED_TRACE(restored);
        TrialWorld t;
        t.enter(2);
        Stg2* s = t.st();
        s->iTalkSaveLastNum = restored;
        s->ctrlTalk(240);
        s->setUseCharaItemAction("Chara5", "11");
        EXPECT_EQ(t.playing(), reply);
        // All three restored rows lie at or below 263, so the items get 241 here; rows beyond it
        // are tried in the resume test with 287, 441 and 456.
        EXPECT_EQ(s->itemReply("Item1"), restored > 263 ? 393 : 241)
            << "items pass only beyond 263";
    }
}

TEST(Stage2, WrongModeHitAndMiss) {
    for (const bool hit : {true, false}) {
        SCOPED_TRACE(hit ? "hit" : "miss");
        TrialWorld t;
        t.enter(2);
        Stg2* s = t.st();
        s->setWrongModeStart();
        ASSERT_NE(s->goWrongModeBg.get(), nullptr);
        if (hit)
            s->setWrongModeTrue();
        else
            s->setWrongMode();
        EXPECT_EQ(s->bTriggerPoint, hit);
        s->setWrongModeAns();
        EXPECT_EQ(t.playing(), hit ? 287 : 274);
        EXPECT_FLOAT_EQ(s->fDownPower, hit ? 0.15f : -0.15f);
        EXPECT_EQ(s->goWrongModeBg.get(), nullptr);
        EXPECT_EQ(s->goBlackScreenStill.get(), nullptr) << "the black cover goes with the picture";
    }
}

TEST(Stage2, TheSceneChangeAfterRow83ShowsTheSecondOverlayThenRow94) {
    TrialWorld t;
    t.enter(2);
    Stg2* s = t.st();
    SceneObject* overlay = s->goBgSaiban->findChild("bg_saiban2");
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->getComponent<platform::Sprite>()->enabled());
    s->setEndTalkOption({"83", "0"});
    // The change runs in steps: the overlay is on by 2.9 s while the talk has not yet moved to 94,
    // and by 5.7 s in all row 94 plays. As a save row it has then written its key.
    t.run.seconds(2.9);
    EXPECT_TRUE(overlay->getComponent<platform::Sprite>()->enabled());
    EXPECT_NE(t.playing(), 94);
    t.run.seconds(2.8);
    EXPECT_EQ(t.playing(), 94);
    EXPECT_EQ(t.store.getInt("Talk94"), 94);
}

// A save point keeps its row, the court where the trial says so, and the gauge to two decimals.
TEST(Stage2, ASavePointWritesItsRowTheCourtAndTheRoundedGauge) {
    for (const bool court : {true, false}) {
        SCOPED_TRACE(court ? "with the court" : "without the court");
        TrialWorld t;
        t.enter(2);
        Stg2* s = t.st();
        s->features.saveBgAtSavePoint = court;
        // A value other than the court's 12, so that an untouched key can be told from a written
        // one.
        t.store.setInt("Bg", 3);
        // Rounding gives 0.65, where cutting off after two decimals would give 0.64. The value is
        // put into the hidden gauge, the one a save point stores.
        t.gauge(true)->setFillAmount(0.6499f);
        s->setTalkSave(std::string_view("0"), 94);
        EXPECT_FALSE(t.store.hasKey("Talk94")) << "not a save point";
        s->setTalkSave(std::string_view("1"), 94);
        EXPECT_EQ(t.store.getInt("Talk94"), 94);
        EXPECT_EQ(t.store.getInt("Bg"), court ? 12 : 3);
        EXPECT_FLOAT_EQ(t.store.getFloat("Power"), 0.65f);
    }
}

TEST(Stage2, AResumeAtAGameOverRowIsDeadAndBeyondTheStepTheReplyIsPassed) {
    struct Case {
        std::vector<int> saved;
        int restored;
        bool dead;
    };
    // With several keys the furthest row is restored: 1, 236 and 441 give 441. Rows 441 and 456
    // are game-over rows, so the trial comes back dead; at 287 it does not.
    const Case cases[] = {
        {{1, 236, 441}, 441, true}, {{1, 456}, 456, true}, {{1, 287}, 287, false}, {{}, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.restored);
        TrialWorld t;
        // "Start" makes the stage resume instead of beginning anew, and the keys are read while
        // entering, so the store is filled first.
        t.store.setInt("Start", 1);
        t.store.setInt("Bg", 12);
        for (int row : c.saved) t.store.setInt("Talk" + std::to_string(row), row);
        t.enter(2);
        Stg2* s = t.st();
        EXPECT_EQ(s->iTalkSaveLastNum, c.restored);
        EXPECT_EQ(s->bDead, c.dead);
        EXPECT_NE(t.w.find("Bg12(Clone)"), nullptr) << "the court is rebuilt";
        EXPECT_EQ(s->itemReply("Item1"), c.restored > 263 ? 393 : 241);
        if (c.restored == 0) {
            EXPECT_EQ(t.playing(), 1)
                << "with no save point the court starts over rather than waiting for ever";
        }
    }
}

TEST(Stage2, OnlyThePhotosCardOpensItsDetailPicture) {
    TrialWorld t;
    t.enter(2);
    Stg2* s = t.st();
    SceneObject* button = t.w.find("ZmPicDetailButton");
    ASSERT_NE(button, nullptr);
    const auto shown = [&] { return button->getComponent<platform::BoxCollider>()->enabled(); };
    s->setPicDetail("Item4");
    EXPECT_FALSE(shown()) << "not before its card has been read";
    s->setItemText("Item4");
    s->setPicDetail("Item4");
    EXPECT_TRUE(shown());
    s->setPicDetail("Item3");
    EXPECT_FALSE(shown());

    s->setGrayScreen();
    s->startGrayScreen();
    auto* gray = s->goGrayScreen->getComponent<platform::Sprite>();
    // Remembered before the picture opens, because the gray screen is moved to depth 6004 for it
    // and must go back to exactly this value when it closes.
    const int depth = gray->depth();
    s->strItemSelectNum = "Item4";
    s->showPicDetail();
    EXPECT_NE(t.w.find("ZmItem4PicDetail(Clone)"), nullptr);
    EXPECT_EQ(gray->depth(), 6004);
    s->resetPicDetail();
    t.run.frame();
    EXPECT_EQ(t.w.find("ZmItem4PicDetail(Clone)"), nullptr);
    EXPECT_EQ(gray->depth(), depth);
}
