/*
 * Checks what a tap on a character does, from showing a selected file entry to opening the topic
 * menu, and how search mode is entered and left. The tests put a MenuWorld into a given state by
 * taps or by setting the stage's flags, make the call, then compare the mask depth, active panels,
 * button colliders and sounds. The stage's journal of hook calls ties engine and stage together,
 * as it shows which hook the shared code chose and with what arguments. PlainStage replaces
 * MenuStage where the engine has to close the file without a stage hook.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuTestWorld.h"
#include "engine/GameManager.h"
#include "platform/ui/AlphaTween.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/PositionTween.h"
#include "platform/ui/Sprite.h"

using namespace platform;
using Names = std::vector<std::string>;

namespace {

// Children of the talk menu that carry an AlphaTween; the opening test expects each to start again
// from factor 0.
const char* const kTalkMenuParts[] = {"TalkTag",    "TalkTitle1", "TalkTitle2", "TalkTitle3",
                                      "TalkTitle4", "Reset",      "Arisu"};

// Lists the figures in child order. Destroyed objects can still be among the children and are
// skipped, and rfind with position 0 works as a starts-with test.
std::vector<std::string> portraits(MenuWorld& t) {
    Names out;
    for (SceneObject* o : t.gm()->goBottomObj->children())
        if (!o->isDestroyed() && o->name().rfind("Chara", 0) == 0) out.push_back(o->name());
    return out;
}

// Judged by the collider alone, not by colour or active state. The object must carry a
// BoxCollider, as the result of getComponent is used directly.
bool tappable(SceneObject* button) {
    return button->getComponent<BoxCollider>()->enabled();
}

}  // namespace

// A tap on a character of the place: shown an entry when one is selected (the item first), the
// topic menu when the file is closed, nothing while the file is open with nothing selected.
TEST(TalkMenu, ATapOnACharacterRoutesByTheFileAndItsSelection) {
    struct Case {
        const char* what;
        bool fileOpen, itemSelected, charaSelected;
        const char* hook;  // the journal line of the hook called, or "" for none
        bool menuShown;
        int depth;
    };
    const Case cases[] = {
        {"an item shown", true, true, false, "setUseItemCharaAction(Item2,4)", false,
         StgBase::kMaskDepthIdle},
        {"the item before the entry", true, true, true, "setUseItemCharaAction(Item2,4)", false,
         StgBase::kMaskDepthIdle},
        {"an entry shown", true, false, true, "setUseCharaItemAction(Chara5,4)", false,
         StgBase::kMaskDepthIdle},
        {"an entry still selected, file closed", false, false, true,
         "setUseCharaItemAction(Chara5,4)", false, StgBase::kMaskDepthIdle},
        {"the file open, nothing selected", true, false, false, "", false, StgBase::kMaskDepthFile},
        {"the file closed", false, false, false, "setTalkMenuOpt(4)", true,
         StgBase::kMaskDepthFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuWorld t;
        t.enterStage(1);
        t.fileEntries(2, 5);
        MenuStage* s = t.st();
        if (c.fileOpen) {
            ASSERT_TRUE(t.tap("FileButton"));
        }
        // Both names are set in every case, so only the two flags can decide the route. With both
        // flags on the item wins: the hook gets Item2 and 4, and Chara5 is not used.
        s->bItemSelect = c.itemSelected;
        s->strItemSelectNum = "Item2";
        s->bCharaSelect = c.charaSelected;
        s->strCharaSelectNum = "Chara5";
        // Taken after the file was opened, so the tap on FileButton adds neither to the one
        // expected sound nor to the hooks compared below.
        const int buttonsBefore = t.plays("button");
        const size_t journalBefore = s->journal.size();

        s->setTalkMenu({"4"});
        EXPECT_EQ(t.plays("button"), buttonsBefore + 1);
        const Names hooks(s->journal.begin() + static_cast<long>(journalBefore), s->journal.end());
        // Both showing hooks begin with "setUse". For "setTalkMenuOpt(4)" and for no hook this is
        // false, and strFileNum is then expected to stay empty.
        const bool showing = std::string(c.hook).rfind("setUse", 0) == 0;
        if (*c.hook) {
            ASSERT_FALSE(hooks.empty());
            // Only the first new journal line is compared, so later calls made by the stage do not
            // fail the case.
            EXPECT_EQ(hooks.front(), c.hook);
        } else {
            EXPECT_TRUE(hooks.empty());
        }
        EXPECT_EQ(t.gm()->goTalkMenu->activeSelf(), c.menuShown);
        EXPECT_EQ(t.maskDepth(), c.depth);
        EXPECT_EQ(s->strFileNum, showing ? "4" : "");
        if (showing) {
            for (const char* tag : {"ToFileMenu", "GrayScreen", "Item", "CharaIcon"})
                EXPECT_TRUE(t.tagged(tag).empty()) << tag;
            EXPECT_FALSE(s->bItemSelect);
            EXPECT_FALSE(s->bFileMenuActive) << "the stage's hook closed the file";
        }
        if (c.menuShown) {
            EXPECT_TRUE(t.maskCollider());
        }
        if (!showing && c.fileOpen) {
            EXPECT_FALSE(t.tagged("ToFileMenu").empty()) << "the file stays open";
        }
    }
}

TEST(TalkMenu, TheCharacterIsNamedByItsNumberAlone) {
    MenuWorld t;
    t.enterStage(1);
    MenuStage* s = t.st();
    // A name with its prefix and an empty argument list are both refused: each logs one error, the
    // menu stays hidden and setTalkMenuOpt does not run.
    s->setTalkMenu({"Chara4"});
    s->setTalkMenu({});
    EXPECT_FALSE(t.gm()->goTalkMenu->activeSelf());
    EXPECT_EQ(s->count("setTalkMenuOpt"), 0);
    EXPECT_EQ(t.w.log().errorCount(), 2);
    s->setTalkMenu({"4"});
    EXPECT_TRUE(s->has("setTalkMenuOpt(4)")) << "the stage builds \"Talk\"+k+\"Chara\"+n from it";
}

// A stage with no showing of its own (stage 3): the file still closes, so the place is usable.
TEST(TalkMenu, AShowingWithoutAStageHookStillClosesTheFile) {
    for (const bool item : {true, false}) {
        SCOPED_TRACE(item ? "an item" : "a character entry");
        MenuWorld t;
        // The stage type is registered under number 3 before enterStage(3) asks for it.
        t.stages.add<PlainStage>(3);
        t.enterStage(3);
        auto* s = t.w.findComponent<PlainStage>();
        ASSERT_NE(s, nullptr);
        // The open file is put together by hand, as menu, flag and grey buttons, so that the
        // checks can show the showing undoes it.
        s->setFileMenu();
        s->bFileMenuActive = true;
        s->setButtonColorGray();
        (item ? s->bItemSelect : s->bCharaSelect) = true;
        s->setTalkMenu({"4"});
        EXPECT_FALSE(s->bFileMenuActive);
        EXPECT_FALSE(s->bItemSelect);
        EXPECT_FALSE(s->bCharaSelect);
        EXPECT_TRUE(tappable(t.gm()->goFileButton.get())) << "the main buttons come back";
        EXPECT_EQ(t.maskDepth(), StgBase::kMaskDepthIdle);
        EXPECT_EQ(t.plays("cancel"), 1);
    }
}

TEST(TalkMenu, EachOpeningFadesTheMenuInFromTheStart) {
    MenuWorld t;
    t.enterStage(1);
    MenuStage* s = t.st();
    SceneObject* menu = t.gm()->goTalkMenu.get();
    // The second round shows that a finished fade is rewound: TalkTag had reached 1.0 in the first
    // round and must be back at factor 0.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        s->setTalkMenu({"4"});
        for (const char* part : kTalkMenuParts) {
            auto* tween = menu->findChild(part)->getComponent<AlphaTween>();
            EXPECT_TRUE(tween->isPlaying()) << part;
            EXPECT_EQ(tween->factor(), 0.0f) << part;
        }
        EXPECT_EQ(s->twaArisu.get(), menu->findChild("Arisu")->getComponent<AlphaTween>());
        t.run.seconds(0.5);
        EXPECT_EQ(menu->findChild("TalkTag")->getComponent<AlphaTween>()->value(), 1.0f);
        ASSERT_TRUE(t.tap("Reset"));
        EXPECT_FALSE(menu->activeSelf());
        EXPECT_TRUE(s->has("resetTalkButton"));
        EXPECT_EQ(t.maskDepth(), StgBase::kMaskDepthIdle);
    }
}

TEST(SearchMode, OpensThePanelSlidesTheThinkButtonInAndHidesTheFigure) {
    MenuWorld t;
    t.enterStage(1);
    MenuStage* s = t.st();
    GameManager* g = t.gm();
    SceneObject* bubble = t.w.find("Comment");
    ASSERT_NE(bubble, nullptr);
    // The bubble is switched on, a figure placed and the think check activated beforehand, so that
    // the tap has something to hide and to slide.
    bubble->getComponent<Sprite>()->setEnabled(true);
    s->setBottomObj("Chara/Chara4", s->goChara);
    g->goThinkCheck->setActive(true);
    t.run.seconds(0.5);  // an earlier slide long over

    ASSERT_TRUE(t.tap("SearchButton"));
    EXPECT_EQ(t.maskDepth(), StgBase::kMaskDepthSearch);
    EXPECT_TRUE(g->goSerchMode->activeSelf());
    EXPECT_TRUE(g->goSearchFrame->activeSelf());
    EXPECT_FALSE(bubble->getComponent<Sprite>()->enabled());
    for (SceneObject* slide :
         {g->goThinkTitleText.get(), g->goThinkButton.get(), g->goThinkCheck.get()}) {
        // The half second before the tap let older slides end, so a tween that is playing and
        // stands at its from() position was restarted by the tap.
        auto* tween = slide->getComponent<PositionTween>();
        EXPECT_TRUE(tween->isPlaying()) << slide->name();
        EXPECT_EQ(slide->localPosition(), tween->from())
            << slide->name() << " slides in from its start";
    }
    EXPECT_FALSE(tappable(g->goParrent.get()));
    EXPECT_FALSE(tappable(g->goSearchButton.get()));
    EXPECT_TRUE(tappable(g->goFileButton.get())) << "the file stays usable";
    // The figure is only deactivated, not removed, and its name is kept with the "(Clone)" suffix.
    EXPECT_FALSE(s->goChara->activeSelf());
    EXPECT_EQ(s->strThinkStartCharaName, "Chara4(Clone)");
    EXPECT_TRUE(s->bSearchMode);
    EXPECT_TRUE(s->has("setSearchModeOpt"));
}

TEST(SearchMode, LeavingShowsTheFigureAgainUnlessAThinkTalkRuns) {
    struct Case {
        const char* what;
        bool think;
        const char* standing;  // the figure tracked when search mode ends ("" none)
        const char* born;      // the figure a common or think talk began with ("" none)
        bool buttonsBack;
        int depth;
        Names figures;
        Names bubbles;
    };
    const Case cases[] = {
        {"a figure at the place",
         false,
         "Chara4",
         "",
         true,
         StgBase::kMaskDepthIdle,
         {"Chara4(Clone)"},
         {"setTalkFukidasi(Chara4(Clone))"}},
        {"a think talk running",
         true,
         "Chara4",
         "",
         false,
         StgBase::kMaskDepthTalk,
         {"Chara4(Clone)"},
         {}},
        {"nobody at the place", false, "", "", true, StgBase::kMaskDepthTalk, {}, {}},
        {"the figure removed by the talk",
         false,
         "",
         "Chara4",
         true,
         StgBase::kMaskDepthIdle,
         {"Chara4(Clone)"},
         {"setTalkFukidasi(Chara4)"}},
        {"the figure kept through the talk",
         false,
         "Chara4",
         "Chara4",
         true,
         StgBase::kMaskDepthIdle,
         {"Chara4(Clone)"},
         {"setTalkFukidasi(Chara4(Clone))", "setTalkFukidasi(Chara4)"}},
        {"the talk's speaker still standing",
         false,
         "Chara5",
         "Chara4",
         true,
         StgBase::kMaskDepthIdle,
         {"Chara4(Clone)"},
         {"setTalkFukidasi(Chara5(Clone))", "setTalkFukidasi(Chara4)"}},
    };
    // In the last case Chara5 stands while the talk began with Chara4. Leaving calls for the
    // bubble of Chara5(Clone), then for that of Chara4, and only Chara4(Clone) is left standing.
    // The order of the two bubble lines is part of the check.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuWorld t;
        t.enterStage(1);
        MenuStage* s = t.st();
        if (*c.standing) s->setBottomObj(std::string("Chara/") + c.standing, s->goChara);
        ASSERT_TRUE(t.tap("SearchButton"));
        s->bThinkCommentActive = c.think;
        s->strBornCharaName = c.born;
        // True for a non-empty name, since an empty C string starts with its terminator.
        s->bBornChara = *c.born != 0;
        // A running think talk has its buttons grey, and leaving search mode must not bring them
        // back.
        if (c.think) s->setButtonColorGray();
        // Switched off first, so finding the collider on afterwards proves that leaving search
        // mode enabled it.
        t.gm()->goMask->getComponent<BoxCollider>()->setEnabled(false);

        s->resetToSearchMenu();
        t.run.frame();
        EXPECT_FALSE(t.gm()->goSerchMode->activeSelf());
        EXPECT_FALSE(t.gm()->goSearchFrame->activeSelf());
        EXPECT_FALSE(s->bSearchMode);
        EXPECT_EQ(tappable(t.gm()->goFileButton.get()), c.buttonsBack);
        EXPECT_TRUE(t.maskCollider());
        // The depth depends on the figure as well as on the talk: with nobody at the place it is
        // kMaskDepthTalk even though the buttons are back.
        EXPECT_EQ(t.maskDepth(), c.depth);
        EXPECT_EQ(portraits(t), c.figures) << "never a second copy of the same figure";
        if (!c.figures.empty()) {
            ASSERT_TRUE(s->goChara);
            // During a think talk the figure is still among the children but hidden, so it is
            // listed in c.figures while activeSelf is false.
            EXPECT_EQ(s->goChara->activeSelf(), !c.think);
        }
        EXPECT_EQ(s->lines("setTalkFukidasi"), c.bubbles);
        // The remembered names and the flag are cleared in every case, so the next search does not
        // start from an old figure.
        EXPECT_TRUE(s->strThinkStartCharaName.empty());
        EXPECT_TRUE(s->strBornCharaName.empty());
        EXPECT_FALSE(s->bBornChara);
        EXPECT_EQ(t.plays("cancel"), 1);
    }
}
