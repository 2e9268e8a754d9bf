// Stage 3's own rules on the shipped tables, driven hook by hook on the fixed clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/GameManager.h"
#include "engine/SpeakerTable.h"
#include "platform/core/Log.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Label.h"
#include "platform/ui/Sprite.h"
#include "services/lib/MyCSV.h"
#include "stages/investigation/Stg3.h"
#include "tests/stages/StageWorld.h"

using platform::SceneObject;

namespace {

// Runs the stage on the shipped tables and compares the text on screen with the table's own cell,
// so the tests hold row numbers and survive a rewording of the lines.
struct Stage3World : StageWorld<Stg3> {
    Stage3World() {
        stages.add<Stg3>(3);
        useShippedTables(3);
    }
    // A resume at the place with the keys given, the gauge full.
    void resume(int place, const std::function<void(platform::PreferenceStore&)>& keys = {}) {
        resumeAt(3, place, keys);
    }
    // The stage row on screen: its text as the table has it.
    bool shows(int row) {
        // Waits for the typing to finish, which moves the clock on. Where seconds matter, use
        // typing(), which only looks. A row without a text cell gives false.
        untilIdle();
        const MyLib::Cell text = st()->strStgLoadText.at(row, 0);
        return talkShown() && text && shownText() == *text;
    }
    // The stage row is on screen or being typed, without waiting for it (the clock stays).
    bool typing(int row) const {
        const MyLib::Cell text = st()->strStgLoadText.at(row, 0);
        const TypingText* tt = typer();
        return talkShown() && text && tt && tt->strMessageText == *text;
    }
    // The common and think tables number their rows on their own, so the same number means another
    // talk there and each table has its own check.
    bool showsCommon(int row) {
        untilIdle();
        const MyLib::Cell text = st()->strCommonLoadText.at(row, 0);
        return talkShown() && text && shownText() == *text;
    }
    bool showsThink(int row) {
        untilIdle();
        const MyLib::Cell text = st()->strThinkLoadText.at(row, 0);
        return talkShown() && text && shownText() == *text;
    }
    int figures() const {
        int n = 0;
        for (SceneObject* o : w.findAllWithTag("Chara")) n += o->activeInHierarchy();
        return n;
    }
    float hiddenPower() const {
        return gm()->goPowerGaugeHide->getComponent<platform::Sprite>()->fillAmount();
    }
    // Sets both gauges, so that the shown one does not disagree with the hidden one, which takes
    // the cost of a move.
    void setHiddenPower(float f) {
        gm()->goPowerGaugeHide->getComponent<platform::Sprite>()->setFillAmount(f);
        gm()->goPowerGauge->getComponent<platform::Sprite>()->setFillAmount(f);
    }
    // Everything the event waits for, held.
    void allKnown() {
        // The order of the pushes matters: TheEventWaitsForEveryCondition takes single entries out
        // again by their distance from the end. Only the stage's lists and flags are filled here,
        // not the store.
        Stg3* s = st();
        for (const char* item : {"Item8", "Item9", "Item10"}) s->listItem.push_back(item);
        s->listChara.push_back("Chara4");
        s->bTalk1Chara5Talked = s->bTalk2Chara5Talked = true;
        s->bTalk1Chara10Talked = s->bTalk2Chara10Talked = s->bTalk3Chara10Talked = true;
    }
};

}  // namespace

TEST(Stage3, ANewStageFilesItsEvidenceInTheGymAndWaitsForTheTablesMusic) {
    Stage3World t;
    t.enter(3);
    Stg3* s = t.st();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->listItem,
              (std::vector<std::string>{"Item1", "Item2", "Item3", "Item4", "Item5", "Item6"}));
    EXPECT_EQ(s->listChara, (std::vector<std::string>{"Chara1", "Chara13", "Chara3", "Chara5",
                                                      "Chara6", "Chara10", "Chara11"}));
    EXPECT_EQ(t.store.getInt("Chara13"), 13);
    EXPECT_EQ(t.store.getInt("Item6"), 6);
    EXPECT_EQ(t.store.getInt("Bg"), 3);
    EXPECT_EQ(t.store.getInt("Talk1"), 1);
    EXPECT_TRUE(s->bPlaceButton2 && s->bPlaceButton3 && !s->bPlaceButton4);
    EXPECT_NE(t.w.find("Bg03(Clone)"), nullptr);
    EXPECT_EQ(t.figures(), 0) << "the Queen stands only after the opening";
    EXPECT_EQ(s->strNowBGM, "");
    // The opening talk starts about seven seconds in: nothing at 6.9 s, row 1 by 7.1 s. Until then
    // no track is set, because the row's own music cell starts it.
    t.run.seconds(6.9);
    EXPECT_FALSE(t.talkShown());
    t.run.seconds(0.2);
    EXPECT_TRUE(t.shows(1));
    EXPECT_EQ(s->strNowBGM, "kanasimi") << "the first row starts the music";
}

TEST(Stage3, FirstVisitsPlayTheirTalkOnceAndTheCorridorWaitsForTheLibrary) {
    struct Case {
        const char* name;
        int place;
        std::function<void(platform::PreferenceStore&)> keys;
        int row;  // 0: none
        const char* key;
    };
    const auto none = [](platform::PreferenceStore&) {};
    // The corridor's talk depends on the library having been visited, so it is tried with and
    // without "FirstPlace4". A row of 0 means that arriving plays nothing.
    const Case cases[] = {
        {"the classroom", 1, none, 73, "FirstPlace1"},
        {"the classroom again", 1, [](auto& s) { s.setInt("FirstPlace1", 1); }, 0, ""},
        {"the corridor before the library", 2, none, 0, ""},
        {"the corridor after the library", 2, [](auto& s) { s.setInt("FirstPlace4", 4); }, 258,
         "FirstPlace2"},
        {"the library", 4, [](auto& s) { s.setInt("PlaceButton4", 4); }, 167, "FirstPlace4"},
        {"the gym has none", 3, none, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage3World t;
        // The stage is resumed somewhere other than the target, in the gym or, for the gym itself,
        // in the corridor, so that moveStg makes a real move.
        t.resume(c.place == 3 ? 2 : 3, c.keys);
        Stg3* s = t.st();
        s->moveStg({std::to_string(c.place)});
        t.run.seconds(1.2);
        EXPECT_FALSE(t.talkShown());
        t.run.seconds(2.1);
        if (c.row == 0) {
            EXPECT_FALSE(t.talkShown());
            EXPECT_TRUE(t.buttonsTakeTaps());
            continue;
        }
        EXPECT_TRUE(t.shows(c.row));
        EXPECT_TRUE(t.store.hasKey(c.key));
        if (c.row == 258) {
            // The late corridor visit also moves the story on: both the status in use and the
            // stored step become 2, so a resume can pick it up.
            EXPECT_EQ(s->strThinkStatus, "Step2");
            EXPECT_EQ(t.store.getInt("Step"), 2);
        }
    }
}

// A new game from the title wipes the store, but a stage begun over an old store must not read
// another stage's first-visit key as its own.
TEST(Stage3, ANewStageOverStageOnesCorridorKeyStillPlaysTheCorridorVisit) {
    Stage3World t;
    // No "Start" key is set, so entering begins a new stage; the old key alone must not mark the
    // corridor as visited.
    t.store.setInt("FirstPlace2", 2);
    t.enter(3);
    Stg3* s = t.st();
    EXPECT_FALSE(s->bFirstShowPlace2) << "a new stage reads no first-visit key";
    t.run.seconds(7.5);
    while (t.talkShown()) {  // the opening
        t.untilIdle();
        t.tapTalk();
    }
    // The corridor's talk waits for the library, so without this flag row 258 would stay away for
    // a reason other than the one tested.
    s->bFirstShowPlace4 = true;
    s->moveStg({"2"});
    t.run.seconds(3.3);
    EXPECT_TRUE(t.shows(258));
}

TEST(Stage3, SearchSpotsPlayTheirCommonRowByTheItemsHeld) {
    struct Case {
        const char* spot;
        int place;
        const char* held;  // nullptr: none
        int row;
    };
    // What is held changes the row: the shelf plays 33 until the memo is held and 39 after, the PC
    // 45 and then 50.
    const Case cases[] = {
        {"kyousitu_kokuban", 1, nullptr, 18},  {"kyousitu_tukue", 1, nullptr, 16},
        {"rouka_Oku", 2, nullptr, 29},         {"taikukan_Iriguchi", 3, nullptr, 31},
        {"tosyositu_hondana", 4, nullptr, 33}, {"tosyositu_hondana", 4, "Item8", 39},
        {"tosyositu_PC", 4, nullptr, 45},      {"tosyositu_PC", 4, "Item9", 50},
        {"tosyositu_kaunta", 4, "Item9", 57},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.spot) + (c.held ? " with " + std::string(c.held) : ""));
        Stage3World t;
        t.resume(c.place, [&](auto& s) {
            s.setInt("FirstPlace1", 1);
            // Skips the four letters of "Item", so "Item8" is stored with the value 8, as the
            // stage writes it itself.
            if (c.held) s.setInt(c.held, std::atoi(c.held + 4));
        });
        Stg3* s = t.st();
        s->setSearchMode();
        s->setBgColliderAction({c.spot});
        EXPECT_TRUE(t.showsCommon(c.row));
    }
}

TEST(Stage3, CommonRowsHandOutTheMemoOnTheWayAndTheRecordAtTheEnd) {
    Stage3World t;
    t.resume(4);
    Stg3* s = t.st();
    s->setSearchMode();
    s->setBgColliderAction({"tosyositu_hondana"});
    // The shelf's talk starts at row 33, so four taps lead to row 37.
    for (int i = 0; i < 4; ++i) {
        t.untilIdle();
        t.tapTalk();
    }
    t.untilIdle();
    EXPECT_TRUE(s->holdsItem("Item8")) << "stepping onto row 37 hands the memo over";
    EXPECT_EQ(t.store.getInt("Item8"), 8);
    // The item's card is closed first, so that the taps below can step the talk on to its end.
    s->destroyZmItem();
    while (t.talkShown()) {
        t.untilIdle();
        t.tapTalk();
    }
    s->setBgColliderAction({"tosyositu_PC"});
    // From row 45 three taps reach row 48, and the record is still missing there; it takes the
    // fourth tap, which ends the talk, to hand it over.
    for (int i = 0; i < 3; ++i) {
        t.untilIdle();
        t.tapTalk();
    }
    t.untilIdle();
    EXPECT_FALSE(s->holdsItem("Item9"));
    t.tapTalk();
    EXPECT_TRUE(s->holdsItem("Item9")) << "the end of row 48 hands the record over";
}

TEST(Stage3, ThinkPlaysByStepAndPlaceAndItsMarkFollows) {
    struct Case {
        const char* name;
        int place, step;
        bool catFiled;
        int row;
        const char* key;
        bool markAfter;
    };
    // The corridor is tried at both steps because its thought changes with them: row 17 at step 1,
    // row 26 at step 2. The last case plays row 17 again, but its mark must be off afterwards.
    const Case cases[] = {
        {"classroom", 1, 1, false, 20, "ThinkKyousitu1", true},
        {"corridor at step 1", 2, 1, false, 17, "ThinkRouka1", true},
        {"corridor at step 2", 2, 2, false, 26, "ThinkRouka2", true},
        {"gym", 3, 2, false, 14, "ThinkTaikukan1", true},
        {"library", 4, 1, false, 23, "ThinkTosyositu1", true},
        // The Cat filed: the corridor's first thought is to be had again.
        {"corridor at step 1, the Cat filed", 2, 1, true, 17, "ThinkRouka1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage3World t;
        t.resume(c.place, [&](auto& s) {
            s.setInt("Step", c.step);
            s.setInt("FirstPlace1", 1);
        });
        Stg3* s = t.st();
        if (c.catFiled) s->listChara.push_back("Chara4");
        s->setSearchMode();
        s->setThinkComment();
        EXPECT_TRUE(t.showsThink(c.row));
        EXPECT_TRUE(t.store.hasKey(c.key));
        t.tapTalk();
        // The key was just written, yet with the Cat filed the update must make the thought count
        // as not had. It runs before setThinkCheckPanel, which sets the mark from the state it
        // finds.
        if (c.catFiled) s->chkThinkUpdate();
        s->setThinkCheckPanel(c.place);
        EXPECT_EQ(t.gm()->goThinkCheck->activeSelf(), c.markAfter);
    }
}

TEST(Stage3, TopicsOfTheQueenAndTheTeacher) {
    struct Case {
        const char* name;
        int place;
        std::string chara;
        std::vector<std::string> titles;  // one per button shown
        int topic;
        int row;
    };
    const Case cases[] = {
        {"the Queen", 3, "5", {"ハートの女王様との関係について", "事件当時の自分について"}, 2, 55},
        {"the teacher",
         1,
         "10",
         {"幻灯審問について", "白ウサギについて", "アリスについて"},
         3,
         142},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage3World t;
        t.resume(c.place, [](auto& s) {
            s.setInt("FirstPlace1", 1);
            s.setInt("FirstPlace3", 3);
        });
        Stg3* s = t.st();
        ASSERT_TRUE(s->goChara) << "the place's figure stands";
        EXPECT_TRUE(t.w.find("Comment")->getComponent<platform::Sprite>()->enabled())
            << "with topics left, the bubble";
        s->setTalkMenu({c.chara});
        SceneObject* menu = t.gm()->goTalkMenu.get();
        for (int k = 1; k <= 4; ++k) {
            SceneObject* b = menu->findChild("TalkTitle" + std::to_string(k));
            // Buttons beyond the titles are hidden: the Queen has two titles, so 3 and 4 are off,
            // and for the teacher only 4 is. Buttons count from 1 and titles from 0, hence the k -
            // 1 below.
            const bool shown = k <= static_cast<int>(c.titles.size());
            EXPECT_EQ(b->activeSelf(), shown) << k;
            if (shown) {
                EXPECT_EQ(b->findChild("TalkTitleText")->getComponent<platform::Label>()->text(),
                          c.titles[k - 1]);
            }
        }
        s->setCharaAction({std::to_string(c.topic)});
        EXPECT_TRUE(t.shows(c.row));
        EXPECT_EQ(s->strCharaName, c.place == 3 ? "Chara5" : "Chara10") << "no \"(Clone)\"";
        if (c.row == 142) {
            // Checked while the topic's first row is still on screen: the library opens as the
            // topic starts, not when it has been read to the end.
            EXPECT_TRUE(s->bPlaceButton4) << "the library opens with the topic";
        }
        while (t.talkShown()) {
            t.untilIdle();
            t.tapTalk();
        }
        // The key joins topic and character, as in "Talk2Chara5", and holds the text "1". It is
        // read after the loop, when the talk has been heard to its end.
        EXPECT_EQ(t.store.getString("Talk" + std::to_string(c.topic) + "Chara" + c.chara), "1");
        EXPECT_EQ(t.figures(), 1) << "the figure stands again";
    }
}

TEST(Stage3, TheBubbleGoesOnceEveryTopicIsHeard) {
    Stage3World t;
    t.resume(3, [](auto& s) {
        s.setInt("FirstPlace3", 3);
        s.setString("Talk1Chara5", "1");
    });
    Stg3* s = t.st();
    auto* bubble = t.w.find("Comment")->getComponent<platform::Sprite>();
    EXPECT_TRUE(bubble->enabled());
    s->setTalkMenu({"5"});
    EXPECT_TRUE(t.w.find("Check1")->getComponent<platform::Sprite>()->enabled());
    EXPECT_FALSE(t.w.find("Check2")->getComponent<platform::Sprite>()->enabled());
    s->setCharaAction({"2"});
    while (t.talkShown()) {
        t.untilIdle();
        t.tapTalk();
    }
    EXPECT_FALSE(bubble->enabled());
    s->setTalkMenu({"5"});
    EXPECT_TRUE(t.w.find("Check2")->getComponent<platform::Sprite>()->enabled());
}

TEST(Stage3, TheEventWaitsForEveryCondition) {
    struct Case {
        const char* name;
        std::function<void(Stg3&)> undo;
        bool starts;
    };
    // The undo steps rely on allKnown's order. Item8, Item9 and Item10 are the last three items,
    // so end() - 3 is the memo and pop_back drops the handbook; Chara4 is the last one filed.
    const Case cases[] = {
        {"everything known", [](Stg3&) {}, true},
        {"no memo", [](Stg3& s) { s.listItem.erase(s.listItem.end() - 3); }, false},
        {"no handbook", [](Stg3& s) { s.listItem.pop_back(); }, false},
        {"the Cat not filed", [](Stg3& s) { s.listChara.pop_back(); }, false},
        {"a topic of the Queen's left", [](Stg3& s) { s.bTalk2Chara5Talked = false; }, false},
        {"a topic of the teacher's left", [](Stg3& s) { s.bTalk3Chara10Talked = false; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage3World t;
        t.resume(2);
        Stg3* s = t.st();
        t.allKnown();
        c.undo(*s);
        s->setEndTalkOption({"100", "0"});  // a talk that hands nothing out
        // The flag is decided at once when the talk ends, while the event's row comes three
        // seconds later; both have to agree with the case.
        EXPECT_EQ(s->bStartEvent1, c.starts);
        t.run.seconds(3.1);
        EXPECT_EQ(t.shows(Stg3::kRowEvent), c.starts);
    }
}

// ---- timing on the fixed clock ------------------------------------------------------------------

TEST(Stage3, AwayFromTheLibraryTheEventTalksMovesAndTalksAgain) {
    Stage3World t;
    t.resume(2);
    Stg3* s = t.st();
    t.allKnown();
    s->setEndCommonOption(14);  // the corridor window's talk ends
    EXPECT_TRUE(s->bStartEvent1);
    EXPECT_FALSE(t.buttonsTakeTaps());
    t.run.seconds(2.9);
    EXPECT_FALSE(t.talkShown());
    t.run.seconds(0.2);
    EXPECT_TRUE(t.typing(Stg3::kRowEvent));
    EXPECT_GT(t.maskDepth(), 1003) << "the event's mask lies over the talk window";
    EXPECT_FALSE(t.buttonsTakeTaps());
    const float before = t.hiddenPower();
    // The event's row began about 3.0 s in and the move follows 4.2 s later, at 7.2 s. This check
    // stands at 7.1 s and the next at 7.4 s; the cost is read at 8.6 s and the library's row at
    // 9.2 s.
    t.run.seconds(4.0);
    EXPECT_EQ(s->iNowBg, 2);
    t.run.seconds(0.3);
    EXPECT_EQ(s->iNowBg, 4) << "4.2 s after its talk the event moves her";
    t.run.seconds(1.2);
    EXPECT_NEAR(t.hiddenPower(), before - 0.05f, 1e-5) << "the move costs as any move";
    EXPECT_FALSE(t.buttonsTakeTaps()) << "the arrival leaves them grey";
    EXPECT_FALSE(t.talkShown());
    t.run.seconds(0.6);
    EXPECT_TRUE(t.typing(Stg3::kRowEventLibrary)) << "2 s after the move";
    EXPECT_EQ(t.store.getInt("Event1"), 1);
}

TEST(Stage3, InTheLibraryTheEventPlaysOnlyItsOwnRowIntoTheNext) {
    Stage3World t;
    t.resume(4);
    Stg3* s = t.st();
    t.allKnown();
    s->setEndCommonOption(55);
    t.run.seconds(3.1);
    EXPECT_TRUE(t.typing(Stg3::kRowEventInLibrary));
    EXPECT_EQ(t.tapButton()->strFuncName, "setNextTalk");
    EXPECT_EQ(t.tapButton()->strArrArg.at(0), "282");
    // Longer than the 4.2 s after which the event moves her from elsewhere, so a move would have
    // shown by now.
    t.run.seconds(6.0);
    EXPECT_EQ(s->iNowBg, 4) << "no move";
    EXPECT_EQ(t.store.getInt("Event1"), 1);
}

TEST(Stage3, RowsEndingInARoutineWaitThreeSecondsUnderGreyButtons) {
    struct Case {
        int row, next, place;
    };
    // Row 304 goes on in the library, while row 381 takes her back to the gym. Both cases are
    // resumed in the library, so the second also proves the move.
    const Case cases[] = {{304, 316, 4}, {381, 383, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Stage3World t;
        t.resume(4, [](auto& s) { s.setInt("FirstPlace3", 3); });
        Stg3* s = t.st();
        s->ctrlTalk(c.row);
        t.untilIdle();
        t.tapTalk();
        EXPECT_FALSE(t.talkShown());
        EXPECT_FALSE(t.buttonsTakeTaps());
        // Called in the middle of the wait to show that resetting the talk menu does not free the
        // buttons early.
        s->resetTalkMenu();
        EXPECT_FALSE(t.buttonsTakeTaps()) << "held until the routine's talk";
        t.run.seconds(2.9);
        EXPECT_FALSE(t.talkShown());
        t.run.seconds(0.2);
        EXPECT_TRUE(t.typing(c.next));
        EXPECT_EQ(s->iNowBg, c.place);
        if (c.row == 381) {
            EXPECT_EQ(t.figures(), 0) << "the gym stands empty";
            EXPECT_FALSE(t.buttonsTakeTaps());
        }
    }
}

// The event's move at an empty gauge: the arrival starts the game-over talk, and the routine's
// own talk must not play over it.
TEST(Stage3, TheEventsMoveAtAnEmptyGaugeEndsInTheGameOver) {
    Stage3World t;
    t.resume(2);
    Stg3* s = t.st();
    t.allKnown();
    // Exactly one move's cost, so the event's move takes the gauge to 0.05 - 0.05 = 0.
    t.setHiddenPower(0.05f);
    s->bAdOrvidVideoPossible = false;  // no video to offer
    s->setEndCommonOption(14);
    // Three seconds to the event's row, 4.2 to the move and the rest for the arrival to take its
    // cost. The further second below runs past the time at which the library's row would start,
    // two seconds after the move.
    t.run.seconds(3.1 + 4.2 + 1.2);
    EXPECT_TRUE(s->bGameOverTextStart);
    EXPECT_TRUE(t.typing(Stg3::kRowGameOver));
    t.run.seconds(1.0);
    EXPECT_TRUE(t.typing(Stg3::kRowGameOver)) << "the routine's row is held";
    EXPECT_FALSE(t.store.hasKey("Event1"));
}

// ---- resume
// ---------------------------------------------------------------------------------------

TEST(Stage3, AResumeReplaysItsSavePointWaitsOrEndsTheGame) {
    struct Case {
        const char* name;
        int place;
        int saved;  // 0: none
        bool replays;
        bool dead;
        int figures;  // standing at the place
    };
    const Case cases[] = {
        {"inside the opening: her own figure as she speaks", 3, 22, true, false, 1},
        {"the Queen's gym between talks", 3, 0, false, false, 1},
        {"the event's one line waits", 2, 272, false, false, 0},
        {"the flashback's end", 4, 316, true, false, 0},
        {"the game over", 3, 415, true, true, 1},
        // Back in the gym for good: the Queen is gone from it.
        {"the court called", 3, 384, true, false, 0},
        // Not a save point (its end acts): ignored, the stage waits.
        {"row 30's key", 3, 30, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage3World t;
        t.resume(c.place, [&](auto& s) {
            if (c.saved) s.setInt("Talk" + std::to_string(c.saved), c.saved);
            // Row 22 lies inside the opening, before the gym counts as visited, so that case
            // leaves the key out; the other cases are resumed with the visit already made.
            if (c.saved != 22) s.setInt("FirstPlace3", 3);
        });
        Stg3* s = t.st();
        EXPECT_EQ(t.talkShown(), c.replays);
        if (c.replays) {
            EXPECT_TRUE(t.shows(c.saved));
        }
        EXPECT_EQ(s->bDead, c.dead);
        EXPECT_EQ(t.figures(), c.figures);
        if (!c.replays) {
            EXPECT_EQ(s->strNowBGM, "tansaku") << "a resume plays the stage's first track";
        }
    }
}

TEST(Stage3, AResumeInsideTheOpeningStillPutsTheQueenInTheGym) {
    Stage3World t;
    t.resume(3, [](auto& s) { s.setInt("Talk22", 22); });
    // Read to its end, the resumed opening does what it does without a break: the Queen is placed,
    // the visit is stored and the buttons are free.
    while (t.talkShown()) {
        t.untilIdle();
        t.tapTalk();
    }
    EXPECT_EQ(t.figures(), 1);
    EXPECT_EQ(t.store.getInt("FirstPlace3"), 3);
    EXPECT_TRUE(t.buttonsTakeTaps());
}

// ---- the table's data ---------------------------------------------------------------------------

namespace {

MyLib::CsvGrid shippedGrid(const std::string& name) {
    platform::Log log;
    return MyLib::MyCSV::CSVLoad(platform::TextAsset{name, shippedTable(name)}, log);
}

// Decided by the speaker's portrait rule: Keep, Replace and FromColumn10 count as having a figure
// and every other rule as none, so a rule added later counts as none until it is listed here.
bool placesNoFigure(MyLib::Cell speaker) {
    const PortraitRule rule = SpeakerTable::find(speaker).rule;
    return rule != PortraitRule::Keep && rule != PortraitRule::Replace &&
           rule != PortraitRule::FromColumn10;
}

// The last row of the talk from `first` (every talk ends; the route checker proves it).
int lastRow(const MyLib::CsvGrid& g, int first) {
    // Follows "Next" downwards and returns the first row without it: with "Next" on rows 10 and 11
    // and none on 12, a talk from 10 gives 12. The bound keeps the row inside the table.
    int row = first;
    while (row + 1 < g.rows() && g.is(row, ScriptColumn::kColControl, "Next")) ++row;
    return row;
}

}  // namespace

TEST(Stage3, ItsTableUsesOnlyTheWordsAndTracksTheStageActsOn) {
    const MyLib::CsvGrid g = shippedGrid("stg3");
    // A stage outside any scene, used only for its track list.
    const Stg3 stage;
    for (int r = 1; r < g.rows(); ++r) {
        SCOPED_TRACE(r);
        const MyLib::Cell control = g.at(r, ScriptColumn::kColControl);
        // "Question" or "Teiji" would open a menu this stage answers nothing in.
        EXPECT_TRUE(!control || *control == "Next" || control->empty() || *control == "StgEnd" ||
                    *control == "GameOver")
            << *control;
        const MyLib::Cell music = g.at(r, ScriptColumn::kColMusic);
        if (music && !music->empty()) {
            // "no" is a word of this column and not a track, so it is allowed beside the stage's
            // own list; empty and missing cells are skipped above.
            EXPECT_TRUE(*music == "no" || std::find(stage.strMusic.begin(), stage.strMusic.end(),
                                                    *music) != stage.strMusic.end())
                << *music;
        }
    }
}

// A talk leaves the place to the stage: the figure standing after it is the place's own.
TEST(Stage3, EveryTalkEndsWithNoFigureOfItsOwn) {
    const MyLib::CsvGrid g = shippedGrid("stg3");
    for (int first : Stg3().routeRows().stageTalks) {
        const int last = lastRow(g, first);
        if (g.is(last, ScriptColumn::kColControl, "Next")) continue;  // joined to the next talk
        EXPECT_TRUE(placesNoFigure(g.at(last, ScriptColumn::kColSpeaker)))
            << "the talk from row " << first << " ends on row " << last;
    }
}

TEST(Stage3, TheCatSpeaksBeforeTheEventSoSheIsFiled) {
    const MyLib::CsvGrid g = shippedGrid("stg3");
    bool speaks = false;
    // Both ends are included. The event needs Chara4 in the file, and she is filed by speaking, so
    // one row of hers in this range is enough.
    for (int r = Stg3::kRowCorridorLate; r <= Stg3::kRowHandbook; ++r)
        speaks = speaks || g.is(r, ScriptColumn::kColSpeaker, "4");
    EXPECT_TRUE(speaks);
}

TEST(Stage3, ItsCommonAndThinkRowsPlaceNoFigureAndOnlyEnd) {
    const StageRows rows = Stg3().routeRows();
    // In these two tables every row of a talk is checked, not just the last, and a missing control
    // cell fails, unlike in the stage's own table.
    for (const auto& [table, entries] : {std::pair{std::string("common"), rows.commonTalks},
                                         std::pair{std::string("think"), rows.thinkTalks}}) {
        const MyLib::CsvGrid g = shippedGrid(table);
        for (int first : entries) {
            for (int r = first; r <= lastRow(g, first); ++r) {
                SCOPED_TRACE(table + " row " + std::to_string(r));
                EXPECT_TRUE(placesNoFigure(g.at(r, ScriptColumn::kColSpeaker)));
                const MyLib::Cell control = g.at(r, ScriptColumn::kColControl);
                EXPECT_TRUE(control && (*control == "Next" || control->empty()));
            }
        }
    }
}

// The flashback's end removes the black the talk faded to; the close comes before row 400, which
// nothing plays and which must not send a resume to the game over.
TEST(Stage3, TheFlashbackFadesToBlackAndTheCloseComesBeforeRowFourHundred) {
    const MyLib::CsvGrid g = shippedGrid("stg3");
    bool fades = false;
    // kRowFlashback itself is left out, since the black has to come before it. One fade anywhere
    // in the range is enough.
    for (int r = Stg3::kRowEventLibrary; r < Stg3::kRowFlashback; ++r)
        fades = fades || g.is(r, ScriptColumn::kColEffect, "FadeIn");
    EXPECT_TRUE(fades);
    // Found by following "Next" from the row that calls the court, so the check still holds when
    // rows are added, as long as the talk ends before row 400.
    const int close = lastRow(g, Stg3::kRowCourtCalled);
    EXPECT_TRUE(g.is(close, ScriptColumn::kColControl, "StgEnd"));
    EXPECT_LT(close, 400);
    EXPECT_FALSE(g.is(400, ScriptColumn::kColSave, "1"));
    const Stg3 stage;
    EXPECT_EQ(std::count(stage.iGameOverRows.begin(), stage.iGameOverRows.end(), 400), 0);
}
