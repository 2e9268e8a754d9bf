// The talk mechanisms the later investigations share, on a small stage of the frame with fixture
// tables: topics and their marks, the speech bubble, who stands at a place after a talk, items
// handed out by rows, the event, the arrival's buttons, the entry's mask and a routine's talk
// after the game over.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/GameManager.h"
#include "platform/ui/AlphaTween.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Label.h"
#include "platform/ui/Sprite.h"
#include "stages/investigation/InvestigationStage.h"
#include "tests/stages/StageWorld.h"

using platform::SceneObject;
using namespace ScriptColumn;

namespace {

// Character "5" has two topics (rows 3 and 4; the second opens place 4), "10" one (row 5).
class TalkStage : public InvestigationStage {
  public:
    // Adds the two routines to the frame's own table under the names the stage tables use. The
    // event and endTalkRoutines name their routine as text, so the strings here must match
    // "scEventStart1" and "scLater" in the constructor.
    static const platform::MessageTable& messages() {
        static const platform::MessageTable table =
            platform::MessageTable(&InvestigationStage::messages())
                .routine("scEventStart1", &TalkStage::scEventStart1)
                .routine("scLater", &TalkStage::scLater);
        return table;
    }
    const platform::MessageTable& messageTable() const override { return messages(); }

    // The topic and event tables hold the addresses of these flags, so a test marks a topic as
    // heard by setting t1, t2 or u1 directly. The stage must stay where it was built, since a
    // copy's tables would still point at the first one's flags.
    bool t1 = false, t2 = false, c1 = false, c2 = false, u1 = false, uc1 = false;
    // Each row that hands out an item gets the address of a flag of its own, so the three gifts
    // are told apart.
    bool gave7 = false, gave8 = false, gave9 = false;
    // Set by the two row actions: shownPc on stepping onto stage row 5, endActed at the end of
    // stage row 6.
    bool shownPc = false, endActed = false;
    // Plays two parts: it is the answer to arrivalKeepsButtonsGrey, and while it is true the
    // condition of the figure at place 3 fails.
    bool keepGrey = false;
    int eventStarts = 0, laterTalks = 0, thinkUpdates = 0;

    // Fills the tables the frame reads in place of a real investigation's. The row numbers refer
    // to the small tables TalkWorld sets up, so a change to one needs the other; the game-over row
    // 8, for example, is the row there that carries "GameOver".
    TalkStage() {
        iMaxSavePoint = {1};
        iGameOverRow = 8;
        iGameOverRows = {8};
        // A topic gives its title, the stage row it plays, its flags and an optional action. The
        // first topic of "5" plays row 3 and does nothing more; the second plays row 4 and opens
        // place 4.
        topicTable = {
            {"5",
             {{"一つ目", 3, &t1, &c1, {}}, {"二つ目", 4, &t2, &c2, [this] { openPlace(4); }}},
             {}},
            {"10", {{"先生の話", 5, &u1, &uc1, {}}}, {}},
        };
        // Places 2 and 4 are left out on purpose of the tests: one needs a place with no figure of
        // its own, the other a place where nobody stands. The entry for place 1 has an empty
        // condition and its figure still stands.
        residents = {{3, "Chara5", [this] { return !keepGrey; }}, {1, "Chara10", {}}};
        // Row numbers count within their own table. Common row 2 stands in two lists, so stepping
        // onto it gives Item8 while its end gives Item9.
        nextTalkItems = {{4, "Item7", &gave7}};
        nextCommonItems = {{2, "Item8", &gave8}};
        endCommonItems = {{2, "Item9", &gave9}};
        nextTalkActions = {{5, [this] { shownPc = true; }}};
        endTalkActions = {{6, [this] { endActed = true; }}};
        pickUpTalks = {{"Item1", 1}};
        // Row 6 also has an end action above, so one row serves both the action test and the test
        // of buttons kept grey.
        endTalkGreyRows = {6};
        // The event needs Item8 held, Chara4 filed and both topics of "5" heard. The last two
        // values are the routine to start and the seconds it is given.
        event = EventRule{{"Item8"}, {"Chara4"}, {&t1, &t2}, "scEventStart1", 3.0f};
        endTalkRoutines = {{7, {"scLater", 1.0f}}};
    }
    // The count goes up before the first wait, so a test can read it straight after the start
    // without running a frame.
    platform::Routine scEventStart1(float f) override {
        ++eventStarts;
        co_await platform::waitSeconds(f);
    }
    // Waits first and asks for its talk afterwards, which leaves a gap for the game over to begin
    // in. The count goes up only if routineTalk accepts the talk, so laterTalks stays 0 when it is
    // held back.
    platform::Routine scLater(float f) {
        co_await platform::waitSeconds(f);
        if (routineTalk(3)) ++laterTalks;
    }

  protected:
    bool arrivalKeepsButtonsGrey() const override { return keepGrey; }
    // Replaces the think flags' work with a count, so the tests see how often a talk's end or a
    // pick-up asks for it.
    void updateThinkFlags() override { ++thinkUpdates; }
};

// One table row with a fixed text and speaker. An empty control word ends the talk at this row, so
// each such row is a talk of its own.
TableRow row(const std::string& control) {
    return {{kColText, "line"}, {kColSpeaker, "17"}, {kColControl, control}};
}

// A world with TalkStage as stage 1, plus helpers that read the menu, the mask and the bubble from
// the scene's objects instead of the stage's fields.
struct TalkWorld : StageWorld<TalkStage> {
    // Runs on the new stage inside the factory. A test must therefore set it before entering the
    // stage; set later it has no effect on that stage.
    std::function<void(TalkStage&)> configure;

    TalkWorld() {
        stages.add(1, [this](SceneObject& o) -> StgBase* {
            auto* s = o.addComponent<TalkStage>();
            if (configure) configure(*s);
            return s;
        });
        // Rows 1-8, each one talk; the last ends the game.
        setTables(1, stageTable(
                         {row(""),
                          row(""),
                          row(""),
                          row(""),
                          row(""),
                          row(""),
                          row(""),
                          {{kColText, "おわり"}, {kColSpeaker, "17"}, {kColControl, "GameOver"}}}));
        // Two common rows are enough for the tests: row 1 is the talk of the pick-up Item1 and an
        // end that hands nothing out, row 2 carries the two common items.
        w.resources().addText("CSV/common", stageTable({row(""), row("")}));
        w.resources().addText("CSV/think", stageTable({row("")}));
        // Gives the four places a bare background each. For n = 2 the template path is
        // "Bg_still/Bg02" and the object's name "Bg02"; the name and the path are built from the
        // same number and have to agree.
        for (int n = 1; n <= 4; ++n)
            w.resources().addTemplate(
                "Bg_still/Bg0" + std::to_string(n),
                R"({"name": "Bg0)" + std::to_string(n) +
                    R"(", "tag": "NormalBg", "components": [{"type": "Sprite", "depth": 60}]})");
    }
    // A resume with no save point: the stage waits at place 1 with the buttons free.
    void enterIdle() { resumeAt(1, 1); }
    // The mask is judged by two separate things: this collider, and the depth that maskDepth
    // reads. The entry variants differ in which of them they change.
    bool maskCollider() const {
        return gm()->goMask->getComponent<platform::BoxCollider>()->enabled();
    }
    // The talk menu of character n, as a tap on the portrait opens it.
    void openMenu(const std::string& n) { st()->setTalkMenu({n}); }
    // Buttons are numbered from 1. Returns nullptr if the menu does not exist or has no such
    // button, which the helpers below turn into "not shown" or an empty title.
    SceneObject* menuButton(int k) const {
        SceneObject* menu = gm()->goTalkMenu.get();
        return menu ? menu->findChild("TalkTitle" + std::to_string(k)) : nullptr;
    }
    // Reads whether the mark's sprite is enabled. A missing button, mark or sprite counts as no
    // mark, so a false here does not prove that the mark object exists.
    bool markShown(int k) const {
        SceneObject* b = menuButton(k);
        SceneObject* mark = b ? b->findChild("Check" + std::to_string(k)) : nullptr;
        auto* sprite = mark ? mark->getComponent<platform::Sprite>() : nullptr;
        return sprite && sprite->enabled();
    }
    // The button's own text, read even when the button is inactive; visibility is checked apart
    // from it with activeSelf.
    std::string title(int k) const {
        SceneObject* b = menuButton(k);
        SceneObject* text = b ? b->findChild("TalkTitleText") : nullptr;
        auto* label = text ? text->getComponent<platform::Label>() : nullptr;
        return label ? label->text() : "";
    }
    // The bubble's object stays in the scene and its sprite is switched on and off, so finding the
    // object says nothing about whether the player sees it.
    bool bubbleShown() const {
        SceneObject* bubble = w.find("Comment");
        auto* sprite = bubble ? bubble->getComponent<platform::Sprite>() : nullptr;
        return sprite && sprite->enabled();
    }
};

}  // namespace

// ---- topics -------------------------------------------------------------------------------------

TEST(InvestigationTalk, TheMenuShowsTheCharactersTitlesAndHidesTheRest) {
    // shown has an entry for each of the four buttons, titles only for the visible ones.
    struct Case {
        const char* chara;
        std::vector<bool> shown;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        {"5", {true, true, false, false}, {"一つ目", "二つ目"}},
        {"10", {true, false, false, false}, {"先生の話"}},
        {"6", {false, false, false, false}, {}},  // a figure with no topics: the menu only closes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chara);
        TalkWorld t;
        t.enter(1);
        t.openMenu("10");  // another character's menu first: every title is rewritten
        t.st()->resetTalkMenu();
        t.openMenu(c.chara);
        // k counts buttons from 1 while the lists count from 0. For "10" one title is listed, so
        // button 1 has its text compared and buttons 2 to 4 are checked for being hidden.
        for (int k = 1; k <= 4; ++k) {
            EXPECT_EQ(t.menuButton(k)->activeSelf(), c.shown[k - 1]) << "button " << k;
            if (k <= static_cast<int>(c.titles.size())) {
                EXPECT_EQ(t.title(k), c.titles[k - 1]);
            }
        }
        EXPECT_FALSE(t.buttonsTakeTaps()) << "the main buttons are grey under the menu";
    }
}

// Follows a topic from the tap to the stored key. The key is remembered in strLoadTalkFlg when the
// talk starts and reaches the store when it ends, while an opened place is stored at once. Topics
// that do not exist take the error path instead.
TEST(InvestigationTalk, ATopicPlaysItsRowAndItsKeyIsWrittenWhenTheTalkEnds) {
    struct Case {
        const char* name;
        std::string chara;
        std::string topic;
        int row;  // 0: none
        std::string key;
        bool opensPlace4;
    };
    const Case cases[] = {
        {"first topic", "5", "1", 3, "Talk1Chara5", false},
        {"second topic opens a place at once", "5", "2", 4, "Talk2Chara5", true},
        {"another character's topic", "10", "1", 5, "Talk1Chara10", false},
        // A button beyond the character's topics: back to the place, no talk window replaying
        // the last end.
        {"no such topic", "10", "2", 0, "", false},
        {"a figure with no topics", "6", "1", 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TalkWorld t;
        // A resume without a save point plays no opening talk, so a talk window seen later can
        // only come from the topic.
        t.enterIdle();
        TalkStage* s = t.st();
        t.run.seconds(0.5);
        t.openMenu(c.chara);
        // Taken after the entry, so the difference counts just what the topic choice logs.
        const int before = t.w.log().errorCount();
        // The topic number arrives as text, as from a button, and is combined with the character
        // whose menu is open: "2" under "5" gives the key "Talk2Chara5".
        s->setCharaAction({c.topic});
        EXPECT_FALSE(t.gm()->goTalkMenu->activeSelf()) << "the menu closes either way";
        EXPECT_EQ(t.talkShown(), c.row != 0);
        EXPECT_EQ(s->strLoadTalkFlg, c.key);
        EXPECT_EQ(s->bPlaceButton4, c.opensPlace4);
        EXPECT_EQ(t.store.hasKey("PlaceButton4"), c.opensPlace4) << "written before the talk ends";
        // A choice with no topic must log one error and put the stage back in its waiting state.
        // If the buttons stayed grey here the player would be stuck, since no talk follows to
        // release them.
        if (c.row == 0) {
            EXPECT_EQ(t.w.log().errorCount() - before, 1);
            EXPECT_EQ(t.maskDepth(), StgBase::kMaskDepthIdle);
            EXPECT_TRUE(t.buttonsTakeTaps()) << "nothing to wait for: the buttons come back";
            continue;
        }
        EXPECT_FALSE(t.store.hasKey(c.key)) << "heard only once the talk ends";
        ASSERT_TRUE(t.untilIdle());
        // Taps on until the window closes, which is when the talk has ended. The assertion on the
        // tap also leaves the test if a tap is refused, so the loop cannot spin for ever.
        while (t.talkShown()) {
            ASSERT_TRUE(t.tapTalk());
            t.untilIdle();
        }
        EXPECT_TRUE(t.store.hasKey(c.key));
    }
}

// The marks belong to menu buttons that the characters share, so one character's marks must not be
// left on another's topics.
TEST(InvestigationTalk, MarksShowTheTopicsHeardAndAnotherCharactersMenuHidesThemFirst) {
    struct Case {
        const char* name;
        bool heard1, heard2;
        std::string before;  // the menu opened before ("" none)
        std::vector<bool> marks;
    };
    // The last case shows the danger: the menu of "10" puts a mark on button 1, as u1 is set.
    // Opening "5" with just its second topic heard must then clear button 1 and mark button 2.
    const Case cases[] = {
        {"none heard", false, false, "", {false, false}},
        {"the first heard", true, false, "", {true, false}},
        {"both heard", true, true, "", {true, true}},
        {"the same character again keeps them", true, false, "5", {true, false}},
        {"after another character's menu", false, true, "10", {false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TalkWorld t;
        t.enter(1);
        TalkStage* s = t.st();
        s->t1 = c.heard1;
        s->t2 = c.heard2;
        s->u1 = true;  // the other character's mark is up when its menu is open
        if (!c.before.empty()) {
            t.openMenu(c.before);
            t.gm()->goTalkMenu->setActive(false);  // closed without a reset of the character
        }
        t.openMenu("5");
        EXPECT_EQ(t.markShown(1), c.marks[0]);
        EXPECT_EQ(t.markShown(2), c.marks[1]);
        // Character "5" has two topics, so button 3 must carry no mark whatever was open before.
        EXPECT_FALSE(t.markShown(3));
    }
}

// The bubble tells the player that a figure still has something to say. It is looked up by the
// portrait's name, with or without "(Clone)", and a figure without topics leaves it as it was.
TEST(InvestigationTalk, TheBubbleShowsWhileATopicIsLeft) {
    struct Case {
        const char* name;
        std::string portrait;
        bool heard1, heard2;
        bool before, after;
    };
    const Case cases[] = {
        {"topics left", "Chara5(Clone)", true, false, false, true},
        {"all heard", "Chara5", true, true, true, false},
        {"a figure the table lacks leaves it", "Chara6(Clone)", true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TalkWorld t;
        t.enter(1);
        TalkStage* s = t.st();
        s->t1 = c.heard1;
        s->t2 = c.heard2;
        // The sprite is set to a known state first, and the first two cases start from the
        // opposite of what they expect. In the third it starts shown and must stay so.
        t.w.find("Comment")->getComponent<platform::Sprite>()->setEnabled(c.before);
        s->setTalkFukidasi(c.portrait);
        EXPECT_EQ(t.bubbleShown(), c.after);
        auto* tween = t.w.find("Comment")->getComponent<platform::AlphaTween>();
        // The blinking is compared only where the bubble changes; for a figure the table lacks,
        // the tween is not to be judged.
        if (c.after != c.before) {
            EXPECT_EQ(tween->enabled(), c.after);
        }
    }
}

// A resumed game has to get its flags back from the keys that earlier talks wrote. Just the second
// topic's key is stored, so a mix-up between the two topics would show as t1 set or t2 clear.
TEST(InvestigationTalk, TopicFlagsAndTheEventComeBackFromTheStore) {
    TalkWorld t;
    // Start and Bg make this a resume at place 1 instead of a new start.
    t.store.setInt("Start", 1);
    t.store.setInt("Bg", 1);
    t.store.setString("Talk2Chara5", "1");
    t.store.setInt("Event1", 1);
    t.enter(1);
    TalkStage* s = t.st();
    EXPECT_FALSE(s->t1);
    EXPECT_TRUE(s->t2);
    EXPECT_TRUE(s->bStartEvent1);
}

// ---- the end of a talk --------------------------------------------------------------------------

TEST(InvestigationTalk, AfterATalkThePlacesFigureStandsWithItsBubble) {
    // expected is the full object name, with the "(Clone)" that a figure made from a template
    // carries, even where standing names the template alone.
    struct Case {
        const char* name;
        int place;
        bool condition;
        std::string standing;   // the portrait already there ("" none)
        std::string topicName;  // strCharaName from a topic
        std::string expected;   // the figure standing after ("" none)
    };
    const Case cases[] = {
        {"the gym's figure", 3, true, "", "", "Chara5(Clone)"},
        {"its condition fails: none", 3, false, "", "", ""},
        {"the classroom's figure", 1, true, "", "", "Chara10(Clone)"},
        {"one standing stays, no second copy", 3, true, "Chara5", "", "Chara5(Clone)"},
        // A topic's portrait name carries "(Clone)": placed under the template's own name.
        {"a topic's figure at a place with none", 2, true, "", "Chara6(Clone)", "Chara6(Clone)"},
        {"nobody lives here", 4, true, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TalkWorld t;
        t.enter(1);
        TalkStage* s = t.st();
        // The place is set directly, without a move, so that no arrival puts up a figure of its
        // own before the call under test.
        s->iNowBg = c.place;
        // The figure at place 3 stands while keepGrey is false, so a failing condition is made by
        // setting it to true.
        s->keepGrey = !c.condition;
        if (!c.standing.empty()) s->setBottomObj("Chara/" + c.standing, s->goChara);
        s->strCharaName = c.topicName;
        s->setEndTalkAfterChara();
        int figures = 0;
        // Adds 1 for each active figure. With one already standing at place 3 the sum must stay 1;
        // a second copy would make it 2.
        for (SceneObject* o : t.w.findAllWithTag("Chara")) figures += o->activeInHierarchy();
        EXPECT_EQ(figures, c.expected.empty() ? 0 : 1);
        if (!c.expected.empty()) {
            ASSERT_TRUE(s->goChara);
            EXPECT_EQ(s->goChara->name(), c.expected);
        }
        EXPECT_EQ(t.maskDepth(), StgBase::kMaskDepthIdle);
        // No topic has been heard here, so the bubble must show for the two characters with
        // topics. Chara6 has none, and its portrait appears without a bubble.
        EXPECT_EQ(t.bubbleShown(), c.expected == "Chara5(Clone)" || c.expected == "Chara10(Clone)")
            << "topics are left";
    }
}

// Items come from three lists: stepping onto a stage row, stepping onto a common row, and the end
// of a common row. The same step is taken twice to show that the second time gives nothing.
TEST(InvestigationTalk, RowsHandOutTheirItemsOnceAndActWhereTheyAreListed) {
    struct Case {
        const char* name;
        std::function<void(TalkStage&)> step;
        std::string item;  // "" none
    };
    const Case cases[] = {
        {"stepping onto stage row 4", [](TalkStage& s) { s.setNextTalkOption(4); }, "Item7"},
        {"stepping onto common row 2", [](TalkStage& s) { s.setNextCommonOption(2); }, "Item8"},
        {"the end of common row 2", [](TalkStage& s) { s.setEndCommonOption(2); }, "Item9"},
        {"a row that hands nothing out", [](TalkStage& s) { s.setNextTalkOption(3); }, ""},
        {"the end of another common row", [](TalkStage& s) { s.setEndCommonOption(1); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TalkWorld t;
        t.enter(1);
        TalkStage* s = t.st();
        c.step(*s);
        // With no item expected this asks for an empty name, which must not count as held; the
        // list's size then confirms that nothing else was added.
        EXPECT_EQ(s->holdsItem(c.item), !c.item.empty());
        EXPECT_EQ(s->listItem.size(), c.item.empty() ? 0u : 1u);
        if (c.item.empty()) continue;
        EXPECT_TRUE(s->bZmItemSelect) << "its card opens";
        // The grey screen is raised above the zoom's depth while the item card is open.
        EXPECT_EQ(s->goGrayScreen->getComponent<platform::Sprite>()->depth(), Depth::kGrayOverZoom);
        // The first card is closed before the step is repeated, otherwise its leftover flag would
        // look like a second card.
        s->destroyZmItem();
        c.step(*s);
        EXPECT_FALSE(s->bZmItemSelect) << "once: no second card";
    }
    // The second half is about row actions, which follow the same split: row 5 acts when stepped
    // onto, row 6 when it ends. Ending row 5 must not fire the action of row 6.
    TalkWorld t;
    t.enter(1);
    TalkStage* s = t.st();
    s->setNextTalkOption(4);
    EXPECT_FALSE(s->shownPc);
    s->setNextTalkOption(5);
    EXPECT_TRUE(s->shownPc) << "stepping onto row 5 switches the sprite on";
    s->setEndTalkOption({"5", "0"});
    EXPECT_FALSE(s->endActed);
    s->setEndTalkOption({"6", "0"});
    EXPECT_TRUE(s->endActed);
}

// Compares row 5, an ordinary end, with row 6, which endTalkGreyRows lists. Both run at place 3
// with a figure standing, the case in which the mask would otherwise drop to its idle depth.
TEST(InvestigationTalk, ARowTheStageGoesOnFromKeepsButtonsGreyAndTheMaskUp) {
    for (const int r : {5, 6}) {
        SCOPED_TRACE(r);
        TalkWorld t;
        t.enterIdle();
        TalkStage* s = t.st();
        t.run.seconds(0.5);
        s->iNowBg = 3;  // the Queen stands after the talk
        s->setEndTalkOption({std::to_string(r), "0"});
        const bool held = r == 6;
        EXPECT_EQ(t.buttonsTakeTaps(), !held);
        EXPECT_EQ(t.maskDepth(), held ? StgBase::kMaskDepthTalk : StgBase::kMaskDepthIdle)
            << "the figure is not to be tapped while the routine goes on";
        // Closing a menu normally frees the main buttons, so the hold has to outlast this call as
        // well.
        s->resetTalkMenu();  // a closing menu does not give the buttons back either
        EXPECT_EQ(t.buttonsTakeTaps(), !held);
        EXPECT_EQ(s->thinkUpdates, 1) << "the stage's think flags after every stage talk";
    }
}

// Item1 is listed in pickUpTalks and starts common row 1 over a grey screen. Item2 is not: it logs
// one error, shows nothing and leaves the think flags alone.
TEST(InvestigationTalk, APickUpsButtonPlaysItsCommonTalk) {
    for (const char* key : {"Item1", "Item2"}) {
        SCOPED_TRACE(key);
        TalkWorld t;
        t.enter(1);
        TalkStage* s = t.st();
        const int before = t.w.log().errorCount();
        s->ctrlGetItemTalk({key});
        const bool listed = std::string(key) == "Item1";
        EXPECT_EQ(t.talkShown(), listed);
        EXPECT_EQ(t.w.find("GrayScreen(Clone)") != nullptr, listed);
        EXPECT_EQ(s->thinkUpdates, listed ? 1 : 0);
        EXPECT_EQ(t.w.log().errorCount() - before, listed ? 0 : 1);
    }
}

// ---- the event ----------------------------------------------------------------------------------

TEST(InvestigationTalk, TheEventStartsOnceWhenEveryConditionHolds) {
    // The first four flags are the event's conditions, begun is its own flag from an earlier
    // start, and starts is the expected result.
    struct Case {
        const char* name;
        bool item, chara, topic1, topic2, begun;
        bool starts;
    };
    // Starting from the row in which the event begins, every other case spoils one thing, so a
    // condition that is no longer looked at fails under its own name.
    const Case cases[] = {
        {"all hold", true, true, true, true, false, true},
        {"an item missing", false, true, true, true, false, false},
        {"the entry not filed", true, false, true, true, false, false},
        {"a topic not heard", true, true, true, false, false, false},
        {"already begun", true, true, true, true, true, false},
    };
    for (const Case& c : cases) {
        // The event is checked after stage talks and after common talks, so both ends are tried
        // with each set of conditions.
        for (const bool common : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (common ? ", after a common talk" : ""));
            TalkWorld t;
            t.enterIdle();
            TalkStage* s = t.st();
            if (c.item) s->listItem.push_back("Item8");
            if (c.chara) s->listChara.push_back("Chara4");
            s->t1 = c.topic1;
            s->t2 = c.topic2;
            s->bStartEvent1 = c.begun;
            // Common row 1 and stage row 2 are plain ends: they hand out no item, start no routine
            // and keep no buttons grey, so nothing but the event can change the outcome.
            if (common)
                s->setEndCommonOption(1);
            else
                s->setEndTalkOption({"2", "0"});
            // Read without running a frame, which works because the routine counts itself before
            // its wait.
            EXPECT_EQ(s->eventStarts, c.starts ? 1 : 0);
            EXPECT_EQ(s->bStartEvent1, c.starts || c.begun);
            if (common) {
                // Once the event has begun nothing is to be tapped but the file's way back.
                auto* file = t.gm()->goFileButton->getComponent<platform::BoxCollider>();
                // The file button is locked both when the event starts now and when it had begun
                // earlier, hence the two flags together.
                EXPECT_EQ(file->enabled(), !(c.starts || c.begun));
            }
            // Asks again while the conditions still hold; bStartEvent1 is what has to stop a
            // second start.
            s->chkEventStart1();
            EXPECT_EQ(s->eventStarts, c.starts ? 1 : 0) << "never twice";
        }
    }
}

TEST(InvestigationTalk, AnArrivalLeavesTheButtonsGreyWhereTheStageSays) {
    for (const bool grey : {false, true}) {
        SCOPED_TRACE(grey ? "kept grey" : "default");
        TalkWorld t;
        t.enterIdle();
        TalkStage* s = t.st();
        t.run.seconds(0.5);
        // Set after the entry, so that it is the arrival of the move below that keeps the buttons
        // grey and not the first one.
        s->keepGrey = grey;
        s->moveStg({"2"});
        // The move takes time, so the place and the buttons are looked at after a second and a
        // half of frames.
        t.run.seconds(1.5);
        EXPECT_EQ(s->iNowBg, 2);
        EXPECT_EQ(t.buttonsTakeTaps(), !grey);
        s->resetTalkMenu();
        EXPECT_EQ(t.buttonsTakeTaps(), !grey) << "held until the next talk";
        // Starting a talk is what lifts the hold; from then on the talk's own end decides about
        // the buttons.
        s->ctrlTalk(2);
        EXPECT_FALSE(s->bHoldButtons);
    }
}

// Row 7 ends and starts scLater, which asks for row 3 after one second. If the game-over talk has
// begun meanwhile, that request must be refused, or row 3 would replace the last words on screen.
TEST(InvestigationTalk, ARoutinesTalkIsHeldOnceTheGameOverTalkHasBegun) {
    for (const bool over : {false, true}) {
        SCOPED_TRACE(over ? "game over begun" : "playing on");
        TalkWorld t;
        t.enterIdle();
        TalkStage* s = t.st();
        t.run.seconds(0.5);
        s->setEndTalkOption({"7", "0"});
        if (over) s->setGameOver("2");
        // Just past the routine's one second, so its request has been made in both runs.
        t.run.seconds(1.1);
        EXPECT_EQ(s->laterTalks, over ? 0 : 1);
        EXPECT_TRUE(t.talkShown());
        if (over) {
            ASSERT_TRUE(t.untilIdle());
            // Row 8 is the one stage row with this text and the others say "line", so a talk that
            // cut in would be seen here.
            EXPECT_EQ(t.shownText(), "おわり") << "the game-over row stays on screen";
        }
    }
}

// ---- entry --------------------------------------------------------------------------------------

TEST(InvestigationTalk, TheEntrysMaskFollowsTheStagesVariant) {
    using EntryMask = InvestigationFeatures::EntryMask;
    // figure says whether a portrait stands when the mask is set, collider and depth what the mask
    // should be afterwards.
    struct Case {
        const char* name;
        EntryMask mask;
        bool figure;
        bool collider;
        int depth;  // 0: not looked at
    };
    // The three variants differ in what they look at: the first switches the collider on even with
    // a figure standing, the second only if none stands, and the third leaves a tappable depth
    // with a figure and the talk depth without one.
    const Case cases[] = {
        {"collider on", EntryMask::ColliderOn, true, true, 0},
        {"by portrait, one stands", EntryMask::ColliderByPortrait, true, false, 0},
        {"by portrait, none", EntryMask::ColliderByPortrait, false, true, 0},
        {"depth, one stands", EntryMask::DepthByPortrait, true, false, StgBase::kMaskDepthIdle},
        {"depth, none", EntryMask::DepthByPortrait, false, false, StgBase::kMaskDepthTalk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TalkWorld t;
        t.store.setInt("Start", 1);
        t.store.setInt("Bg", 3);
        // The variant is set while the stage is being built, since the entry itself already reads
        // the features.
        t.configure = [&](TalkStage& s) { s.features.entryMask = c.mask; };
        t.enter(1);
        TalkStage* s = t.st();
        if (c.figure) s->setBottomObj("Chara/Chara5", s->goChara);
        // Switched off by hand first, so an enabled collider afterwards can only be the work of
        // setEntryMask.
        t.gm()->goMask->getComponent<platform::BoxCollider>()->setEnabled(false);
        s->setEntryMask();
        // The depth variant is judged by depth alone, so its collider value in the table is not
        // compared.
        if (c.mask != EntryMask::DepthByPortrait) {
            EXPECT_EQ(t.maskCollider(), c.collider);
        }
        if (c.depth) {
            EXPECT_EQ(t.maskDepth(), c.depth);
        }
    }
}

// With startMusicOnResumeOnly a new start must stay silent but keep the track's name in
// strStartMusic, so it can still be started later. A resume plays it at once.
TEST(InvestigationTalk, TheFirstTrackWaitsForAResumeWhereTheStageSays) {
    for (const bool resume : {false, true}) {
        SCOPED_TRACE(resume ? "resume" : "new start");
        TalkWorld t;
        if (resume) {
            t.store.setInt("Start", 1);
            t.store.setInt("Bg", 1);
        }
        t.configure = [](TalkStage& s) {
            s.features.startMusicOnResumeOnly = true;
            s.strMusic = {"tansaku"};
            s.strStartMusic = "tansaku";
        };
        t.enter(1);
        EXPECT_EQ(t.st()->strNowBGM, resume ? "tansaku" : "");
        EXPECT_EQ(t.st()->strStartMusic, "tansaku");
    }
}

// Names without the mark, and the empty name, have to come back unchanged, since callers pass both
// portrait and template names.
TEST(InvestigationTalk, ACopysNameLosesItsCloneMark) {
    EXPECT_EQ(StageFrame::withoutClone("Chara5(Clone)"), "Chara5");
    EXPECT_EQ(StageFrame::withoutClone("Chara5"), "Chara5");
    EXPECT_EQ(StageFrame::withoutClone(""), "");
}
