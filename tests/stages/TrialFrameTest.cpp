// The trial frame's data-driven mechanisms on a small fixture stage: present steps and their
// file costs, resume tiers and order, wrong mode's values, the end-of-talk button rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/GameManager.h"
#include "platform/ui/Sprite.h"
#include "stages/trial/TrialStage.h"
#include "tests/stages/StageWorld.h"

using platform::SceneObject;

namespace {

using namespace ScriptColumn;

// Two present steps the way a trial fills them: the first passed by a flag a later act sets,
// the second opened for free once and charged after.
struct FrameTrial : TrialStage {
    // Extends the trial stage's own table, so names it already answers still resolve, and adds
    // scOn so that the routine can be started by name from endTalkRoutines.
    static const platform::MessageTable& messages() {
        static const platform::MessageTable table =
            platform::MessageTable(&TrialStage::messages()).routine("scOn", &FrameTrial::scOn);
        return table;
    }
    const platform::MessageTable& messageTable() const override { return messages(); }
    // Starting row 253 is the visible sign that the routine ran. The wait comes from the caller:
    // the entry for row 246 below passes 0.5, so the row starts half a second after that talk
    // ends.
    platform::Routine scOn(float f) {
        co_await platform::waitSeconds(f);
        ctrlTalk(253);
    }

    bool bRight = false, bPassed = false, bOpenedSecond = false, bOther = false;
    // loadTalk and setPlace write their names here as they are called, which lets a test compare
    // the order of the two during a resume.
    std::vector<std::string> journal;
    int buttonsRestored = 0;

    FrameTrial() {
        iMaxSavePoint = {1, 150, 250};
        iGameOverRow = 390;
        iGameOverRows = {380, 390};
        // Each step lists its entries as name, reply row and flags to set, with items and
        // characters kept apart. The entry with an empty name is the answer for whatever has no
        // entry of its own: "Item4" in the first step falls through to 98, and in the second step
        // anything but "Item8" gives 310.
        presentSteps = {
            {.items = {{"Item9", 120, {&bRight}}, {"Item2", 98, {&bOther}}, {"", 98, {}}},
             .charas = {{"Chara5", 99, {}}, {"", 98, {}}},
             .passed = &bPassed,
             .openingCost = 0.2f,
             .freeOnce = &bRight},
            {.items = {{"Item8", 325, {&bRight}}, {"", 310, {}}},
             .charas = {{"", 310, {}}},
             .openingCost = 0.25f,
             .firstOpeningFree = true,
             .opened = &bOpenedSecond},
        };
        // A restored talk number of 202 counts step 0 as passed and moves the trial to step 1,
        // even while bPassed is false; 201 does not.
        resumeTiers = {{202, 1}};
        endTalkRoutines = {{246, {"scOn", 0.5f}}};
        // The values differ from each other in size or sign wherever a test tells them apart: 0.2
        // staked at the spot, then 0.3 for a hit or -0.2 for a miss once the answer is given.
        traits.wrongMode = {.picture = "WrongModePart2",
                            .entryCost = 0.2f,
                            .hitPower = 0.3f,
                            .missPower = -0.2f,
                            .hitRow = 131,
                            .missRow = 207,
                            .spotPower = 0.2f};
    }
    using TrialStage::setPowerFileMenu;
    void loadTalk() override {
        journal.push_back("talk");
        TrialStage::loadTalk();
    }
    void setPlace(int i) override {
        journal.push_back("place " + std::to_string(i));
        TrialStage::setPlace();
    }
    // Counts the calls and still does the real work. Entering a stage may count too, so a test
    // sets the counter to zero just before the step it measures.
    void setButtonColorDefult() override {
        ++buttonsRestored;
        TrialStage::setButtonColorDefult();
    }
};

std::string frameTable() {
    std::map<int, TableRow> special;
    // These are the save points and game over rows named in the constructor, marked as saving and
    // going on to the next row. The other rows keep numberedTable's empty control cell.
    for (int r : {1, 150, 250, 380, 390}) special[r] = {{kColSave, "1"}, {kColControl, "Next"}};
    return numberedTable(400, special);
}

struct FrameWorld : StageWorld<FrameTrial> {
    FrameWorld() {
        // Registers the fixture as stage 4 with its table but does not start it; st() has a stage
        // to return only after the test calls enter(4).
        stages.add<FrameTrial>(4);
        setTables(4, frameTable());
    }
};

}  // namespace

TEST(TrialFrame, PresentRepliesGoByStepAndEntryAndSetTheirFlags) {
    struct Case {
        bool passed;
        int restored;  // iTalkSaveLastNum
        const char* entry;
        bool chara;
        int reply;
        bool right, other;  // flags after the reply
    };
    // The step is chosen first, from the passed flag or the restored number, and the name is then
    // looked up in that step. "Item9" shows it: with 201 restored it is the first step's right
    // entry, 120, and sets bRight; with 202 the second step is open, has no "Item9", and replies
    // 310 with no flag set.
    const Case cases[] = {
        {false, 0, "Item9", false, 120, true, false},
        {false, 0, "Item2", false, 98, false, true},
        {false, 0, "Item4", false, 98, false, false},  // any other item
        {false, 0, "Chara5", true, 99, false, false},
        {false, 0, "Chara1", true, 98, false, false},
        {false, 0, "Item9", true, 98, false, false},  // a name is matched in its own tab
        {false, 201, "Item9", false, 120, true, false},
        {false, 202, "Item9", false, 310, false, false},  // the tier passes the first step
        {false, 202, "Item8", false, 325, true, false},
        {true, 0, "Item8", false, 325, true, false},
        {true, 0, "Chara5", true, 310, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " restored " + std::to_string(c.restored) +
                     (c.passed ? " passed" : ""));
        // A new world for each case, because a reply sets flags on the stage that would carry over
        // into the next one.
        FrameWorld t;
        t.enter(4);
        FrameTrial* s = t.st();
        s->bPassed = c.passed;
        s->iTalkSaveLastNum = c.restored;
        EXPECT_EQ(s->presentReply(c.entry, c.chara), c.reply);
        EXPECT_EQ(s->bRight, c.right);
        EXPECT_EQ(s->bOther, c.other);
    }
}

TEST(TrialFrame, APresentationPlaysItsReplyAndClosesTheFile) {
    for (const bool chara : {false, true}) {
        SCOPED_TRACE(chara ? "character" : "item");
        FrameWorld t;
        t.enter(4);
        FrameTrial* s = t.st();
        s->setFileMenu();
        // The file has to be open first, or the checks that it closes would pass without proving
        // anything.
        ASSERT_TRUE(s->bFileMenuActive);
        if (chara)
            s->setUseCharaItemAction("Chara5", "11");
        else
            s->setUseItemCharaAction("Item9", "11");
        EXPECT_EQ(t.playing(), chara ? 99 : 120);
        EXPECT_FALSE(s->bFileMenuActive);
        EXPECT_EQ(t.w.find("File(Clone)"), nullptr);
    }
}

TEST(TrialFrame, EachOpeningOfTheFileCostsWhatItsStepSays) {
    struct Case {
        const char* name;
        int restored;
        bool rightBefore;  // the first step's right entry already shown
        bool passed;
        std::vector<float> costs;  // one opening after another, from a full gauge
    };
    // The costs come from the step that is open. In the first, each opening costs 0.2 until bRight
    // is set, and is free after that. In the second, the first opening is free and later ones cost
    // 0.25, so three openings leave the gauge at 1.0, 0.75 and 0.5.
    const Case cases[] = {
        {"first step until the right entry", 0, false, false, {0.2f, 0.2f, 0.2f}},
        {"first step after the right entry", 0, true, false, {0.0f, 0.0f}},
        {"second step", 0, false, true, {0.0f, 0.25f, 0.25f}},
        {"second step by the tier", 202, false, false, {0.0f, 0.25f}},
        {"first step below the tier", 201, false, false, {0.2f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameWorld t;
        t.enter(4);
        FrameTrial* s = t.st();
        s->iTalkSaveLastNum = c.restored;
        s->bRight = c.rightBefore;
        s->bPassed = c.passed;
        float shown = 1.0f;
        for (const float cost : c.costs) {
            // A marker value no cost produces. A paid opening replaces it with the negative cost;
            // a free one must leave it at 0.5, which a check against zero could not tell apart
            // from a cost of zero being written.
            s->fDownPower = 0.5f;
            s->setPowerFileMenu();
            shown -= cost;
            EXPECT_NEAR(t.gauge(false)->fillAmount(), shown, 1e-5) << "previewed at once";
            EXPECT_FLOAT_EQ(s->fDownPower, cost > 0 ? -cost : 0.5f);
        }
        // Openings move only the visible gauge. The hidden one holds the committed amount and
        // stays full however many openings came before.
        EXPECT_FLOAT_EQ(t.gauge(true)->fillAmount(), 1.0f) << "the reply's row commits it";
    }
}

TEST(TrialFrame, AnOpeningNeverPreviewsTheGaugeBelowZero) {
    FrameWorld t;
    t.enter(4);
    FrameTrial* s = t.st();
    // Less than the first step's cost of 0.2, so a plain subtraction would give -0.1; the preview
    // stops at 0.
    t.gauge(false)->setFillAmount(0.1f);
    s->setPowerFileMenu();
    EXPECT_FLOAT_EQ(t.gauge(false)->fillAmount(), 0.0f);
}

TEST(TrialFrame, AResumeRestoresTheTalkAndTheCourtInTheStagesOrder) {
    for (const bool talkFirst : {false, true}) {
        SCOPED_TRACE(talkFirst ? "talk first" : "court first");
        FrameWorld t;
        // The saved state must be in the store before enter(), which is where the resume takes
        // place. Place 12 comes back through setPlace, and the Talk150 entry makes 150 the row
        // that is restored and played.
        t.store.setInt("Start", 1);
        t.store.setInt("Bg", 12);
        t.store.setInt("Talk150", 150);
        // The flag decides the order during entry, so it has to be set while the stage is being
        // added; setting it after enter() would be too late. This registration for stage 4 is used
        // in place of the plain one from FrameWorld.
        t.stages.add(4, [talkFirst](SceneObject& o) -> StgBase* {
            auto* s = o.addComponent<FrameTrial>();
            s->features.resumeTalkFirst = talkFirst;
            return s;
        });
        t.enter(4);
        FrameTrial* s = t.st();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->journal, talkFirst ? (std::vector<std::string>{"talk", "place 12"})
                                        : (std::vector<std::string>{"place 12", "talk"}));
        EXPECT_EQ(s->iTalkSaveLastNum, 150);
        EXPECT_EQ(t.playing(), 150);
    }
}

TEST(TrialFrame, WrongModeStakesHitsAndMissesWithTheModesOwnValues) {
    struct Case {
        bool hit;
        bool takesCover;
        int plays;
        float downPower;
    };
    // Taking the cover or leaving it must change neither the row nor the power, so hit and miss
    // each appear with both settings.
    const Case cases[] = {{true, false, 131, 0.3f},
                          {false, false, 207, -0.2f},
                          {true, true, 131, 0.3f},
                          {false, true, 207, -0.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hit ? "hit" : "miss") + (c.takesCover ? ", cover taken" : ""));
        FrameWorld t;
        t.enter(4);
        FrameTrial* s = t.st();
        s->features.wrongModeUseItem = 9;
        s->features.wrongModeSets = &s->bPassed;
        s->features.wrongModeTakesCover = c.takesCover;
        // The three features above are set first so that they are in force when the mode starts.
        // The picture and the black cover must both exist now, or finding them gone at the end
        // would prove nothing.
        s->setWrongModeStart();
        ASSERT_NE(s->goWrongModeBg.get(), nullptr);
        ASSERT_NE(s->goBlackScreenStill.get(), nullptr);
        if (c.hit) {
            s->setWrongModeTrue();
            // The spot stakes spotPower, 0.2, at once. Confirming with setWrongModeAns then
            // replaces it with hitPower, so the final value is 0.3 and not the sum of 0.5.
            EXPECT_FLOAT_EQ(s->fDownPower, 0.2f) << "the spot stakes before OK";
        } else {
            s->setWrongMode();
        }
        // The key's number is wrongModeUseItem, set to 9 above. Both the key and the flag are
        // written when the spot is hit, before the answer is confirmed, and a miss writes neither.
        EXPECT_EQ(t.store.hasKey("UseItem9"), c.hit);
        EXPECT_EQ(s->bPassed, c.hit) << "the spot opens what it opens";
        s->setWrongModeAns();
        EXPECT_EQ(t.playing(), c.plays);
        EXPECT_FLOAT_EQ(s->fDownPower, c.downPower);
        EXPECT_EQ(s->goWrongModeBg.get(), nullptr);
        // Left by the frame or not, the reply row's empty still cell takes the cover away.
        EXPECT_EQ(s->goBlackScreenStill.get(), nullptr);
    }
}

TEST(TrialFrame, ATalkEndRestoresTheButtonsOnlyWhereTheStageSaysAndNoRoutineFollows) {
    struct Case {
        bool restores;
        const char* row;
        int restored;
    };
    // Row 246 has a routine waiting in endTalkRoutines, so its buttons stay as they are even when
    // the stage restores them. Row 10 has none, so there the stage's setting alone decides.
    const Case cases[] = {{true, "10", 1}, {true, "246", 0}, {false, "10", 0}, {false, "246", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row) + (c.restores ? " restoring" : " keeping"));
        FrameWorld t;
        t.enter(4);
        FrameTrial* s = t.st();
        s->features.endTalkRestoresButtons = c.restores;
        s->buttonsRestored = 0;
        s->setEndTalkOption({c.row, "0"});
        EXPECT_EQ(s->buttonsRestored, c.restored);
        // Longer than the routine's 0.5 second wait, so row 253 has started by the time it is
        // looked for.
        t.run.seconds(0.6);
        EXPECT_EQ(t.playing(), std::string(c.row) == "246" ? 253 : 0) << "its routine";
    }
}

TEST(TrialFrame, ItsRoutesNameEveryReplyAndForbidAStaleStakeBeingCommitted) {
    // The routes are worked out from the stage's data alone, so a bare stage with no world around
    // it is enough.
    FrameTrial s;
    s.questions = {{{17}, "-Q-", {{"a", 24, -0.3f}, {"b", 227, std::nullopt}}, 0}};
    const StageRows rows = s.routeRows();
    // The two answers to the question, then the present replies of both steps with their defaults,
    // then the wrong mode's hit and miss rows.
    for (int row : {24, 227, 98, 99, 120, 310, 325, 131, 207}) {
        SCOPED_TRACE(row);
        EXPECT_NE(std::find(rows.stageTalks.begin(), rows.stageTalks.end(), row),
                  rows.stageTalks.end());
    }
    std::vector<std::string> rules;
    for (const StageRows::CellRule& r : rows.cellRules)
        rules.push_back(std::to_string(r.row) + " " + std::to_string(r.column) + " " + r.word +
                        (r.absent ? " absent" : ""));
    // Answer "b" carries no power of its own, so row 227 must not hold Miss or Good in column 7,
    // the effect column; either word would commit an amount left over from an earlier step. Answer
    // "a" sets -0.3 itself, so row 24 gets no such rule.
    EXPECT_EQ(rules, (std::vector<std::string>{"227 7 Miss absent", "227 7 Good absent"}))
        << "only the answer that leaves fDownPower as it was";
}
