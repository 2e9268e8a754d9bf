/*
 * Drives the item and character file by tapping icons in a test menu world, then checks the
 * stage's selection state against the objects on screen. A first tap selects an entry and a second
 * opens its card, a zoom view placed under the middle layer. While a card is open, one tap on
 * another icon replaces it. The stage's journal of calls and the count of button sounds show that
 * each tap had its effect once. The last test skips the file and shows a new item's zoom through
 * ItemManager directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuTestWorld.h"
#include "engine/GameManager.h"
#include "engine/ItemManager.h"
#include "platform/ui/Sprite.h"

using namespace platform;
using Names = std::vector<std::string>;

namespace {

// The colour is compared exactly, alpha included. It is expected on the file's buttons while a
// card is open and must be gone otherwise.
const Color32 kDimmed{70, 70, 70, 255};

// Entries whose icon highlight is lit.
Names lit(World& w, const char* kind, int count) {
    Names out;
    // Entries count from 1, so "Item" with 3 looks at "Item1icon(Clone)/select" up to Item3. An
    // entry with no highlight sprite counts as unlit. The result is in number order, which the
    // expected lists rely on.
    for (int n = 1; n <= count; ++n) {
        const std::string key = kind + std::to_string(n);
        if (Sprite* s = spriteOn(w.find(key + "icon(Clone)/select")); s && s->enabled())
            out.push_back(key);
    }
    return out;
}

Names middleLayer(MenuWorld& t) {
    Names out;
    // A destroyed object can still be among the children until it is freed, so it is skipped;
    // otherwise a replaced card would be counted beside the new one.
    for (SceneObject* o : t.gm()->goMiddleObj->children())
        if (!o->isDestroyed()) out.push_back(o->name());
    return out;
}

}  // namespace

// The selection machine of the file: a first tap selects, a second tap on the same icon opens
// its card, a tap on another icon moves the selection or switches the card.
TEST(CardView, TapsOnItemIconsSelectOpenAndSwitchTheCard) {
    struct Case {
        Names taps;
        // The expected iClickCount: 2 when an icon is selected, 3 when a card is open.
        int step;
        const char* selected;
        Names lit;
        Names views;
        Names texts;
        int sounds;  // "button" plays of the taps (a tap on the open card's own icon does nothing)
    };
    // Two taps on Item1 reach step 3 with one text and two sounds. A third tap there changes
    // nothing, so the sounds stay at 2. Tapping Item2 instead keeps step 3, replaces the view and
    // adds a second text, with three sounds in all. With no card open, the same tap on Item2 only
    // moves the selection and stays at step 2.
    const Case cases[] = {
        {{"Item1"}, 2, "Item1", {"Item1"}, {}, {}, 1},
        {{"Item1", "Item1"},
         3,
         "Item1",
         {"Item1"},
         {"ZmItem_Item1(Clone)"},
         {"setItemText(Item1)"},
         2},
        {{"Item1", "Item1", "Item1"},
         3,
         "Item1",
         {"Item1"},
         {"ZmItem_Item1(Clone)"},
         {"setItemText(Item1)"},
         2},
        {{"Item1", "Item2"}, 2, "Item2", {"Item2"}, {}, {}, 2},
        {{"Item1", "Item2", "Item2"},
         3,
         "Item2",
         {"Item2"},
         {"ZmItem_Item2(Clone)"},
         {"setItemText(Item2)"},
         3},
        {{"Item1", "Item1", "Item2"},
         3,
         "Item2",
         {"Item2"},
         {"ZmItem_Item2(Clone)"},
         {"setItemText(Item1)", "setItemText(Item2)"},
         3},
        {{"Item1", "Item1", "Item2", "Item3"},
         3,
         "Item3",
         {"Item3"},
         {"ZmItem_Item3(Clone)"},
         {"setItemText(Item1)", "setItemText(Item2)", "setItemText(Item3)"},
         4},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& k : c.taps) trace += k + " ";
        SCOPED_TRACE(trace);
        MenuWorld t;
        t.enterStage(1);
        t.fileEntries(3, 0);
        ASSERT_TRUE(t.tap("FileButton"));
        MenuStage* s = t.st();
        for (const std::string& key : c.taps) ASSERT_TRUE(t.tap(key + "icon(Clone)"));
        t.run.frame();  // the switched card's old view is freed

        EXPECT_EQ(s->iClickCount, c.step);
        EXPECT_EQ(s->strItemSelectNum, c.selected);
        EXPECT_TRUE(s->bItemSelect);
        EXPECT_EQ(lit(t.w, "Item", 3), c.lit);
        EXPECT_EQ(middleLayer(t), c.views) << "one card of the tab on screen";
        Names texts;
        // rfind from position 0 matches only at the start of the entry, so this keeps the
        // setItemText calls in the order they were made and drops the rest of the journal.
        for (const std::string& l : s->journal)
            if (l.rfind("setItemText", 0) == 0) texts.push_back(l);
        EXPECT_EQ(texts, c.texts);
        // Each item card shown, by opening or by switching, sets its detail picture once, just as
        // it sets its text once.
        EXPECT_EQ(s->count("setPicDetail"), static_cast<int>(c.texts.size()));
        EXPECT_EQ(t.plays("button"), 1 + c.sounds) << "the file's opening, then the taps";

        const bool card = c.step == 3;
        // Comparing with the flag tests both directions: these must be on with a card open, and
        // off when an icon is merely selected.
        EXPECT_EQ(s->bZmItemSelect, card);
        EXPECT_EQ(t.gm()->goZmItemBg->activeSelf(), card);
        EXPECT_EQ(t.gm()->goBatuButton->activeSelf(), card);
        EXPECT_EQ(spriteOn(t.w.find("FileReset"))->color() == kDimmed, card)
            << "the file's buttons dimmed";
        EXPECT_EQ(t.tagged("GrayScreen").size(), 1u) << "the file's gray screen serves the card";
        EXPECT_EQ(t.maskDepth(), StgBase::kMaskDepthIdle)
            << "stage 1: the place takes the showing tap";
        if (card) {
            ItemManager* im = t.gm()->gameObject().getComponent<ItemManager>();
            // After a switch the handle must point to the new card's view, not the one that was
            // replaced.
            EXPECT_EQ(im->goZmItemTmp.get(), t.w.find(c.views[0]));
        }
    }
}

TEST(CardView, ACardPlacesAGrayScreenOnlyWhenNoneIsHeld) {
    MenuWorld t;
    t.enterStage(1);
    t.fileEntries(1, 0);
    ASSERT_TRUE(t.tap("FileButton"));
    MenuStage* s = t.st();
    // Opening the file placed a gray screen, so it is destroyed here to leave the stage without
    // one. The second icon tap then has to place a new one and store it in goGrayScreen, which the
    // last two checks confirm by count and by identity.
    t.w.destroy(s->goGrayScreen.get());
    ASSERT_TRUE(t.tap("Item1icon(Clone)"));
    ASSERT_TRUE(t.tap("Item1icon(Clone)"));
    ASSERT_EQ(t.tagged("GrayScreen").size(), 1u);
    EXPECT_EQ(t.w.findWithTag("GrayScreen"), s->goGrayScreen.get());
}

// Stages 5 to 9 let the stage name the entry's picture; up to stage 4 it is always "Chara3".
TEST(CardView, ACharacterCardNamesItsPictureByTheStagesRuleForTheEntryChara3) {
    struct Case {
        int stage;
        bool laterPicture;
        const char* stagePicture;
        const char* view;
    };
    // The stage number alone does not decide. Stage 5 uses "Chara66" when laterPicture is set, but
    // falls back to "Chara3" when it is not, although the stage offers the same name both times.
    const Case cases[] = {
        {4, false, "Chara66", "ZmChara_Chara3(Clone)"},
        {5, true, "Chara66", "ZmChara_Chara66(Clone)"},
        {9, true, "Chara3", "ZmChara_Chara3(Clone)"},
        {5, false, "Chara66", "ZmChara_Chara3(Clone)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage) + (c.laterPicture ? " later" : ""));
        MenuWorld t;
        t.traits.laterChara3Picture = c.laterPicture;
        t.enterStage(c.stage);
        t.fileEntries(0, 4);
        MenuStage* s = t.st();
        s->sangatuPicture = c.stagePicture;
        ASSERT_TRUE(t.tap("FileButton"));
        // The file opens ready for item taps, so this tap has to come before the character icons
        // are used.
        ASSERT_TRUE(t.tap("PersonNonActive"));
        ASSERT_TRUE(t.tap("Chara3icon(Clone)"));
        EXPECT_TRUE(s->bCharaSelect);
        EXPECT_EQ(s->strCharaSelectNum, "Chara3");
        ASSERT_TRUE(t.tap("Chara3icon(Clone)"));
        EXPECT_EQ(middleLayer(t), Names{c.view});
        // The text is still asked for by the entry's own key, even when the view is "Chara66"; the
        // stage's rule changes the picture and not the selection.
        EXPECT_TRUE(s->has("setCharaText(Chara3)"));
        EXPECT_EQ(s->count("setPicDetail"), 0) << "a character card has no detail picture";
        EXPECT_TRUE(s->bZmCharaSelect);
        EXPECT_FALSE(s->bZmItemSelect);
        EXPECT_EQ(s->iClickCount, 3);

        // The stage's picture name applies to the entry Chara3 alone, so Chara4 gets its own view
        // even where "Chara66" is in force.
        ASSERT_TRUE(t.tap("Chara4icon(Clone)"));
        t.run.frame();
        EXPECT_EQ(middleLayer(t), Names{"ZmChara_Chara4(Clone)"}) << "the card switches";
        EXPECT_EQ(lit(t.w, "Chara", 4), Names{"Chara4"});
    }
}

// A newly obtained item shows its zoom view through ItemManager, and its button takes it down.
TEST(ItemManager, TheZoomOfANewItemComesAndGoes) {
    MenuWorld t;
    t.enterStage(1);
    GameManager* g = t.gm();
    ItemManager* im = g->gameObject().getComponent<ItemManager>();
    im->setZmItem("Item4");
    EXPECT_TRUE(g->goZmItemBg->activeSelf());
    EXPECT_TRUE(g->bZmItem);
    EXPECT_EQ(im->strNowZmItemName, "Item4");
    ASSERT_TRUE(im->goZmItem);
    EXPECT_EQ(im->goZmItem->parent(), g->goMiddleObj.get());
    // The view is put under the middle layer, and its scale must be exactly one there, so that it
    // shows at its own size relative to that layer.
    EXPECT_EQ(im->goZmItem->localScale(), Vec3::one());

    EXPECT_EQ(g->gameObject().sendMessage("execZmItemOut"), 1);
    // No frame is run between the message and these checks, so the handle and the tag search must
    // already come up empty when the message returns. The background, the flag and the stored name
    // are reset in the same call.
    EXPECT_FALSE(im->goZmItem) << "the view carries \"ItemZm\" and goes";
    EXPECT_TRUE(t.tagged("ItemZm").empty());
    EXPECT_FALSE(g->goZmItemBg->activeSelf());
    EXPECT_FALSE(g->bZmItem);
    EXPECT_TRUE(im->strNowZmItemName.empty());
}
