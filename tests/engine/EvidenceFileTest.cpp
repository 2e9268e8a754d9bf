/*
 * Checks the evidence file: how it lays out icons, turns pages, switches between items and
 * characters, and closes. Each test enters a stage, fills the lists with fileEntries(items,
 * characters) and works the menu mostly by tapping objects by name, starting with FileButton.
 * Results are read from the scene, through tagged icons, cursors, mask depth and tweens, and from
 * the stage's selection fields. A page holds twelve icons, and an entry's slot counts from 0 on
 * its own page, so entry 13 is in slot 0 of page two.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuTestWorld.h"
#include "engine/GameManager.h"
#include "engine/ItemManager.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/PositionTween.h"
#include "platform/ui/Sprite.h"

using namespace platform;
using Names = std::vector<std::string>;

namespace {

// How far below its slot an icon starts when it slides in: a slot at height y gives a tween from y
// - 57.37 to y. It has to agree with the offset the engine uses.
constexpr float kRise = 57.37f;

// The key is the entry's name, so "Item13" looks for "Item13icon(Clone)". Null means the entry is
// not laid out at the moment, for example because it belongs to the other page.
PositionTween* iconTween(World& w, const std::string& key) {
    SceneObject* icon = w.find(key + "icon(Clone)");
    return icon ? icon->getComponent<PositionTween>() : nullptr;
}

// The index is a place on the page, 0 to 11, and not an entry number; it is not checked here.
Vec3 slot(MenuWorld& t, int i) {
    return t.gm()->gameObject().getComponent<ItemManager>()->v3ArrIconPosition[i];
}

// False for a missing object or sprite as well as for one switched off, so a false result alone
// does not show that the object exists.
bool spriteEnabled(World& w, const char* name) {
    Sprite* s = spriteOn(w.find(name));
    return s && s->enabled();
}

}  // namespace

TEST(EvidenceFile, LaysOutTwelveIconsAPageAndShowsTheCursorsTheListNeeds) {
    struct Case {
        int items;
        size_t pageOne;
        bool down;
        size_t pageTwo;
    };
    // The counts sit on the page limits: 12 fills page one and needs no cursor, 13 puts a single
    // icon on page two, and 24 fills both pages.
    const Case cases[] = {
        {0, 0, false, 0}, {12, 12, false, 0}, {13, 12, true, 1}, {24, 12, true, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.items) + " items");
        MenuWorld t;
        t.enterStage(1);
        t.fileEntries(c.items, 0);
        ASSERT_TRUE(t.tap("FileButton"));
        EXPECT_EQ(t.maskDepth(), StgBase::kMaskDepthFile);
        EXPECT_EQ(t.tagged("Item").size(), c.pageOne);
        EXPECT_EQ(buttonShown(t.w, "DownCursor"), c.down);
        EXPECT_FALSE(buttonShown(t.w, "UpCursor"));
        // The icons are still sliding in right after opening. Half a second lets them arrive, so
        // their positions can be compared with the slots.
        t.run.seconds(0.5);
        for (size_t i = 0; i < c.pageOne; ++i) {
            SceneObject* icon = t.w.find("Item" + std::to_string(i + 1) + "icon(Clone)");
            ASSERT_NE(icon, nullptr) << i;
            EXPECT_EQ(icon->parent(), t.gm()->goBottomObj.get());
            EXPECT_TRUE(nearlyEqual(icon->localPosition(), slot(t, static_cast<int>(i))))
                << "slot " << i;
        }
        if (!c.down) continue;
        ASSERT_TRUE(t.tap("DownCursor"));
        EXPECT_EQ(t.tagged("Item").size(), c.pageTwo);
        EXPECT_TRUE(buttonShown(t.w, "UpCursor"));
        EXPECT_FALSE(buttonShown(t.w, "DownCursor"));
        // Opening left the mask at the file depth; turning the page moves it to the talk depth.
        EXPECT_EQ(t.maskDepth(), StgBase::kMaskDepthTalk);
        EXPECT_TRUE(t.st()->has("chkItemSelected"));
        PositionTween* first = iconTween(t.w, "Item13");
        ASSERT_NE(first, nullptr);
        // The tween's target is compared, because no time is given here for the icon to settle as
        // on page one.
        EXPECT_EQ(first->to(), slot(t, 0)) << "entry 13 sits in slot 0 of page 2";
        ASSERT_TRUE(t.tap("UpCursor"));
        EXPECT_EQ(t.tagged("Item").size(), c.pageOne);
        EXPECT_TRUE(buttonShown(t.w, "DownCursor"));
    }
}

// Reads the start of each tween: below the slot means the icon slides in, equal to the slot means
// it appears at rest. bFirstFileMenu allows the slide for the opening layout and is cleared by it.
TEST(EvidenceFile, OnlyTheFirstLayoutAfterOpeningSlidesTheIconsIn) {
    MenuWorld t;
    t.enterStage(1);
    t.fileEntries(2, 2);
    ASSERT_TRUE(t.tap("FileButton"));
    const Vec3 first = slot(t, 0);
    EXPECT_EQ(iconTween(t.w, "Item1")->from(), Vec3(first.x, first.y - kRise, 0))
        << "rises into its slot";
    EXPECT_EQ(iconTween(t.w, "Item1")->to(), first);
    EXPECT_FALSE(t.st()->bFirstFileMenu);

    ASSERT_TRUE(t.tap("PersonNonActive"));
    EXPECT_EQ(iconTween(t.w, "Chara1")->from(), first) << "the other tab's icons appear at rest";
    ASSERT_TRUE(t.tap("ItemNonActive"));
    EXPECT_EQ(iconTween(t.w, "Item1")->from(), first) << "so do the items when the tab comes back";

    // Present mode with its characters first: their icons slide in once.
    t.st()->bPersonFirstForTeiji = true;
    // bPersonFirstForTeiji works the same way for the characters: it is used up by one layout.
    // Chara2 is the second entry, hence slot 1.
    t.st()->setPersonActive();
    EXPECT_EQ(iconTween(t.w, "Chara2")->from(), Vec3(slot(t, 1).x, slot(t, 1).y - kRise, 0));
    EXPECT_FALSE(t.st()->bPersonFirstForTeiji);
}

TEST(EvidenceFile, TabsSwitchSpritesAndIconsAndNeverStackAnotherLayout) {
    MenuWorld t;
    t.enterStage(1);
    t.fileEntries(3, 2);
    ASSERT_TRUE(t.tap("FileButton"));
    MenuStage* s = t.st();

    ASSERT_TRUE(t.tap("PersonNonActive"));
    EXPECT_TRUE(spriteEnabled(t.w, "Person"));
    EXPECT_FALSE(spriteEnabled(t.w, "Item"));
    EXPECT_TRUE(buttonShown(t.w, "ItemNonActive"));
    EXPECT_FALSE(t.tap("PersonNonActive")) << "the tab shown takes no taps";
    EXPECT_TRUE(t.tagged("Item").empty());
    EXPECT_EQ(t.tagged("CharaIcon").size(), 2u);
    EXPECT_TRUE(s->bPersonMenuActive);
    EXPECT_FALSE(s->bItemMenuActive);
    EXPECT_EQ(t.maskDepth(), StgBase::kMaskDepthTalk);

    ASSERT_TRUE(t.tap("ItemNonActive"));
    EXPECT_TRUE(spriteEnabled(t.w, "Item"));
    EXPECT_TRUE(buttonShown(t.w, "PersonNonActive"));
    EXPECT_FALSE(t.tap("ItemNonActive")) << "its hidden button would lay the items out again";
    EXPECT_EQ(t.tagged("Item").size(), 3u);
    EXPECT_TRUE(t.tagged("CharaIcon").empty());

    // Called directly, since the hidden button takes no taps. Three icons, not six, show that the
    // old ones go before the new ones are laid out.
    s->setItemActive();
    EXPECT_EQ(t.tagged("Item").size(), 3u) << "laid out afresh, not over the icons already there";
    s->setPersonActive();
    s->setPersonActive();
    EXPECT_EQ(t.tagged("CharaIcon").size(), 2u);
    // Two successful tab taps and three direct calls make five; the refused taps and the opening
    // itself add none.
    EXPECT_EQ(s->count("chkItemSelected"), 5);
}

// Closing has to leave nothing of the last visit behind, whether the file was opened in search
// mode or not. The two cases differ in the mask: in search mode its collider goes off, otherwise
// it stays on and the depth returns to idle.
TEST(EvidenceFile, ClosingClearsEverythingAndTheNextOpeningStartsOnTheItems) {
    for (const bool searchMode : {false, true}) {
        SCOPED_TRACE(searchMode ? "in search mode" : "at the place");
        MenuWorld t;
        // A stage whose first tap leaves the mask where the file put it (stage 3).
        t.traits.fileTapMask = StageTraits::FileTapMask::Keep;
        t.enterStage(3);
        t.fileEntries(2, 2);
        MenuStage* s = t.st();
        if (searchMode) t.gm()->goSearchFrame->setActive(true);
        ASSERT_TRUE(t.tap("FileButton"));
        // Selects an entry first, so there is a selection for the closing to clear.
        ASSERT_TRUE(t.tap("Item2icon(Clone)"));
        ASSERT_TRUE(s->bItemSelect);
        ASSERT_TRUE(t.tap("FileReset"));

        for (const char* tag : {"ToFileMenu", "GrayScreen", "Item", "CharaIcon"})
            EXPECT_TRUE(t.tagged(tag).empty()) << tag;
        // 1 is the count at rest; the first tap on an icon raises it to 2.
        EXPECT_EQ(s->iClickCount, 1);
        EXPECT_TRUE(s->strItemSelectNum.empty());
        EXPECT_FALSE(s->bItemSelect);
        EXPECT_FALSE(s->bFileMenuActive);
        EXPECT_TRUE(s->bItemMenuActive);
        EXPECT_TRUE(s->has("resetToFileMenuOpt"));
        EXPECT_TRUE(t.gm()->goAdPanel->activeSelf());
        EXPECT_EQ(t.plays("cancel"), 1);
        EXPECT_TRUE(t.gm()->goFileButton->getComponent<BoxCollider>()->enabled());
        if (searchMode) {
            EXPECT_FALSE(t.maskCollider()) << "the spots of the place take taps again";
            EXPECT_EQ(t.maskDepth(), StgBase::kMaskDepthFile);
        } else {
            EXPECT_TRUE(t.maskCollider());
            EXPECT_EQ(t.maskDepth(), StgBase::kMaskDepthIdle);
        }

        // The second visit closes from the characters tab. The third opening must still start on
        // the items, with no icon marked as selected.
        ASSERT_TRUE(t.tap("FileButton"));
        ASSERT_TRUE(t.tap("PersonNonActive"));
        ASSERT_TRUE(t.tap("FileReset"));
        ASSERT_TRUE(t.tap("FileButton"));
        EXPECT_TRUE(spriteEnabled(t.w, "Item")) << "back on the items tab";
        EXPECT_EQ(t.tagged("Item").size(), 2u);
        EXPECT_TRUE(t.tagged("CharaIcon").empty());
        for (int n = 1; n <= 2; ++n)
            EXPECT_FALSE(
                spriteOn(t.w.find("Item" + std::to_string(n) + "icon(Clone)/select"))->enabled());
    }
}

// Two pages of twelve give 24 slots, so 6 of the 30 entries are left out. The whole visit logs one
// error, even though both pages are laid out.
TEST(EvidenceFile, ListsLongerThanTwoPagesShowTheirFirstTwentyFour) {
    MenuWorld t;
    t.enterStage(1);
    t.fileEntries(30, 0);
    ASSERT_TRUE(t.tap("FileButton"));
    ASSERT_TRUE(t.tap("DownCursor"));
    EXPECT_EQ(t.tagged("Item").size(), 12u);
    EXPECT_NE(t.w.find("Item24icon(Clone)"), nullptr);
    EXPECT_EQ(t.w.log().errorCount(), 1) << "reported, not run past the slots";
}

// The tap on Item2 raises iClickCount to 2, and the page change sets it back to 1 while the
// selected name stays. Without that reset, the tap on Item14 would count as a second tap and open
// the card in goMiddleObj.
TEST(EvidenceFile, APageChangeKeepsTheSelectionButStartsTheNextTapAfresh) {
    MenuWorld t;
    t.enterStage(1);
    t.fileEntries(14, 0);
    MenuStage* s = t.st();
    ASSERT_TRUE(t.tap("FileButton"));
    ASSERT_TRUE(t.tap("Item2icon(Clone)"));
    ASSERT_TRUE(t.tap("DownCursor"));
    EXPECT_TRUE(s->bItemSelect) << "the entry may still be shown";
    EXPECT_EQ(s->strItemSelectNum, "Item2");
    EXPECT_EQ(s->iClickCount, 1);
    EXPECT_FALSE(s->goTmp);
    ASSERT_TRUE(t.tap("Item14icon(Clone)"));
    EXPECT_EQ(s->iClickCount, 2) << "a first tap again, not the card";
    EXPECT_EQ(s->strItemSelectNum, "Item14");
    EXPECT_TRUE(t.gm()->goMiddleObj->children().empty());
}
