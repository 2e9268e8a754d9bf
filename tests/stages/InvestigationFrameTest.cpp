// The rules the six investigations share, on a small stage of the frame with fixture tables.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/GameManager.h"
#include "engine/ScriptRow.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Sprite.h"
#include "services/AudioManager.h"
#include "stages/investigation/InvestigationStage.h"
#include "tests/engine/GameTestWorld.h"

using platform::SceneObject;
using namespace ScriptColumn;

namespace {

// A stage of the frame that writes down what its own hooks receive.
class FrameStage : public InvestigationStage {
  public:
    // The table is built once, on the first call, and takes the frame's table as its parent, so
    // the frame's messages are still answered although this stage adds none.
    static const platform::MessageTable& messages() {
        static const platform::MessageTable table(&InvestigationStage::messages());
        return table;
    }
    const platform::MessageTable& messageTable() const override { return messages(); }

    // Entries stand in the order the hooks were entered. Tests clear it after entering the stage,
    // so that only the step under test is recorded.
    std::vector<std::string> journal;
    bool flag2 = false, flag2b = false;
    // Works in reverse on the first entry for place 2: that entry's condition holds only while
    // this is false. With the default of true, an arrival at place 2 falls through to the second
    // entry.
    bool secondVisitAllowed = true;
    // Names that searchSpot accepts; any other name counts as unknown to the stage.
    std::vector<std::string> spots{"spotA"};

    FrameStage() {
        // Rows that count as save points, in the order a resume goes through them. Row 42 is also
        // the game-over row and row 44 ends the stage.
        iMaxSavePoint = {1, 10, 42, 44};
        iGameOverRow = 42;
        iGameOverRows = {42};
        // Order matters, as both entries are for place 2 and the first whose flag is clear and
        // whose condition holds is taken. The empty condition of the second entry holds at any
        // time. The entries point at members of this stage, so they stay valid as long as it does.
        firstVisits = {
            {2, &flag2, "scPlace2Talk", [this] { return !secondVisitAllowed; }},
            {2, &flag2b, "scPlace2TalkSecond", {}},
        };
        // Each entry begins with the step and the place, where place 0 matches any place. The name
        // and the 1 after it make the store key, such as "ThinkKyousitu1", and the last value is
        // the flag that goes with that key.
        thinkTable = {
            {1, 0, 2, "Kyousitu", 1, &thinkA},
            {3, 2, 3, "Rouka", 1, &thinkB},
        };
    }
    // Declared below the constructor but initialised before its body runs, so the pointers stored
    // in thinkTable refer to flags that are already false.
    bool thinkA = false, thinkB = false;

    // The co_return makes this a coroutine, as the return type needs. It ends without waiting and
    // leaves flag2 alone, so a test can tell whether the frame set that flag.
    platform::Routine scPlace2Talk(float) override {
        journal.push_back("scPlace2Talk");
        co_return;
    }
    platform::Routine scPlace2TalkSecond(float) override {
        journal.push_back("scPlace2TalkSecond");
        co_return;
    }
    // Does not call the base, so the frame's step that works from endTalkItems is not run by this
    // stage; ChainStage below covers it. The argument is the row number as text.
    void setEndTalkGetItem(const Args& a) override { journal.push_back("GetItem " + a.at(0)); }
    // Replaces the base step as well, so no routine is started from endTalkRoutines here.
    void setEndTalkSpecialProcessing(const Args& a) override {
        journal.push_back("Special " + a.at(0));
    }
    // Writes to the journal before calling the base, as the next two hooks do, so anything the
    // base goes on to call is recorded after this line.
    void setEndTalkAfterChara() override {
        journal.push_back("AfterChara");
        InvestigationStage::setEndTalkAfterChara();
    }
    void setEndTalkButtonCtrl(const Args& a) override {
        journal.push_back("ButtonCtrl " + a.at(0));
        InvestigationStage::setEndTalkButtonCtrl(a);
    }
    void setInitEndTalk() override {
        journal.push_back("InitEndTalk");
        InvestigationStage::setInitEndTalk();
    }

  protected:
    // Returning false tells the frame that the stage has no such spot, and the frame then logs an
    // error and goes back to search mode. A known spot starts common row 1, which is what brings
    // up the talk.
    bool searchSpot(const std::string& name) override {
        if (std::find(spots.begin(), spots.end(), name) == spots.end()) return false;
        journal.push_back("spot " + name);
        ctrlCommon(1);
        return true;
    }
    void endTalkTail() override { journal.push_back("tail"); }
    // Row 10 stands for a row whose own routine gives the buttons back later; after other rows the
    // chain does it.
    bool endTalkKeepsButtonsGrey(int row) const override { return row == 10; }
};

// Only the control text differs between the fixture rows: empty, "Next" to go on to the following
// row, or "StgEnd" to end the stage. Columns not named here come out empty.
TableRow talkRow(const std::string& control) {
    return {{kColText, "line"}, {kColSpeaker, "17"}, {kColControl, control}};
}

struct FrameWorld : GameTestWorld {
    // Called on the new stage as soon as it is added, so a test must set it before enter(). This
    // is the place for settings the stage reads while it starts; state that matters later can be
    // set on st() afterwards.
    std::function<void(FrameStage&)> configure;

    FrameWorld() {
        // The lambda holds this world's address and reads configure when the stage is created, not
        // when it is registered, so a later assignment still counts.
        stages.add(1, [this](SceneObject& o) -> StgBase* {
            auto* s = o.addComponent<FrameStage>();
            if (configure) configure(*s);
            return s;
        });
        // Rows are counted from 1, so index 41 is row 42. The two rows pushed afterwards become 43
        // and 44, which puts "StgEnd" on the last save point in iMaxSavePoint.
        std::vector<TableRow> rows(42, talkRow(""));
        rows[41] = talkRow("Next");  // row 42 goes on
        rows.push_back(talkRow(""));
        rows.push_back(talkRow("StgEnd"));  // row 44 ends the stage
        // A heading line comes first, so the line after it is row 1; without it each row number
        // would be off by one.
        std::string text = "h,h,h,h,h,h,h,h,h,h,h,h,h,h,h,h,\r\n";
        for (const TableRow& r : rows) text += stageRow(r);
        setTables(1, text);
        w.resources().addText("CSV/common", stageTable({talkRow(""), talkRow("")}));
        w.resources().addText("CSV/think", stageTable({talkRow(""), talkRow(""), talkRow("")}));
        // Backgrounds exist for places 1 to 3. The raw string is broken off in the middle of the
        // name so the number can go in, giving "Bg01" to "Bg03", and their instances carry
        // "(Clone)" after that.
        for (int n = 1; n <= 3; ++n)
            w.resources().addTemplate(
                "Bg_still/Bg0" + std::to_string(n),
                R"({"name": "Bg0)" + std::to_string(n) +
                    R"(", "tag": "NormalBg", "components": [{"type": "Sprite", "depth": 60}]})");
    }
    // Writes a cell for each of the kColumns columns, leaving the missing ones empty so later
    // cells keep their position. Cells are not quoted, so a comma inside a text would shift the
    // columns after it.
    static std::string stageRow(const TableRow& row) {
        std::string line;
        for (int c = 0; c < kColumns; ++c) {
            auto it = row.find(c);
            line += (it != row.end() ? it->second : std::string()) + ",";
        }
        return line + "\r\n";
    }
    // Looks the stage up on each call, because it exists only once enter() has run. Gives null if
    // there is no SceneManager or it carries another stage.
    FrameStage* st() const {
        SceneObject* sm = w.find("SceneManager");
        return sm ? sm->getComponent<FrameStage>() : nullptr;
    }
    // Picks the keys that begin with "Talk" and writes each as key=value, so one comparison covers
    // which save points exist and what they hold. The order is that of the store's keys.
    std::vector<std::string> talkKeys() {
        std::vector<std::string> out;
        for (const std::string& k : store.keys())
            if (k.rfind("Talk", 0) == 0) out.push_back(k + "=" + std::to_string(store.getInt(k)));
        return out;
    }
    // A missing manager or panel also reads as not shown.
    bool talkShown() {
        GameManager* g = gm();
        return g && g->C_TalkObj.goParrent && g->C_TalkObj.goParrent->activeSelf();
    }
    bool searchPanelShown() {
        GameManager* g = gm();
        return g && g->goSerchMode && g->goSerchMode->activeSelf();
    }
    // A running total for the whole world. Tests that expect a certain number take the difference
    // around the step, so errors logged on entering do not count.
    int errorCount() { return w.log().errorCount(); }
};

}  // namespace

// ---- save points ------------------------------------------------------------------------------

TEST(InvestigationFrame, SavePointsKeepAllOrOnlyTheLatest) {
    // keys is the complete list of save points expected at the end, so a key left over fails as
    // well as one that is absent.
    struct Case {
        const char* name;
        bool keepOne;
        std::vector<int> rows;
        std::vector<std::string> keys;
        int errors;
    };
    const Case cases[] = {
        {"keep-all keeps every row reached",
         false,
         {1, 10, 42},
         {"Talk1=1", "Talk10=10", "Talk42=42"},
         0},
        {"keep-one keeps the latest", true, {1, 10, 42}, {"Talk42=42"}, 0},
        {"keep-one goes back to an earlier row", true, {42, 10}, {"Talk10=10"}, 0},
        // A flagged row the stage does not list is a data fault: the position already saved stays.
        {"keep-one ignores an unlisted row", true, {10, 7}, {"Talk10=10"}, 1},
        {"keep-all writes an unlisted row too", false, {7}, {"Talk1=1", "Talk7=7"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameWorld t;
        // Capturing c by reference is fine here because the function runs inside enter(), within
        // the same pass of the loop.
        t.configure = [&](FrameStage& s) { s.features.keepOneSavePoint = c.keepOne; };
        t.enter(1);
        FrameStage* s = t.st();
        ASSERT_NE(s, nullptr);
        const int before = t.errorCount();
        // Entering has already written Talk1, which is why keep-all with only row 7 ends with two
        // keys. With keep-one and rows 10 then 7, row 10 replaces Talk1, and row 7 is refused with
        // one error while Talk10 stays.
        for (int row : c.rows) s->setTalkSave(std::string_view("1"), row);
        EXPECT_EQ(t.talkKeys(), c.keys);
        EXPECT_EQ(t.errorCount() - before, c.errors);
    }
}

TEST(InvestigationFrame, ASavePointWritesPlaceStepAndRoundedPowerOnlyWhereTheStageDoes) {
    for (const bool power : {true, false}) {
        SCOPED_TRACE(power ? "with power" : "without power");
        FrameWorld t;
        t.configure = [&](FrameStage& s) { s.features.powerAtSavePoint = power; };
        t.enter(1);
        FrameStage* s = t.st();
        s->iNowBg = 3;
        s->strThinkStatus = "Step4";
        // The hidden gauge holds the power that is really left, and the save takes it from there.
        // A raw 0.6499 in the store would not pass the comparison with 0.65.
        t.gm()->goPowerGaugeHide->getComponent<platform::Sprite>()->setFillAmount(0.6499f);
        // Read after entering, so it is the value that must still be there when the stage does not
        // save power with its save points.
        const float startPower = t.store.getFloat("Power");
        // A flag of "0" and no flag at all both have to leave the store as it is; only "1" marks a
        // row as a save point.
        s->setTalkSave(std::string_view("0"), 10);  // not a save point
        EXPECT_FALSE(t.store.hasKey("Talk10"));
        s->setTalkSave(std::nullopt, 10);
        EXPECT_FALSE(t.store.hasKey("Talk10"));
        s->setTalkSave(std::string_view("1"), 10);
        EXPECT_EQ(t.store.getInt("Bg"), 3);
        // The step is stored as a number, taken from the end of "Step4".
        EXPECT_EQ(t.store.getInt("Step"), 4);
        EXPECT_FLOAT_EQ(t.store.getFloat("Power"), power ? 0.65f : startPower);
    }
}

TEST(InvestigationFrame, ANewStageDeletesOnlyTheListedSavePoints) {
    FrameWorld t;
    // These are in the store before the stage is entered, and "Start" is not set, so the entry
    // counts as a new start and not as a resume. Row 7 is missing from iMaxSavePoint and so its
    // key survives.
    t.store.setInt("Talk10", 10);
    t.store.setInt("Talk42", 42);
    t.store.setInt("Talk7", 7);
    t.enter(1);
    EXPECT_EQ(t.talkKeys(), (std::vector<std::string>{"Talk1=1", "Talk7=7"}))
        << "the new start writes Talk1 after clearing its own save points";
    EXPECT_EQ(t.store.getInt("Bg"), 1);
    EXPECT_EQ(t.store.getInt("Step"), 1);
    EXPECT_EQ(t.st()->strThinkStatus, "Step1");
    EXPECT_FALSE(t.talkShown());
    // The extra 0.1 s takes the clock just past the 7 s delay.
    t.run.seconds(7.1);
    EXPECT_TRUE(t.talkShown()) << "row 1 starts 7 s later";
}

TEST(InvestigationFrame, AResumeReplaysTheLastListedSavePoint) {
    // restored is the row taken from the store, or 0 for none; replays says whether its talk is on
    // screen again.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int>> saved;
        int restored;
        bool replays;
        bool dead;
    };
    // A saved value counts only if it equals the row in its key: Talk42 holding 7 is passed over
    // and Talk10 is used. Whether the row replays depends on its control text: row 42 has "Next"
    // and goes on, row 10 is empty and finished, and row 44 has "StgEnd".
    const Case cases[] = {
        {"the last listed row wins", {{"Talk10", 10}, {"Talk42", 42}}, 42, true, true},
        {"a value that is not its row is ignored",
         {{"Talk10", 10}, {"Talk42", 7}},
         10,
         false,
         false},
        {"a row whose talk is over resumes idle", {{"Talk10", 10}}, 10, false, false},
        {"a row that ends the stage resumes idle", {{"Talk44", 44}}, 44, false, false},
        {"an unlisted key is no save point", {{"Talk22", 22}}, 0, false, false},
        {"no save point resumes idle", {}, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameWorld t;
        // This key is what turns the entry into a resume, so the saved place and save points are
        // used instead of being cleared.
        t.store.setInt("Start", 1);
        t.store.setInt("Bg", 2);
        for (const auto& [k, v] : c.saved) t.store.setInt(k, v);
        t.enter(1);
        FrameStage* s = t.st();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->iTalkSaveLastNum, c.restored);
        EXPECT_EQ(s->iNowBg, 2);
        EXPECT_NE(t.w.find("Bg02(Clone)"), nullptr) << "the saved place is rebuilt";
        EXPECT_EQ(t.talkShown(), c.replays);
        EXPECT_EQ(s->bDead, c.dead) << "row 42 is the game-over save point";
        // Waits past the moment at which a new stage would open with row 1, to show that a resume
        // has no such delayed start.
        t.run.seconds(7.1);
        EXPECT_EQ(t.talkShown(), c.replays) << "a resume never starts row 1";
    }
}

// ---- arrival and first visits -----------------------------------------------------------------

TEST(InvestigationFrame, ArrivalStartsTheFirstFirstVisitThatHolds) {
    // The two flags say which first visits are already over, and routines lists the scPlace
    // entries expected in the journal, none if it is empty.
    struct Case {
        const char* name;
        bool flag2, flag2b, secondVisitAllowed, dead, flagAtStart;
        std::vector<std::string> routines;
    };
    const Case cases[] = {
        {"first entry holds", false, false, false, false, true, {"scPlace2Talk"}},
        {"its condition fails: the next one",
         false,
         false,
         true,
         false,
         true,
         {"scPlace2TalkSecond"}},
        {"first already seen: the next one",
         true,
         false,
         false,
         false,
         true,
         {"scPlace2TalkSecond"}},
        {"both seen: none", true, true, false, false, true, {}},
        {"an empty gauge plays the game over instead", false, false, false, true, true, {}},
        {"the flag left to the routine", false, false, false, false, false, {"scPlace2Talk"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameWorld t;
        t.configure = [&](FrameStage& s) { s.features.firstVisitFlagAtStart = c.flagAtStart; };
        t.enter(1);
        FrameStage* s = t.st();
        // The flags are set after entering and before the move, since the first-visit entries are
        // looked at on arrival.
        s->flag2 = c.flag2;
        s->flag2b = c.flag2b;
        s->secondVisitAllowed = c.secondVisitAllowed;
        s->bDead = c.dead;
        s->journal.clear();
        s->moveStg({"2"});
        // The arrival comes some time after moveStg returns; 1.2 s is enough for it and for the
        // routine to begin.
        t.run.seconds(1.2);
        std::vector<std::string> routines;
        // Keeps only the first-visit routines, as other hooks may write to the journal during the
        // move.
        for (const std::string& l : s->journal)
            if (l.rfind("scPlace", 0) == 0) routines.push_back(l);
        EXPECT_EQ(routines, c.routines);
        EXPECT_EQ(s->bGameOverTextStart, c.dead);
        if (c.dead) {
            EXPECT_TRUE(t.talkShown()) << "the game-over row plays";
        }
        // The fixture's routine never touches flag2, so with firstVisitFlagAtStart off the flag
        // has to stay false, and with it on only the frame can have set it.
        if (c.routines == std::vector<std::string>{"scPlace2Talk"}) {
            EXPECT_EQ(s->flag2, c.flagAtStart) << "the frame sets the flag as the routine starts";
        }
    }
}

TEST(InvestigationFrame, AMoveIsPreviewedWhenTheMenuOpensAndCommittedOnArrival) {
    FrameWorld t;
    t.enter(1);
    FrameStage* s = t.st();
    // Two gauges share the work: the visible one shows the cost in advance, the hidden one keeps
    // the real value until the move is made.
    auto* shown = t.gm()->goPowerGauge->getComponent<platform::Sprite>();
    auto* hidden = t.gm()->goPowerGaugeHide->getComponent<platform::Sprite>();
    s->setMoveMenu();
    EXPECT_FLOAT_EQ(shown->fillAmount(), 0.95f);
    EXPECT_FLOAT_EQ(hidden->fillAmount(), 1.0f);
    s->resetToMoveMenu();
    EXPECT_FLOAT_EQ(shown->fillAmount(), 1.0f) << "cancelling gives the preview back";
    // The second preview starts from the full gauge again, so the result is 0.95 and not 0.90; a
    // cancel that failed to restore would charge twice.
    s->setMoveMenu();
    s->moveStg({"3"});
    t.run.seconds(1.2);
    EXPECT_FLOAT_EQ(shown->fillAmount(), 0.95f);
    EXPECT_FLOAT_EQ(hidden->fillAmount(), 0.95f);
    // Arrival writes the new power to the store too, so the cost outlasts the session.
    EXPECT_FLOAT_EQ(t.store.getFloat("Power"), 0.95f);
    EXPECT_EQ(s->iNowBg, 3);
}

// What a move costs is the stage's: previewed at the menu, committed on arrival, or nothing.
TEST(InvestigationFrame, AMoveCostsWhatTheStageSays) {
    // With a cost of 0 both gauges stay at 1.0 and the move still takes place; with 0.1 the
    // visible one drops to 0.9 at the menu and the hidden one follows on arrival.
    for (const float cost : {0.0f, 0.1f}) {
        SCOPED_TRACE(cost);
        FrameWorld t;
        t.configure = [&](FrameStage& s) { s.features.moveCost = cost; };
        t.enter(1);
        FrameStage* s = t.st();
        auto* shown = t.gm()->goPowerGauge->getComponent<platform::Sprite>();
        auto* hidden = t.gm()->goPowerGaugeHide->getComponent<platform::Sprite>();
        s->setMoveMenu();
        EXPECT_FLOAT_EQ(shown->fillAmount(), 1.0f - cost);
        s->moveStg({"3"});
        t.run.seconds(1.2);
        EXPECT_EQ(s->iNowBg, 3);
        EXPECT_FLOAT_EQ(hidden->fillAmount(), 1.0f - cost);
    }
}

// A new stage begins at its start place, saved as "Bg", with its music registered and its first
// track playing.
TEST(InvestigationFrame, ANewStageBeginsAtItsStartPlaceWithItsMusic) {
    FrameWorld t;
    // The start track is the second in strMusic, so the test would notice if the first registered
    // track were simply played.
    t.configure = [&](FrameStage& s) {
        s.features.startPlace = 2;
        s.strMusic = {"tansaku", "kanasimi"};
        s.strStartMusic = "kanasimi";
    };
    t.enter(1);
    FrameStage* s = t.st();
    EXPECT_EQ(s->iNowBg, 2);
    EXPECT_EQ(t.store.getInt("Bg"), 2);
    EXPECT_NE(t.w.find("Bg02(Clone)"), nullptr);
    // The default place must not be built along the way, only the chosen one.
    EXPECT_EQ(t.w.find("Bg01(Clone)"), nullptr);
    AudioManager* audio = AudioManager::instance();
    ASSERT_NE(audio, nullptr);
    EXPECT_NE(audio->findSlot("tansaku"), nullptr);
    EXPECT_NE(audio->findSlot("kanasimi"), nullptr);
    EXPECT_EQ(s->strNowBGM, "kanasimi");
}

// ---- the card view ------------------------------------------------------------------------------

// Closing a card over the open file puts the stage's mask depth back (or leaves it) and ends the
// item selection only where the stage says so.
TEST(InvestigationFrame, ClosingACardFollowsTheStagesSettings) {
    // A maskDepth of 0 means that closing leaves the mask alone, so depthAfter is then the depth
    // the test gave it beforehand.
    struct Case {
        const char* name;
        int maskDepth;
        bool endsSelection;
        int depthAfter;
    };
    const Case cases[] = {
        {"the family's way", StgBase::kMaskDepthTalk, false, StgBase::kMaskDepthTalk},
        {"the mask left alone", 0, false, StgBase::kMaskDepthFile},
        {"the selection ended", StgBase::kMaskDepthTalk, true, StgBase::kMaskDepthTalk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameWorld t;
        t.configure = [&](FrameStage& s) {
            s.frameFeatures.zoomCloseMaskDepth = c.maskDepth;
            s.frameFeatures.zoomCloseEndsItemSelection = c.endsSelection;
        };
        t.enter(1);
        FrameStage* s = t.st();
        // The state of a card opened over the file is put together by hand. The mask starts at the
        // file depth so that putting it back and leaving it give different results.
        s->bFileMenuActive = true;
        t.gm()->goMask->getComponent<platform::Sprite>()->setDepth(StgBase::kMaskDepthFile);
        s->bItemSelect = true;
        s->strItemSelectNum = "Item1";
        s->bZmItemSelect = true;
        s->destroyZmItem();
        EXPECT_EQ(t.gm()->goMask->getComponent<platform::Sprite>()->depth(), c.depthAfter);
        EXPECT_EQ(s->bItemSelect, !c.endsSelection);
        // The chosen item's name and the card flag are cleared in each case; only bItemSelect
        // depends on the stage's setting.
        EXPECT_TRUE(s->strItemSelectNum.empty());
        EXPECT_FALSE(s->bZmItemSelect);
    }
}

// A closed card brings the think mark of the place back, unless the file stays open under it.
TEST(InvestigationFrame, AClosedCardRefreshesTheThinkMarkWithTheFileClosed) {
    for (const bool fileOpen : {false, true}) {
        SCOPED_TRACE(fileOpen ? "file open" : "file closed");
        FrameWorld t;
        t.enter(1);
        FrameStage* s = t.st();
        SceneObject* mark = t.gm()->goThinkCheck.get();
        s->setSearchMode();
        // With thinkA still clear the mark goes off, which gives the check below a known start.
        s->setThinkCheckPanel(1);
        ASSERT_FALSE(mark->activeSelf());
        // Setting the flag does not change the mark by itself, so if it lights up afterwards,
        // destroyZmItem did it.
        s->thinkA = true;
        s->bFileMenuActive = fileOpen;
        s->destroyZmItem();
        EXPECT_EQ(mark->activeSelf(), !fileOpen);
    }
}

// Every box of the file taken: a new item shows its card but is not filed.
TEST(InvestigationFrame, AFullFileFilesNoNewItem) {
    // Tests both sides of the limit: with one box free the item goes in, with none free it is left
    // out.
    for (const int held : {StgBase::kMaxFileBox - 1, StgBase::kMaxFileBox}) {
        SCOPED_TRACE(held);
        FrameWorld t;
        t.enter(1);
        FrameStage* s = t.st();
        // The same name repeated is enough, because only the number of entries matters for the
        // limit.
        s->listItem.assign(static_cast<size_t>(held), "Item1");
        s->ctrlGetItem("Item9");
        const bool filed = held < StgBase::kMaxFileBox;
        EXPECT_EQ(s->holdsItem("Item9"), filed);
        EXPECT_EQ(s->bZmItemSelect, filed);
    }
}

// Page 2 of the move menu marks the current place up to the stage's last panel place only.
TEST(InvestigationFrame, PageTwoMarksTheCurrentPlaceUpToTheLastPanelPlace) {
    struct Case {
        int lastPanelPlace, place;
        bool marked;
    };
    // The marked range is from 5 up to and including lastPanelPlace: 5 and 6 are marked when the
    // last is 6, 6 is not when the last is 5, 7 lies above the range and 4 below page 2.
    const Case cases[] = {{6, 5, true}, {6, 6, true}, {5, 6, false}, {6, 7, false}, {6, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("last " + std::to_string(c.lastPanelPlace) + ", at " +
                     std::to_string(c.place));
        FrameWorld t;
        for (int n : {5, 6})
            t.w.resources().addTemplate("NowPlacePanel" + std::to_string(n),
                                        R"({"name": "NowPlacePanel)" + std::to_string(n) +
                                            R"(", "tag": "NowPlacePanel", "components": []})");
        t.configure = [&](FrameStage& s) { s.features.lastPanelPlace = c.lastPanelPlace; };
        t.enter(1);
        FrameStage* s = t.st();
        // The place is set directly instead of moving there, as the fixture has no backgrounds
        // above place 3.
        s->iNowBg = c.place;
        s->setNowPlacePanelOpt();
        const bool marked =
            t.w.find("NowPlacePanel" + std::to_string(c.place) + "(Clone)") != nullptr;
        EXPECT_EQ(marked, c.marked);
    }
}

// ---- search and think ---------------------------------------------------------------------------

TEST(InvestigationFrame, SearchSpotsAnswerOnlyInSearchModeAndAnUnknownSpotLeavesNoOneStuck) {
    FrameWorld t;
    t.enter(1);
    FrameStage* s = t.st();
    t.run.seconds(0.5);
    s->journal.clear();
    s->setBgColliderAction({"spotA"});
    EXPECT_TRUE(s->journal.empty()) << "outside search mode a spot is only part of the picture";

    s->setSearchMode();
    // The same call that did nothing before now reaches searchSpot, whose common row opens the
    // talk and takes the search panel away.
    s->setBgColliderAction({"spotA"});
    EXPECT_EQ(s->journal, std::vector<std::string>{"spot spotA"});
    EXPECT_TRUE(t.talkShown());
    EXPECT_FALSE(t.searchPanelShown());

    // Nor while a question or the file is open over search mode.
    for (const char* what : {"question", "file"}) {
        SCOPED_TRACE(what);
        // A new world for each case keeps the menu opened in one from hiding the answer in the
        // other.
        FrameWorld q;
        q.enter(1);
        FrameStage* f = q.st();
        f->setSearchMode();
        // Turned into a string so that the text is compared and not the addresses of two literals.
        if (std::string(what) == "question")
            f->setQuestionMenu(1);
        else
            f->setFileMenu();
        f->journal.clear();
        f->setBgColliderAction({"spotA"});
        EXPECT_TRUE(f->journal.empty());
    }

    FrameWorld u;
    u.enter(1);
    FrameStage* v = u.st();
    v->setSearchMode();
    const int before = u.errorCount();
    // searchSpot returns false for this name, so no talk starts whose end could bring the search
    // panel back; the frame has to do that itself.
    v->setBgColliderAction({"nowhere"});
    EXPECT_EQ(u.errorCount() - before, 1);
    EXPECT_TRUE(u.searchPanelShown()) << "back in search mode";
    EXPECT_FALSE(u.talkShown());
}

TEST(InvestigationFrame, ThinkLooksUpStepAndPlace) {
    // key is the store key the think line leaves behind when it plays, and is not checked for the
    // cases that do not play.
    struct Case {
        const char* name;
        int step, place;
        bool plays;
        const char* key;
    };
    const Case cases[] = {
        {"any place at step 1", 1, 3, true, "ThinkKyousitu1"},
        {"the listed place at step 3", 3, 2, true, "ThinkRouka1"},
        {"an unlisted place: back to search mode", 3, 1, false, ""},
        {"an unlisted step", 2, 2, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameWorld t;
        t.enter(1);
        FrameStage* s = t.st();
        s->setSearchMode();
        // The lookup takes its step from this text, so the number is joined to "Step" in the form
        // the stage itself uses.
        s->strThinkStatus = "Step" + std::to_string(c.step);
        s->iNowBg = c.place;
        const int before = t.errorCount();
        s->setThinkComment();
        EXPECT_EQ(t.talkShown(), c.plays);
        EXPECT_EQ(t.searchPanelShown(), !c.plays);
        // A pair of step and place without an entry logs exactly one error and puts the search
        // panel back.
        EXPECT_EQ(t.errorCount() - before, c.plays ? 0 : 1);
        if (c.plays) {
            EXPECT_TRUE(t.store.hasKey(c.key));
        }
        EXPECT_EQ(s->bThinkCommentActive, c.plays);
    }
}

TEST(InvestigationFrame, TheThinkMarkFollowsTheFlagsOfThePlace) {
    FrameWorld t;
    t.store.setInt("Start", 1);
    // The key is made from the name and number of the second think entry, which is why thinkB and
    // not thinkA comes back.
    t.store.setInt("ThinkRouka1", 1);
    t.enter(1);
    FrameStage* s = t.st();
    EXPECT_TRUE(s->thinkB) << "think flags come back from the store";
    EXPECT_FALSE(s->thinkA);
    SceneObject* mark = t.gm()->goThinkCheck.get();
    s->setSearchMode();
    // Place 2 comes first, so for place 1 the mark has to be switched off and not merely left off.
    // Only the entry for place 2 has its flag set.
    for (const auto& [place, shown] :
         std::vector<std::pair<int, bool>>{{2, true}, {1, false}, {3, false}}) {
        s->setThinkCheckPanel(place);
        EXPECT_EQ(mark->activeSelf(), shown) << "place " << place;
    }
}

// ---- end of a talk ----

namespace {

// The chain's own first two steps, from data.
class ChainStage : public InvestigationStage {
  public:
    // The routine is registered under its name because endTalkRoutines gives it as text; without
    // this entry the name would lead nowhere.
    static const platform::MessageTable& messages() {
        static const platform::MessageTable table =
            platform::MessageTable(&InvestigationStage::messages())
                .routine("scAfterRow", &ChainStage::scAfterRow);
        return table;
    }
    const platform::MessageTable& messageTable() const override { return messages(); }
    bool bItem7Get = false;
    // Goes up after the wait, so it counts routines that finished, not ones that were started.
    int routines = 0;
    ChainStage() {
        iMaxSavePoint = {1};
        // When row 10 ends it gives Item7, and the flag it points to keeps a second end of that
        // row from giving it again.
        endTalkItems = {{10, "Item7", &bItem7Get}};
        // When row 11 ends it starts scAfterRow with 3.0, which the routine uses as its waiting
        // time in seconds.
        endTalkRoutines = {{11, {"scAfterRow", 3.0f}}};
        // These places are opened when the stage starts, each with its own flag and a
        // "PlaceButton" key in the store.
        startPlaceButtons = {2, 3};
    }
    platform::Routine scAfterRow(float f) {
        co_await platform::waitSeconds(f);
        ++routines;
    }
};

}  // namespace

TEST(InvestigationFrame, TheChainHandsOutItsItemsOnceAndStartsItsRoutines) {
    // Uses the plain game world, not FrameWorld, because the stage under test here is ChainStage
    // and one talk row is enough.
    GameTestWorld t;
    t.stages.add<ChainStage>(1);
    t.setTables(1, stageTable({{{kColText, "a"}, {kColControl, ""}}}));
    t.enter(1);
    SceneObject* sm = t.w.find("SceneManager");
    auto* s = sm->getComponent<ChainStage>();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->bPlaceButton2 && s->bPlaceButton3) << "the places open from the start";
    EXPECT_EQ(t.store.getInt("PlaceButton3"), 3);
    // The first argument is the row that ended, as text; the chain looks it up in the item and
    // routine lists.
    s->setEndTalkOption({"10", "0"});
    EXPECT_EQ(s->listItem, std::vector<std::string>{"Item7"});
    EXPECT_EQ(t.store.getInt("Item7"), 7);
    // Closes the first card, so that the check for a second one does not see a flag left over from
    // the first.
    s->destroyZmItem();
    s->setEndTalkOption({"10", "0"});
    EXPECT_EQ(s->listItem, std::vector<std::string>{"Item7"}) << "once";
    EXPECT_FALSE(s->bZmItemSelect) << "and no second card";
    s->setEndTalkOption({"11", "0"});
    s->setEndTalkOption({"11", "0"});
    // Both routines were started without time passing between them. They wait side by side, so 3.1
    // s finishes both, where one after the other would need 6 s.
    t.run.seconds(3.1);
    EXPECT_EQ(s->routines, 2) << "a row that ends twice starts its routine twice";
}

TEST(InvestigationFrame, TheFiveStepChainRunsInOrder) {
    // Row 10 is the one endTalkKeepsButtonsGrey picks out and row 11 is an ordinary row; both have
    // to go through the same steps.
    for (const int row : {10, 11}) {
        SCOPED_TRACE(row);
        FrameWorld t;
        t.enter(1);
        FrameStage* s = t.st();
        s->ctrlTalk(1);  // the talk whose end this is
        s->journal.clear();
        s->strFileNum = "5";
        // Set by hand so that the check after the chain shows that it was the chain that ended
        // search mode.
        s->bSearchMode = true;
        s->setEndTalkOption({std::to_string(row), "0"});
        const std::string r = std::to_string(row);
        // The whole list is compared, so a step that is missing, doubled or out of place fails.
        // The tail comes last, after the base's reset.
        EXPECT_EQ(s->journal,
                  (std::vector<std::string>{"GetItem " + r, "Special " + r, "AfterChara",
                                            "ButtonCtrl " + r, "InitEndTalk", "tail"}));
        EXPECT_FALSE(s->bSearchMode);
        EXPECT_TRUE(s->strCharaNumTmp.empty())
            << "cleared after the chain took the shown-to character";
        auto* move = t.gm()->goParrent->getComponent<platform::BoxCollider>();
        // After row 11 the collider is on again when the chain returns; after row 10 it stays off
        // although the button step did run.
        EXPECT_EQ(move->enabled(), row != 10) << "row 10 leaves the buttons to its routine";
    }
}
