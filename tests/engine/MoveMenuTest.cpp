/*
 * Follows the move menu from opening to arrival and checks gauges, pages, markers, music and
 * backgrounds along the way. MenuWorld supplies the scene and MenuStage the hooks, whose journal
 * shows which steps ran and how often. The cost of a move is first previewed on the shown gauge,
 * then either given back on closing or taken from the hidden gauge on arrival. Time moves only
 * when a test runs frames, so states in the middle of a fade can be checked. The last test covers
 * the other main buttons as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuTestWorld.h"
#include "engine/GameManager.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Sprite.h"

using namespace ScriptColumn;

using namespace platform;
using Names = std::vector<std::string>;

// The whole road of a move as the player taps it: the menu previews the cost on the power gauge,
// closing gives it back, and choosing a place commits it to both gauges once the arrival ran.
TEST(MoveMenu, PreviewCancelAndCommitOnTheFixedClock) {
    MenuWorld t;
    t.enterStage(1);
    MenuStage* s = t.st();
    // Opens Place2 alone, so Place3 serves as the place that must stay hidden. The flags are read
    // when the menu is laid out and must be set before the tap.
    s->bPlaceButton2 = true;
    s->iNowBg = 1;
    // Both gauges start equal, so any difference later is the previewed cost.
    t.setGauges(0.8f, 0.8f);

    ASSERT_TRUE(t.tap("MoveMenuButton"));
    EXPECT_EQ(t.maskDepth(), StgBase::kMaskDepthMove);
    EXPECT_TRUE(t.maskCollider());
    EXPECT_FLOAT_EQ(t.gauge(), 0.75f) << "the cost previewed";
    EXPECT_FLOAT_EQ(t.hiddenGauge(), 0.8f);
    EXPECT_FALSE(t.gm()->goAdPanel->activeSelf()) << "the ad panel hides while the gauges differ";
    EXPECT_EQ(t.tagged("ToMoveMenu"), Names{"ToMoveStg1(Clone)"});
    EXPECT_EQ(t.tagged("NowPlacePanel"), Names{"NowPlacePanel1(Clone)"});
    EXPECT_TRUE(buttonShown(t.w, "Place2"));
    EXPECT_FALSE(buttonShown(t.w, "Place3")) << "a place not yet open";
    EXPECT_FALSE(t.tap("Place1")) << "the current place cannot be chosen";
    EXPECT_FALSE(t.tap("FileButton")) << "the menu lies over the main buttons";

    ASSERT_TRUE(t.tap("MoveReset"));
    EXPECT_FLOAT_EQ(t.gauge(), 0.8f) << "the preview given back";
    EXPECT_FLOAT_EQ(t.hiddenGauge(), 0.8f);
    EXPECT_TRUE(t.tagged("ToMoveMenu").empty());
    EXPECT_TRUE(t.tagged("NowPlacePanel").empty());
    EXPECT_TRUE(t.tagged("GrayScreen").empty());
    EXPECT_TRUE(t.gm()->goAdPanel->activeSelf());
    EXPECT_EQ(t.plays("cancel"), 1);
    EXPECT_EQ(t.maskDepth(), StgBase::kMaskDepthIdle) << "the close button lowers the mask";

    ASSERT_TRUE(t.tap("MoveMenuButton")) << "the main buttons answer again";
    ASSERT_TRUE(t.tap("Place2"));
    // The place number changes with the tap itself, while the background and the hidden gauge
    // follow only when the routine arrives.
    EXPECT_EQ(s->iNowBg, 2);
    EXPECT_EQ(t.plays("idou"), 1);
    EXPECT_TRUE(t.tagged("GrayScreen").empty());
    EXPECT_FALSE(t.tap("Place2")) << "the menu behind the fade takes no second move";
    EXPECT_FALSE(t.tap("MoveReset")) << "nor a refund of the cost being committed";

    // Long enough for the wait inside scMoveStg to end; the assertion after it stops the test if
    // the arrival has not run.
    t.run.seconds(1.2);
    ASSERT_TRUE(s->has("arrived"));
    EXPECT_EQ(s->count("scMoveStg"), 1);
    EXPECT_EQ(s->count("movePlaceOpt"), 1);
    EXPECT_EQ(t.tagged("NormalBg"), Names{"Bg02(Clone)"});
    EXPECT_TRUE(t.tagged("ToMoveMenu").empty()) << "the pages go once the screen is black";
    EXPECT_FLOAT_EQ(t.gauge(), 0.75f);
    EXPECT_FLOAT_EQ(t.hiddenGauge(), 0.75f) << "0.05 taken from both gauges in the end";
    EXPECT_EQ(t.maskDepth(), StgBase::kMaskDepthIdle);
    EXPECT_TRUE(t.tap("SearchButton")) << "the place is idle and its buttons answer";
}

TEST(MoveMenu, ClosingGivesBackOnlyWhatWasPreviewed) {
    struct Case {
        const char* what;
        float preview, start, afterOpen;
    };
    // The third row is the edge case: 0.03 less 0.05 stops at 0, and closing must return to 0.03.
    // Adding the full cost back would give 0.05, more than the player had.
    const Case cases[] = {
        {"a stage that previews the cost", 0.05f, 0.8f, 0.75f},
        {"a stage that previews nothing", 0.0f, 0.8f, 0.8f},
        {"a gauge with less left than the cost", 0.05f, 0.03f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuWorld t;
        t.enterStage(9);
        t.st()->movePreview = c.preview;
        t.setGauges(c.start, c.start);
        // Calls the stage directly instead of tapping, which allows a second close when no close
        // button is left on screen.
        t.st()->setMoveMenu();
        EXPECT_FLOAT_EQ(t.gauge(), c.afterOpen);
        t.st()->resetToMoveMenu();
        EXPECT_FLOAT_EQ(t.gauge(), c.start);
        t.st()->resetToMoveMenu();
        EXPECT_FLOAT_EQ(t.gauge(), c.start) << "a second close gives nothing more";
        // The hidden gauge must not move at all, since no place was chosen.
        EXPECT_FLOAT_EQ(t.hiddenGauge(), c.start);
    }
}

TEST(MoveMenu, PagesShowTheOpenPlacesAndTheCurrentPlaceMarker) {
    MenuWorld t;
    t.enterStage(1);
    MenuStage* s = t.st();
    // Makes the down button appear and so page 2 reachable. Flag 6 opens a place there, and 7 is
    // left shut for comparison.
    s->bAddPlacePanel = true;
    s->bPlaceButton3 = true;
    s->bPlaceButton6 = true;
    s->iNowBg = 3;
    ASSERT_TRUE(t.tap("MoveMenuButton"));
    EXPECT_TRUE(buttonShown(t.w, "DownCursor"));
    EXPECT_EQ(t.tagged("NowPlacePanel"), Names{"NowPlacePanel3(Clone)"});

    ASSERT_TRUE(t.tap("DownCursor"));
    EXPECT_EQ(t.tagged("ToMoveMenu"), Names{"ToMoveStg2(Clone)"});
    EXPECT_TRUE(t.tagged("NowPlacePanel").empty()) << "place 3 is on page 1";
    // Place5 shows although the test sets no flag for it, whereas Place6 depends on its own.
    EXPECT_TRUE(buttonShown(t.w, "Place5"));
    EXPECT_TRUE(buttonShown(t.w, "Place6"));
    EXPECT_FALSE(buttonShown(t.w, "Place7"));
    EXPECT_TRUE(s->has("setNowPlacePanelOpt"));
    EXPECT_TRUE(s->has("setNextMoveMenuOpt"));
    EXPECT_EQ(t.tagged("GrayScreen").size(), 1u) << "the gray screen stays across pages";

    ASSERT_TRUE(t.tap("BackMenu"));
    EXPECT_EQ(t.tagged("ToMoveMenu"), Names{"ToMoveStg1(Clone)"});
    EXPECT_EQ(t.tagged("NowPlacePanel"), Names{"NowPlacePanel3(Clone)"});
    EXPECT_TRUE(buttonShown(t.w, "DownCursor")) << "page 2 can be reached again";
    // bPlaceButton3 has opened this button, yet its collider must be off because the player is at
    // place 3.
    EXPECT_FALSE(t.w.find("Place3")->getComponent<BoxCollider>()->enabled());

    // Changes the place without a move, so the same open menu can show the marker on page 2.
    s->iNowBg = 6;
    ASSERT_TRUE(t.tap("DownCursor"));
    EXPECT_EQ(t.tagged("NowPlacePanel"), Names{"NowPlacePanel6(Clone)"});
    EXPECT_FALSE(t.tap("Place6")) << "the current place on page 2";
    EXPECT_EQ(t.plays("button"), 4) << "menu, down, back, down";
}

TEST(MoveMenu, AMoveAlwaysRestartsTheExplorationMusic) {
    MenuWorld t;
    // Set before enterStage because the stage takes its copy of the callback when it is created.
    t.onStartStg = [](TestStage& s) {
        AudioManager::instance()->SetSoundData("tansaku", enumSoundType::BGM, false, 0.3f, true);
        s.setBGM(std::string("tansaku"));
    };
    t.enterStage(1);
    t.run.seconds(2);
    ASSERT_EQ(t.plays("tansaku"), 1);
    // Drops the events of the first start, so the list below holds only what the move causes.
    t.audio.clearEvents();
    t.st()->moveStg({"3"});
    const auto events = t.audio.eventsOf("tansaku");
    ASSERT_EQ(events.size(), 2u);
    // Stop followed by Play proves a restart. A move that let the same track run on would leave no
    // events here.
    EXPECT_EQ(events[0].action, headless::RecordingAudioOutput::Action::Stop);
    EXPECT_EQ(events[1].action, headless::RecordingAudioOutput::Action::Play);
    EXPECT_EQ(t.st()->strNowBGM, "tansaku");
}

TEST(MoveMenu, APlaceBackgroundIsNamedWithTwoDigitsAndReplacesTheLastOne) {
    struct Case {
        int place;
        const char* shown;
        const char* name;
    };
    // Place 7 is padded to Bg07 and 12 stays Bg12. With -1 nothing is shown, so Bg03 from the
    // earlier call remains and so does its name.
    const Case cases[] = {
        {7, "Bg07(Clone)", "Bg07"}, {12, "Bg12(Clone)", "Bg12"}, {-1, "Bg03(Clone)", "Bg03"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        MenuWorld t;
        t.enterStage(1);
        MenuStage* s = t.st();
        // Puts up a first background, so the test can tell replacing from adding, and accounts for
        // one movePlaceOpt line in the count below.
        s->setObjBg(3);
        s->setMoveMenu();
        s->setObjBg(c.place);
        EXPECT_EQ(t.tagged("NormalBg"), Names{c.shown});
        EXPECT_EQ(s->strBgNo, c.name);
        const bool shown = c.place >= 0;
        // Each place shown writes one line: two for 7 and 12, and one for -1, where only the call
        // with 3 counts.
        EXPECT_EQ(s->count("movePlaceOpt"), shown ? 2 : 1);
        EXPECT_EQ(t.tagged("ToMoveMenu").empty(), shown) << "a place shown takes the menu away";
        EXPECT_EQ(t.w.log().errorCount(), 0);
    }
}

// The main buttons lie above the talk's mask: one left white by some path must not open a menu,
// the file or search mode in the middle of a talk.
TEST(MainButtons, NoneOpensItsMenuWhileATalkIsOnScreen) {
    for (const char* button : {"move", "search", "file"}) {
        SCOPED_TRACE(button);
        MenuWorld t;
        t.setTables(1, stageTable({{{kColText, "Hello"}, {kColControl, ""}}}));
        t.enter(1);
        MenuStage* s = t.st();
        s->ctrlTalk(1);
        // Makes sure that the talk is really on screen; otherwise the checks below would say
        // nothing about it.
        ASSERT_TRUE(t.gm()->C_TalkObj.goParrent->activeSelf());
        const std::string b = button;
        // Calls the methods directly, as a tap could be stopped by a collider or by the mask. The
        // refusal has to come from the methods themselves.
        if (b == "move")
            s->setMoveMenu();
        else if (b == "search")
            s->setSearchMode();
        else
            s->setFileMenu();
        // All four states are checked for each button, so one that opened a different menu would
        // be caught as well.
        EXPECT_TRUE(t.tagged("ToMoveMenu").empty());
        EXPECT_FALSE(s->bSearchMode);
        EXPECT_FALSE(s->bFileMenuActive);
        EXPECT_TRUE(t.tagged("ToFileMenu").empty());
    }
}
