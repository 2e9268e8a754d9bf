/*
 * Drives the help pages, the pop-up menu and two mask buttons in a running Game scene and checks
 * what ends up on screen. InGame builds a ModeWorld, enters stage 1 and keeps its ModeStage, so a
 * test can tap through the UI camera or call the stage's methods directly. Taps prove which object
 * lies on top and takes input; direct calls set up cases such as a second opening over an open
 * help. The mask tests add their own button objects and watch the GameManager's mask.
 */
#include <gtest/gtest.h>

#include <string>

#include "ModeTestWorld.h"
#include "engine/ForSerchModeMaskOff.h"
#include "engine/MaskOff.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Sprite.h"
#include "services/lib/BtnMng.h"

using namespace ScriptColumn;

using namespace platform;

namespace {

// A null object or a missing collider counts as off, so a false result alone does not prove that
// the collider exists.
bool colliderOn(SceneObject* o) {
    auto* c = o ? o->getComponent<BoxCollider>() : nullptr;
    return c && c->enabled();
}

bool spriteOn(SceneObject* o) {
    auto* s = o ? o->getComponent<Sprite>() : nullptr;
    return s && s->enabled();
}

// True only if all three main buttons take taps and are exactly opaque white. colliderOn comes
// first because it also rejects a null button, which keeps the sprite lookup after it from
// dereferencing one.
bool mainButtonsDefault(ModeWorld& t) {
    for (SceneObject* b :
         {t.gm()->goParrent.get(), t.gm()->goSearchButton.get(), t.gm()->goFileButton.get()})
        if (!colliderOn(b) || !(b->getComponent<Sprite>()->color() == Color32{255, 255, 255, 255}))
            return false;
    return true;
}

// Stage 1 with a single "Hello" row, already entered. The tables are set before enter, and s is
// fetched after it because st() looks the stage up in the loaded scene.
struct InGame {
    ModeWorld t;
    ModeStage* s = nullptr;
    InGame() {
        t.setTables(1, stageTable({{{kColText, "Hello"}, {kColControl, ""}}}));
        t.enter(1);
        s = t.st();
    }
    // Null while no help is open, so tests assert it before using the pages.
    SceneObject* help() const { return s->goHelp.get(); }
};

}  // namespace

TEST(Help, TwoStepsReachTheLastPageWhoseCloseButtonStartsTheNextHelpAtPageOne) {
    InGame g;
    ModeWorld& t = g.t;
    ASSERT_TRUE(t.tapOn("UI Root/HelpButton"));
    ASSERT_TRUE(g.help());
    EXPECT_EQ(g.s->goGrayScreen->getComponent<Sprite>()->depth(), 1300);
    EXPECT_TRUE(g.s->goGrayScreen->activeSelf());
    EXPECT_FALSE(t.tapOn("UI Root/MoveMenuButton")) << "the gray screen covers the main buttons";
    // Both buttons are children of the help from the first page on, but the close button refuses
    // taps until the last page.
    SceneObject* next = g.help()->findChild("HelpNext");
    SceneObject* reset = g.help()->findChild("HelpReset");
    EXPECT_FALSE(t.tapOn(reset));

    // The counter goes from 1 to 2 to 3 and the sprite name follows it. The next button stays for
    // page 2 and disappears on page 3, where the close button's sprite comes on.
    ASSERT_TRUE(t.tapOn(next));
    EXPECT_EQ(g.help()->getComponent<Sprite>()->spriteName(), "help2");
    EXPECT_TRUE(next->activeSelf());
    ASSERT_TRUE(t.tapOn(next));
    EXPECT_EQ(g.s->iHelpCounter, 3);
    EXPECT_EQ(g.help()->getComponent<Sprite>()->spriteName(), "help3");
    EXPECT_FALSE(next->activeSelf());
    EXPECT_TRUE(spriteOn(reset));

    // Counted just before the tap, so that only the sound of this close is measured.
    const int cancels = t.plays("cancel");
    ASSERT_TRUE(t.tapOn(reset));
    EXPECT_EQ(t.plays("cancel"), cancels + 1);
    EXPECT_FALSE(g.s->goHelp);
    EXPECT_FALSE(g.s->goGrayScreen);
    EXPECT_FALSE(g.s->goHelpReset);
    EXPECT_EQ(g.s->iHelpCounter, 1);

    ASSERT_TRUE(t.tapOn("UI Root/HelpButton"));
    EXPECT_EQ(g.help()->getComponent<Sprite>()->spriteName(), "help1");
    ASSERT_TRUE(t.tapOn(g.help()->findChild("HelpNext")));
    EXPECT_EQ(g.s->iHelpCounter, 2);
}

// The help gives back the main buttons it found white, never during a talk or in search mode;
// buttons a routine greyed before it opened stay grey.
TEST(Help, ClosingItRestoresTheMainButtonsOnlyWhereTheyWereWhiteBetweenTalks) {
    struct Case {
        bool talk;
        bool search;
        bool whiteBefore;
        bool restored;
    };
    // The rows read talk, search, white before, restored. Only the first, idle with white buttons,
    // gets them back; each other row changes one condition and must leave them grey.
    for (const Case& c : {Case{false, false, true, true}, Case{false, false, false, false},
                          Case{true, false, true, false}, Case{false, true, true, false}}) {
        SCOPED_TRACE(std::string(c.talk ? "talk " : "") + (c.search ? "search " : "") +
                     (c.whiteBefore ? "white" : "grey"));
        InGame g;
        if (c.talk) g.s->ctrlTalk(1);
        g.s->bSearchMode = c.search;
        // The colour is set after the talk and search state, so whiteBefore decides what showHelp
        // finds whatever those steps did to the buttons.
        if (c.whiteBefore)
            g.s->setButtonColorDefult();
        else
            g.s->setButtonColorGray();
        g.s->showHelp();
        // Greys the buttons while the help is open. Without this, a button that was never touched
        // would pass as restored.
        g.s->setButtonColorGray();
        g.s->resetHelp();
        EXPECT_EQ(mainButtonsDefault(g.t), c.restored);
    }
}

// A second opening while one is open keeps that one, which its close button still closes.
TEST(Help, OnlyOneHelpOrMenuIsOpenAtATimeSoEachCanBeClosed) {
    InGame g;
    ModeWorld& t = g.t;
    g.s->showHelp();
    // The raw pointers are kept to compare identity: a second opening that made new objects would
    // leave the first pair without an owner to close them.
    SceneObject* first = g.help();
    SceneObject* gray = g.s->goGrayScreen.get();
    g.s->showHelp();
    EXPECT_EQ(g.help(), first);
    EXPECT_EQ(g.s->goGrayScreen.get(), gray);
    g.s->resetHelp();
    EXPECT_FALSE(t.placed("Help(Clone)"));
    EXPECT_FALSE(t.placed("GrayScreen(Clone)"));

    g.s->popUpMenuObj();
    SceneObject* menu = g.s->goPopUpObj.get();
    g.s->popUpMenuObj();
    EXPECT_EQ(g.s->goPopUpObj.get(), menu);
    ASSERT_TRUE(t.tapOn(menu->findChild("Close")));
    EXPECT_FALSE(t.placed("PopUpStgMenu(Clone)"));
}

TEST(Help, AStepThatIsNoNumberOrPassesTheLastPageIsRefused) {
    InGame g;
    g.s->showHelp();
    // A step that does not parse leaves the counter at 1 and the first page on screen.
    g.s->setNextHelp({"next"});
    EXPECT_EQ(g.s->iHelpCounter, 1);
    EXPECT_EQ(g.help()->getComponent<Sprite>()->spriteName(), "help1");
    // From page 1 a step of 5 would pass the end, so the counter stops at 3 and the last page
    // shows.
    g.s->setNextHelp({"5"});
    EXPECT_EQ(g.s->iHelpCounter, 3);
    EXPECT_EQ(g.help()->getComponent<Sprite>()->spriteName(), "help3");
    EXPECT_EQ(g.t.w.log().errorCount(), 2);
}

TEST(PopUpMenu, ItShowsTheVibrationSettingAndItsButtonsReachTheirTargets) {
    for (bool vibration : {true, false}) {
        SCOPED_TRACE(vibration);
        InGame g;
        ModeWorld& t = g.t;
        // Set before the menu opens, since the icon is chosen from this flag; tapping the icon
        // then flips it, so both directions are covered.
        t.app->bVibeStatus = vibration;
        ASSERT_TRUE(t.tapOn("UI Root/MenuButton"));
        SceneObject* menu = t.placed("PopUpStgMenu(Clone)");
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->findChild("vibe")->getComponent<Sprite>()->spriteName(),
                  vibration ? "vibe_on" : "vibe_off");
        EXPECT_FALSE(t.tapOn("UI Root/HelpButton")) << "the menu covers the Game scene";
        ASSERT_TRUE(t.tapOn(menu->findChild("vibe")));
        EXPECT_EQ(t.app->bVibeStatus, !vibration);
        ASSERT_TRUE(t.tapOn(menu->findChild("ToTitle")));
        // One frame more than a second, so that a wait of exactly one second has surely run out
        // before the scene name is read.
        t.run.seconds(1.0 + GameTestWorld::kFrame);
        EXPECT_EQ(t.app->strLoadScene, "Title");
    }
}

TEST(MaskButtons, MaskOffLowersTheMaskToTheIdleOrTalkDepthAndLeavesItsCollider) {
    struct Case {
        bool trial;
        bool talkMenu;
        int depth;
    };
    // With neither a trial nor the talk menu the mask drops to 64; either one alone is enough for
    // 79.
    for (const Case& c : {Case{false, false, 64}, Case{true, false, 79}, Case{false, true, 79}}) {
        SCOPED_TRACE(std::to_string(c.trial) + std::to_string(c.talkMenu));
        InGame g;
        ModeWorld& t = g.t;
        SceneObject* button = t.w.createObject("MaskButton", t.w.find("UI Root"));
        button->addComponent<MaskOff>();
        t.run.frame();  // MaskOff finds the GameManager on its first frame
        t.gm()->bSaibanPart = c.trial;
        t.gm()->goTalkMenu->setActive(c.talkMenu);
        SceneObject* mask = t.gm()->goMask.get();
        // Starts from a depth that none of the cases expects and from a collider that is off, so a
        // changed depth is the button's work and a collider switched on would be noticed.
        mask->getComponent<Sprite>()->setDepth(1300);
        mask->getComponent<BoxCollider>()->setEnabled(false);
        EXPECT_EQ(button->sendMessage("setMaskOff"), 1);
        EXPECT_EQ(mask->getComponent<Sprite>()->depth(), c.depth);
        EXPECT_FALSE(colliderOn(mask));
    }
}

TEST(MaskButtons, ForSerchModeMaskOffLetsThePlaceTakeTapsAgain) {
    InGame g;
    ModeWorld& t = g.t;
    SceneObject* button = t.w.createObject("SearchMaskButton", t.w.find("UI Root"));
    button->addComponent<ForSerchModeMaskOff>();
    auto* btn = button->addComponent<MyLib::BtnMng>();
    // With Self as target the click goes to a component on the same object, found by the method
    // name. No frame runs after the component is added, so it must work without one.
    btn->BtnTarget = MyLib::MyDT::EnumBtnTarget::Self;
    btn->strFuncName = "setMaskOff";
    SceneObject* mask = t.gm()->goMask.get();
    mask->getComponent<Sprite>()->setDepth(400);
    // Starts enabled, the reverse of the test above, because this button has to switch the
    // collider off as well as lower the mask.
    mask->getComponent<BoxCollider>()->setEnabled(true);
    btn->onClick();
    EXPECT_EQ(mask->getComponent<Sprite>()->depth(), 64);
    EXPECT_FALSE(colliderOn(mask));
}
