// The second trial's rules on a fixture table whose rows say their own number, driven hook by
// hook: answers, present replies and file costs, wrong mode, the end-of-talk table, resume.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameManager.h"
#include "platform/store/PreferenceStore.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Label.h"
#include "platform/ui/Sprite.h"
#include "stages/trial/Stg4.h"
#include "tests/stages/StageWorld.h"

using platform::SceneObject;

namespace {

using namespace ScriptColumn;

// Rows 1..520: "r<n>", ending their talk, but for the control words, effects, stills and
// backgrounds the stage's routes rest on.
std::string trialTable() {
    // Whole-row assignments come first and single cells are added afterwards. A later assignment
    // of a whole row would drop the effect, still or save cells already put there.
    std::map<int, TableRow> special;
    for (int q : {17, 38, 51, 66, 204, 231, 283, 354, 367, 379})
        special[q] = {{kColControl, "Question"}};
    // Present rows carry a prompt beside their control word; they are the rows that open the file.
    for (int r : {97, 105, 300, 309, 318})
        special[r] = {{kColControl, "Teiji"}, {kColPrompt, "証拠を"}};
    for (int r : {130, 212}) special[r] = {{kColControl, "Mujyun"}};
    for (int r : {24, 46, 57, 98, 207, 293, 310, 365, 383, 387, 391})
        special[r][kColEffect] = "Miss";
    for (int r : {72, 120, 131, 301, 325, 371, 404}) special[r][kColEffect] = "Good";
    special[406][kColControl] = "Next";
    for (int r = 444; r <= 459; ++r) special[r][kColBg] = "bg_taikukan";
    // Stops one short of the loop above: 459 keeps the gym background but has no control word, so
    // its talk ends there and its routine can be tested.
    for (int r = 444; r < 459; ++r) special[r][kColControl] = "Next";
    special[460] = {{kColControl, "Next"}, {kColStill, "still_child"}};
    // 460 runs on into 461, which shows the same still and ends the talk, the state the classroom
    // routine starts from.
    special[461][kColStill] = "still_child";
    special[478][kColControl] = "StgEnd";
    special[499] = {{kColControl, "Next"}};
    special[514] = {{kColControl, "Next"}};
    special[516] = {{kColControl, "GameOver"}};
    // Each listed row becomes a save point. Since a save cell alone would leave a row ending its
    // talk, "Next" is added where no control word exists: 245 gains it and runs on to 246, while
    // 379 stays a question.
    for (int r : {1,   16,  72,  89,  132, 141, 143, 161, 182, 189, 201, 245,
                  253, 271, 281, 348, 371, 379, 407, 425, 444, 499, 514})
        if (special[r].emplace(kColSave, "1").second && !special[r].count(kColControl))
            special[r][kColControl] = "Next";
    // Rows without an entry in the map keep the default, their number as text and the end of their
    // talk, which lets a test tell from the playing row which route was taken.
    return numberedTable(520, special);
}

struct Stage4World : StageWorld<Stg4> {
    Stage4World() {
        stages.add<Stg4>(4);
        setTables(4, trialTable());
    }
    // A missing object or label reads as an empty string, so a wrong title shows up as a failed
    // comparison and not as a crash.
    std::string label(const platform::ObjRef& o) const {
        auto* l = o ? o->getComponent<platform::Label>() : nullptr;
        return l ? l->text() : "";
    }
    // Finds the court by name in the scene and not through the stage's own field, so it reports
    // what is really standing there. It is false once the court has been removed.
    bool overlay(const char* name) const {
        SceneObject* court = w.find("Bg12(Clone)");
        SceneObject* o = court ? court->findChild(name) : nullptr;
        return o && o->getComponent<platform::Sprite>()->enabled();
    }
    // A game resumed with these keys.
    void resume(int bg, const std::vector<int>& saved, bool useItem9 = false) {
        // Each saved row is stored as its own number under its "Talk" key, the form in which the
        // stage reads its progress back. The contradiction has a separate key, so a test can
        // combine it with any save row.
        resumeAt(4, bg, [&](platform::PreferenceStore& keys) {
            for (int row : saved) keys.setInt("Talk" + std::to_string(row), row);
            if (useItem9) keys.setInt("UseItem9", 9);
        });
    }
};

}  // namespace

TEST(Stage4, ANewTrialFilesItsStartingEntriesAndShowsTheDefendantsCourt) {
    Stage4World t;
    t.enter(4);
    Stg4* s = t.st();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->listItem.size(), 10u);
    // Ten entries and eight characters are filed at the start; the four keys below are samples
    // showing that filing also reaches the store.
    EXPECT_EQ(s->listChara, (std::vector<std::string>{"Chara1", "Chara3", "Chara4", "Chara5",
                                                      "Chara6", "Chara10", "Chara11", "Chara13"}));
    for (const char* key : {"Item1", "Item10", "Chara4", "Chara13"})
        EXPECT_TRUE(t.store.hasKey(key)) << key;
    EXPECT_EQ(t.store.getInt("Bg"), 12);
    EXPECT_FALSE(t.overlay("bg_saiban1"));
    EXPECT_TRUE(t.overlay("bg_saiban3"));
    EXPECT_FALSE(t.overlay("bg_saiban5"));
    EXPECT_FALSE(s->bUseItem9);
    // Row 1 does not have to play at once: the opening gets 7.1 s before the check.
    t.run.seconds(7.1);
    EXPECT_EQ(t.playing(), 1);
}

TEST(Stage4, AnswersAreRoutedByButtonAndExactTitleWithTheirPreviewsAndStakes) {
    struct Case {
        int row, answer;
        const char* title;
        int plays;
        std::optional<float> downPower;  // none: left as it was
        float previewed;                 // the shown gauge once the menu is up, from 1.0
        bool fourButtons;
    };
    // A negative stake is a loss and a positive one a gain. Row 17 previews 0.3, so 1.0 shows as
    // 0.7, and answer 1 then stakes -0.3. Row 283 differs in that it previews 0.2 but stakes 0.25.
    const Case cases[] = {
        {17, 1, "-事件当時、私は-", 24, -0.3f, 0.7f, true},
        {38, 2, "-事件当時、私は-", 72, 0.3f, 0.7f, true},
        {51, 3, "-事件当時、私は-", 46, -0.3f, 0.7f, true},
        {66, 4, "-事件当時、私は-", 57, -0.3f, 0.7f, true},
        {204, 1, "―私はチェシャ猫に―", 241, std::nullopt, 1.0f, false},
        {204, 2, "―私はチェシャ猫に―", 227, std::nullopt, 1.0f, false},
        {231, 1, "―私は本当にチャシャ猫に―", 241, std::nullopt, 1.0f, false},
        {231, 2, "―私は本当にチャシャ猫に―", 499, std::nullopt, 1.0f, false},
        // Two answers though it is not asked as a two-answer question: the menu hides the rest.
        {283, 1, "―事件当時、いたずらがあったと…―", 301, -0.25f, 0.8f, false},
        {283, 2, "―事件当時、いたずらがあったと…―", 293, -0.25f, 0.8f, false},
        {354, 3, "―このメモの意味は―", 371, -0.25f, 0.75f, true},
        {367, 1, "―このメモの意味は―", 365, -0.25f, 0.75f, true},
        {379, 1, "―カラスを英語で言うと？―", 383, -0.25f, 0.75f, true},
        {379, 3, "―カラスを英語で言うと？―", 391, -0.25f, 0.75f, true},
        {379, 4, "―カラスを英語で言うと？―", 404, -0.25f, 0.75f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + " answer " + std::to_string(c.answer));
        // A new world for each case, so that the gauges start full and no stake is left over from
        // the answer before.
        Stage4World t;
        t.enter(4);
        Stg4* s = t.st();
        s->ctrlTalk(c.row);
        ASSERT_NE(s->goQuestionMenu.get(), nullptr);
        EXPECT_EQ(t.label(s->goQuestionText), c.title);
        EXPECT_FLOAT_EQ(t.gauge(false)->fillAmount(), c.previewed);
        EXPECT_FLOAT_EQ(t.gauge(true)->fillAmount(), 1.0f) << "a preview only";
        EXPECT_EQ(s->goQuestionAns3->activeSelf(), c.fourButtons);
        EXPECT_EQ(s->goQuestionAns4->activeSelf(), c.fourButtons);
        // A marker value that no answer sets. If it is still there afterwards, the answer left the
        // stake alone, which is what the cases without a downPower expect.
        s->fDownPower = 0.125f;
        s->setQuestionAns({std::to_string(c.answer)});
        EXPECT_EQ(s->goQuestionMenu.get(), nullptr);
        EXPECT_EQ(t.playing(), c.plays);
        EXPECT_FLOAT_EQ(s->fDownPower, c.downPower.value_or(0.125f));
    }
}

TEST(Stage4, TheTitlesAreMatchedExactly) {
    // The look-alikes of two titles route nowhere: the question stays up.
    for (const char* title : {"―事件当時、私は―", "―私は本当にチェシャ猫に―"}) {
        SCOPED_TRACE(title);
        Stage4World t;
        t.enter(4);
        Stg4* s = t.st();
        s->ctrlTalk(17);
        // Row 17 raises a real menu and only its label is changed, because the answer is routed by
        // the text on the label. With the real title, answer 1 would play row 24.
        s->goQuestionText->getComponent<platform::Label>()->setText(title);
        s->setQuestionAns({"1"});
        EXPECT_NE(s->goQuestionMenu.get(), nullptr);
        EXPECT_NE(t.playing(), 24);
    }
}

TEST(Stage4, PresentRepliesByStepAndEntry) {
    struct Case {
        bool useItem9;
        int restored;
        const char* entry;
        bool chara;
        int reply;
        bool clear;  // bFileMenuClear after the reply
    };
    // The step comes from bUseItem9 or from the restored row: 189 and 201 still get first-step
    // replies, 245 gets those of the second. In the second step Item7 and Item9 play the same row
    // 310 as Item1, yet they set bFileMenuClear and Item1 does not.
    const Case cases[] = {
        {false, 0, "Item9", false, 120, true},   {false, 0, "Item8", false, 98, false},
        {false, 0, "Chara4", true, 98, false},   {false, 189, "Item9", false, 120, true},
        {true, 0, "Item8", false, 325, true},    {true, 0, "Item7", false, 310, true},
        {true, 0, "Item9", false, 310, true},    {true, 0, "Item1", false, 310, false},
        {true, 0, "Chara4", true, 310, false},   {false, 201, "Item9", false, 120, true},
        {false, 245, "Item8", false, 325, true}, {false, 245, "Item9", false, 310, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + (c.useItem9 ? " second step" : "") + " restored " +
                     std::to_string(c.restored));
        Stage4World t;
        t.enter(4);
        Stg4* s = t.st();
        // Both fields that decide the step are set before the file is opened, since the opening
        // already depends on them.
        s->bUseItem9 = c.useItem9;
        s->iTalkSaveLastNum = c.restored;
        s->setFileMenu();
        ASSERT_TRUE(s->bFileMenuActive);
        // Items and characters go through separate calls, which must lead to the same reply rows.
        if (c.chara)
            s->setUseCharaItemAction(c.entry, "11");
        else
            s->setUseItemCharaAction(c.entry, "11");
        EXPECT_EQ(t.playing(), c.reply);
        EXPECT_EQ(s->bFileMenuClear, c.clear);
        // Whatever was presented, right or wrong, the file closes, the selection is emptied and
        // the click count stands at 1, so the next opening starts clean.
        EXPECT_FALSE(s->bFileMenuActive) << "the reply closes the file";
        EXPECT_TRUE(s->strItemSelectNum.empty());
        EXPECT_EQ(s->iClickCount, 1);
    }
}

TEST(Stage4, EachOpeningOfTheFileCostsWhatItsStepSays) {
    struct Case {
        const char* name;
        bool useItem9, recordShown;
        int restored;
        std::vector<float> costs;
    };
    // In the first step each opening costs 0.2 until the record is shown, after which it is free.
    // In the second step one opening is free and later ones cost 0.25, so three openings show 1.0,
    // 0.75 and 0.5.
    const Case cases[] = {
        {"first step", false, false, 0, {0.2f, 0.2f}},
        {"first step once the record is shown", false, true, 0, {0.0f, 0.0f}},
        {"second step", true, false, 0, {0.0f, 0.25f, 0.25f}},
        {"second step after a resume at 245", false, false, 245, {0.0f, 0.25f}},
        {"first step after a resume at 201", false, false, 201, {0.2f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage4World t;
        t.enter(4);
        Stg4* s = t.st();
        s->bUseItem9 = c.useItem9;
        s->bFileMenuClear = c.recordShown;
        s->iTalkSaveLastNum = c.restored;
        float shown = 1.0f;
        for (const float cost : c.costs) {
            // Cleared before each opening, so the stake checked below belongs to this opening and
            // not to the last.
            s->fDownPower = 0.0f;
            s->setFileMenu();
            // The costs add up because closing the file does not give a preview back: two openings
            // in the first step show 0.8 and then 0.6.
            shown -= cost;
            EXPECT_NEAR(t.gauge(false)->fillAmount(), shown, 1e-5) << "previewed at once";
            // For a free opening this compares with -0.0, which counts as equal to 0.0.
            EXPECT_FLOAT_EQ(s->fDownPower, -cost);
            EXPECT_TRUE(s->bFirstFileMenuSaiban);
            // Closes the file without presenting anything, so that the next turn counts as another
            // opening.
            s->resetToFileMenu();
        }
    }
}

TEST(Stage4, WrongModeStakesOnTheSpotAndPaysOnOk) {
    for (const bool hit : {true, false}) {
        SCOPED_TRACE(hit ? "hit" : "miss");
        Stage4World t;
        t.enter(4);
        Stg4* s = t.st();
        // Row 130 carries the control word that puts up wrong mode, which both branches need.
        s->ctrlTalk(130);
        ASSERT_NE(s->goWrongModeBg.get(), nullptr);
        if (hit) {
            // Touching the spot stakes 0.2 and OK replaces that with 0.3; a miss has its -0.2
            // after OK.
            s->setWrongModeTrue();
            EXPECT_FLOAT_EQ(s->fDownPower, 0.2f);
        } else {
            s->setWrongMode();
        }
        // This is checked before OK is pressed: the second step and its key are set by the touch
        // itself, and a miss sets neither.
        EXPECT_EQ(s->bUseItem9, hit) << "the spot opens the second step";
        EXPECT_EQ(t.store.hasKey("UseItem9"), hit);
        s->setWrongModeAns();
        EXPECT_EQ(t.playing(), hit ? 131 : 207);
        EXPECT_FLOAT_EQ(s->fDownPower, hit ? 0.3f : -0.2f);
        EXPECT_EQ(s->goBlackScreenStill.get(), nullptr) << "the row's empty still cell took it";
        // The hit is played on a full gauge, so its gain leaves 1.0, while the miss comes down to
        // 0.8.
        EXPECT_NEAR(t.gauge(true)->fillAmount(), hit ? 1.0f : 0.8f, 1e-5);
    }
}

// The routines on the fixed 1/32 s clock.
TEST(Stage4, TheEndOfATalkStartsItsRoutineOnTime) {
    struct Case {
        int ended;
        double notBefore;  // nothing plays yet after this long
        double by;         // the row plays after this long
        int plays;
    };
    // One wait of 2.8 s is 89.6 frames and so takes 90, which makes two waits 180 frames or 5.625
    // s. 5.59 s is 178.88 frames, just short of that. The cases with 0.0 have no wait and play
    // within one frame.
    const Case cases[] = {
        // 2.8 s and 2.8 s on frames of 1/32 s: the second wait ends on the 180th frame.
        {246, 5.59, 5.625, 253},   {384, 0.0, 1.0 / 32, 397}, {388, 0.0, 1.0 / 32, 397},
        {392, 0.0, 1.0 / 32, 397}, {403, 0.0, 1.0 / 32, 407}, {432, 5.59, 5.625, 444},
        {459, 5.59, 5.625, 460},   {461, 5.59, 5.625, 470},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ended);
        Stage4World t;
        t.enter(4);
        Stg4* s = t.st();
        // The rows in the table have no control word, so the tap after the typing ends the talk
        // and starts the routine.
        s->ctrlTalk(c.ended);
        ASSERT_TRUE(t.untilIdle());
        ASSERT_TRUE(t.tapTalk());  // the end of the talk
        // Taken after the tap, so the time the row took to type does not count towards the waits.
        const double start = t.w.time();
        // The mask is already at depth 64 when the tap returns, before a frame has run.
        EXPECT_EQ(t.gm()->goMask->getComponent<platform::Sprite>()->depth(), 64);
        if (c.notBefore > 0) {
            t.run.seconds(c.notBefore);
            EXPECT_NE(t.playing(), c.plays);
        }
        // Runs what is left of the limit and not the whole of it. After 179 frames, 5.59375 s,
        // that is one more frame of 1/32 s.
        t.run.seconds(c.by - (t.w.time() - start));
        EXPECT_EQ(t.playing(), c.plays);
    }
}

TEST(Stage4, TheRoutinesChangeTheCourtAndEndInTheClassroom) {
    Stage4World t;
    t.enter(4);
    Stg4* s = t.st();
    // An ASSERT in here leaves the lambda and not the test. The first wait lets the row started by
    // the previous routine finish typing; 5.7 s is a little over the 5.625 s the longest routine
    // takes.
    const auto endAndWait = [&](int row) {
        ASSERT_TRUE(t.untilIdle());  // the routine's row has typed
        s->ctrlTalk(row);
        ASSERT_TRUE(t.untilIdle());
        ASSERT_TRUE(t.tapTalk());
        t.run.seconds(5.7);
    };
    endAndWait(246);
    EXPECT_TRUE(t.overlay("bg_saiban5"));
    // The routines run in story order in one world, because each needs what the last one left:
    // this one takes away the court whose view the first one changed.
    endAndWait(432);
    EXPECT_EQ(t.w.find("Bg12(Clone)"), nullptr) << "the court is gone";
    EXPECT_EQ(t.playing(), 444);
    // The talk background is looked for one frame after row 444 starts.
    t.run.frame();
    EXPECT_NE(s->goBg.get(), nullptr) << "the gym's talk background";
    endAndWait(459);
    EXPECT_EQ(s->goBg.get(), nullptr);
    EXPECT_EQ(t.playing(), 460);
    EXPECT_NE(s->goStill.get(), nullptr);
    endAndWait(461);
    EXPECT_EQ(t.playing(), 470);
    EXPECT_EQ(s->goStill.get(), nullptr);
    EXPECT_EQ(s->goBlackScreenStill.get(), nullptr) << "no cover over the classroom";
    EXPECT_EQ(s->iNowBg, 1);
    // The classroom sits in the same field that held the court, so code that uses goBgSaiban must
    // not take it for Bg12.
    ASSERT_NE(s->goBgSaiban.get(), nullptr);
    EXPECT_EQ(s->goBgSaiban->name(), "Bg01(Clone)");
    EXPECT_EQ(s->goBgSaiban->getComponent<platform::Sprite>()->depth(), 3);
}

TEST(Stage4, AResumeRebuildsTheCourtOfItsSaveRow) {
    struct Case {
        int bg;
        std::vector<int> saved;
        bool court, third, dead;
    };
    // 245 keeps the earlier view and 253 brings up bg_saiban5. 444 still rebuilds the court,
    // although in play the gym has replaced it by then. Only 499 and 514 set bDead.
    const Case cases[] = {
        {12, {1, 16, 72}, true, false, false},
        {12, {1, 245}, true, false, false},
        {12, {1, 245, 253}, true, true, false},
        {12, {1, 425, 444}, true, true, false},
        // The game overs lie beyond 252 by number, whichever view they were played in.
        {12, {1, 201, 499}, true, true, true},
        {12, {1, 514}, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved.back());
        Stage4World t;
        t.resume(c.bg, c.saved);
        Stg4* s = t.st();
        // The last row listed is the highest one saved, and the resume has to pick that one.
        EXPECT_EQ(s->iTalkSaveLastNum, c.saved.back());
        EXPECT_EQ(t.w.find("Bg12(Clone)") != nullptr, c.court);
        EXPECT_EQ(t.overlay("bg_saiban5"), c.third);
        EXPECT_EQ(s->bDead, c.dead);
        EXPECT_EQ(t.playing(), c.saved.back()) << "the save row plays again";
    }
}

TEST(Stage4, AResumeAtAGameOverRowPlaysThePowerOutOnTheFirstNext) {
    // Row 499 is marked "Next" in the table and would run on to 500, but a resume there goes to
    // 514 instead. A resume at 514 plays 514 again.
    for (const int row : {499, 514}) {
        SCOPED_TRACE(row);
        Stage4World t;
        t.resume(12, {1, row});
        ASSERT_TRUE(t.untilIdle());
        ASSERT_TRUE(t.tapTalk());
        EXPECT_EQ(t.playing(), 514);
    }
}

TEST(Stage4, TheContradictionFoundSurvivesAResumeBeforeAnyPresentation) {
    Stage4World t;
    // The save rows all lie in the first step, so the UseItem9 key is the one thing that can put
    // this resume in the second.
    t.resume(12, {1, 72, 89}, true);
    Stg4* s = t.st();
    EXPECT_TRUE(s->bUseItem9);
    ASSERT_TRUE(t.untilIdle());  // the replayed save row
    s->ctrlTalk(97);             // a present step of the first talk
    ASSERT_TRUE(s->bFileMenuActive);
    // In the first step this opening would show 0.8.
    EXPECT_FLOAT_EQ(t.gauge(false)->fillAmount(), 1.0f) << "the second step's first opening";
    s->setUseItemCharaAction("Item8", "11");
    // Item8 tells the steps apart: it plays 98 in the first and 325 in the second.
    EXPECT_EQ(t.playing(), 325);
}

TEST(Stage4, AResumedCourtGoesBeforeTheClassroomComes) {
    // Resumed at 444 the court is rebuilt though the play had removed it after row 432; the
    // classroom must not leave it standing underneath.
    Stage4World t;
    t.resume(12, {1, 444});
    Stg4* s = t.st();
    ASSERT_NE(t.w.find("Bg12(Clone)"), nullptr);
    // Jumps straight to the end of the still, past the routine after 432 that would have removed
    // the court in play.
    s->ctrlTalk(461);
    ASSERT_TRUE(t.untilIdle());
    ASSERT_TRUE(t.tapTalk());
    t.run.seconds(5.7);
    EXPECT_EQ(t.w.find("Bg12(Clone)"), nullptr);
    EXPECT_NE(t.w.find("Bg01(Clone)"), nullptr);
    EXPECT_EQ(t.playing(), 470);
}

TEST(Stage4, CardsAndTheirDetailPictures) {
    Stage4World t;
    t.enter(4);
    Stg4* s = t.st();
    SceneObject* button = t.w.find("ZmPicDetailButton");
    ASSERT_NE(button, nullptr);
    const auto shown = [&] { return button->getComponent<platform::BoxCollider>()->enabled(); };
    for (const char* item : {"Item4", "Item7", "Item9", "Item10"}) {
        SCOPED_TRACE(item);
        s->setPicDetail(item);
        // From the second item on, this also needs the button to have gone off again after the
        // item before.
        EXPECT_FALSE(shown()) << "not before its card has been read";
        s->setItemText(item);
        s->setPicDetail(item);
        EXPECT_TRUE(shown());
        // showPicDetail takes no argument and works from the selected item, so the selection has
        // to be set first.
        s->strItemSelectNum = item;
        s->showPicDetail();
        // Adding 4 skips the letters "Item" and leaves the number, so "Item10" looks for
        // "ZmItem10PicDetail(Clone)".
        EXPECT_NE(t.w.find(std::string("ZmItem") + (item + 4) + "PicDetail(Clone)"), nullptr);
        s->resetPicDetail();
        t.run.frame();
    }
    s->setPicDetail("Item8");
    EXPECT_FALSE(shown());
}
