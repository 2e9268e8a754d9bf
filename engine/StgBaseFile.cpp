// The evidence file and its card view: two tabs (items, characters) of two pages of twelve
// icons, the page cursors, closing, and the selection machine of the icons (a first tap selects,
// a second tap on the same icon opens its card, a tap on another icon moves the selection or
// switches the card). What a stage adds when the file opens or closes lives in its hooks.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/GameManager.h"
#include "engine/ItemManager.h"
#include "engine/StgBase.h"
#include "platform/core/World.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/PositionTween.h"
#include "platform/ui/Sprite.h"
#include "services/lib/MyMethod.h"

namespace {

constexpr const char* kFileTag = "ToFileMenu";
constexpr const char* kItemIconTag = "Item";
constexpr const char* kCharaIconTag = "CharaIcon";
constexpr const char* kGrayScreenTag = "GrayScreen";
constexpr const char* kIconSuffix = "icon";
constexpr const char* kCloneSuffix = "icon(Clone)";
constexpr const char* kHighlight = "/select";
constexpr const char* kItemZoomFolder = "ZmItem/ZmItem_";
constexpr const char* kCharaZoomFolder = "ZmChara/ZmChara_";
constexpr const char* kSangatuEntry = "Chara3";
// The first layout after the file opens slides each icon up into its slot by this much.
constexpr float kSlideInRise = 57.37f;

static_assert(StgBase::kIconSlots == ItemManager::kIconSlots,
              "a page has as many icons as ItemManager has slots");

// The selection steps of the card view.
constexpr int kNothingSelected = 1;
constexpr int kIconSelected = 2;
constexpr int kCardOpen = 3;

void setSpriteEnabled(platform::SceneObject* o, bool on) {
    if (auto* sprite = o ? o->getComponent<platform::Sprite>() : nullptr) sprite->setEnabled(on);
}

void setButtonShown(platform::SceneObject* o, bool on) {
    if (!o) return;
    setSpriteEnabled(o, on);
    if (auto* collider = o->getComponent<platform::BoxCollider>()) collider->setEnabled(on);
}

void setActive(const platform::ObjRef& o, bool on) {
    if (o) o->setActive(on);
}

void destroyAndClear(platform::World& world, platform::ObjRef& ref) {
    if (ref) world.destroy(ref.get());
    ref.reset();
}

// The two tabs differ only in where their icons come from and which fields follow the icon
// last placed.
struct IconKind {
    const char* folder;
    platform::ObjRef StgBase::*icon;
    platform::Ref<platform::PositionTween> StgBase::*tween;
    bool StgBase::*slideIn;
};

const IconKind kItems{"Item/", &StgBase::goItem, &StgBase::twpItem, &StgBase::bFirstFileMenu};
const IconKind kCharas{"Chara/", &StgBase::goCharaIcon, &StgBase::twpChara,
                       &StgBase::bPersonFirstForTeiji};

}  // namespace

// ---- opening, tabs and pages ------------------------------------------------------------------

void StgBase::setFileMenu() {
    // The main buttons lie above the talk's mask: a button some path left white must not open
    // the file in the middle of a talk (a present step hides the talk before it opens the file).
    if (talkOnScreen()) return;
    setMaskCollider(true);
    setMaskDepth(kMaskDepthFile);
    setFileMenuOpt();
    showAdPanelCont();
}

platform::SceneObject* StgBase::fileObject(platform::ObjRef& cache, const char* name) {
    // Each newly placed file brings new objects: a cache that has gone is looked up again.
    if (!cache) cache = world().find(name);
    return cache.get();
}

void StgBase::setPersonActive() {
    playSound("button");
    setSpriteEnabled(fileObject(goPersonButton, "Person"), true);
    setButtonShown(fileObject(goPersonNonActButton, "PersonNonActive"), false);
    setSpriteEnabled(fileObject(goItemButton, "Item"), false);
    // The tab left behind takes taps again, as the other tab's button does.
    setButtonShown(fileObject(goItemNonActButton, "ItemNonActive"), true);
    world().destroyWithTag(kItemIconTag);
    // Already on this tab (present mode opens it from code): lay out afresh, never twice over.
    world().destroyWithTag(kCharaIconTag);
    setFirstCharaBox();
    if (static_cast<int>(listChara.size()) <= kIconSlots)
        resetDownButton();
    else
        setDownButton();
    resetUpButton();
    bItemMenuActive = false;
    bPersonMenuActive = true;
    goTmp.reset();
    iClickCount = kNothingSelected;
    bItemSelect = false;
    setMaskDepth(kMaskDepthTalk);
    chkItemSelected();
}

void StgBase::setItemActive() {
    playSound("button");
    // The tab shown takes no taps: its hidden button would otherwise lay the icons out again
    // over the ones already there.
    setButtonShown(fileObject(goItemNonActButton, "ItemNonActive"), false);
    setSpriteEnabled(fileObject(goItemButton, "Item"), true);
    setSpriteEnabled(fileObject(goPersonButton, "Person"), false);
    setButtonShown(fileObject(goPersonNonActButton, "PersonNonActive"), true);
    world().destroyWithTag(kCharaIconTag);
    world().destroyWithTag(kItemIconTag);
    setFirstItemBox();
    if (static_cast<int>(listItem.size()) <= kIconSlots)
        resetDownButton();
    else
        setDownButton();
    resetUpButton();
    bPersonMenuActive = false;
    bItemMenuActive = true;
    goTmp.reset();
    iClickCount = kNothingSelected;
    bCharaSelect = false;
    setMaskDepth(kMaskDepthTalk);
    chkItemSelected();
}

void StgBase::setNextFileMenu() {
    playSound("button");
    if (bItemMenuActive) {
        world().destroyWithTag(kItemIconTag);
        setSecondItemBox();
        destroyAndClear(world(), goSelectItem);
        destroyAndClear(world(), goSelectItemBefore);
    } else {
        world().destroyWithTag(kCharaIconTag);
        setSecondCharaBox();
        destroyAndClear(world(), goSelectChara);
        destroyAndClear(world(), goSelectCharaBefore);
    }
    world().releaseUnusedAssets();
    setUpButton();
    resetDownButton();
    iClickCount = kNothingSelected;
    goTmp.reset();
    chkItemSelected();
    setMaskDepth(kMaskDepthTalk);
}

void StgBase::setBackFileMenu() {
    playSound("button");
    if (bItemMenuActive) {
        world().destroyWithTag(kItemIconTag);
        setFirstItemBox();
    } else {
        world().destroyWithTag(kCharaIconTag);
        setFirstCharaBox();
    }
    world().releaseUnusedAssets();
    resetUpButton();
    setDownButton();
    iClickCount = kNothingSelected;
    goTmp.reset();
    chkItemSelected();
    setMaskDepth(kMaskDepthTalk);
}

void StgBase::resetToFileMenu() {
    GameManager* g = gm();
    if (g && g->goAdPanel && !g->goAdPanel->activeSelf()) g->goAdPanel->setActive(true);
    playSound("cancel");
    // In search mode the place's spots must take taps again; elsewhere the mask goes back to idle.
    if (g && g->goSearchFrame && g->goSearchFrame->activeSelf())
        setMaskCollider(false);
    else
        setMaskDepth(kMaskDepthIdle);
    for (const char* tag : {kFileTag, kGrayScreenTag, kItemIconTag, kCharaIconTag})
        world().destroyWithTag(tag);
    for (platform::ObjRef* ref : {&goSelectItem, &goSelectItemBefore, &goSelectChara,
                                  &goSelectCharaBefore, &goItemBoxSelect, &goCharaBoxSelect})
        destroyAndClear(world(), *ref);
    world().releaseUnusedAssets();
    iClickCount = kNothingSelected;
    strItemSelectNum.clear();
    setButtonColorDefult();
    bPersonMenuActive = false;
    bFileMenuActive = false;
    bItemMenuActive = true;
    resetToFileMenuOpt();
    bTeijiMode = false;
    bFileUseFlg = false;
    bItemSelect = false;
    bCharaSelect = false;
}

// ---- layouts ------------------------------------------------------------------------------------

void StgBase::setFirstItemBox() {
    for (size_t i = 0; i < listItem.size(); ++i) {
        if (static_cast<int>(i) >= kIconSlots) {
            setDownButton();
            break;
        }
        setItem(listItem[i], static_cast<int>(i));
    }
    bFirstFileMenu = false;
}

void StgBase::setFirstCharaBox() {
    for (size_t i = 0; i < listChara.size(); ++i) {
        if (static_cast<int>(i) >= kIconSlots) {
            setDownButton();
            break;
        }
        setChara(listChara[i], static_cast<int>(i));
    }
    bPersonFirstForTeiji = false;
}

void StgBase::setSecondItemBox() {
    laySecondPage(listItem, &StgBase::setItem, "items");
}
void StgBase::setSecondCharaBox() {
    laySecondPage(listChara, &StgBase::setChara, "characters");
}

void StgBase::laySecondPage(const std::vector<std::string>& list,
                            void (StgBase::*place)(const std::string&, int), const char* what) {
    // Page 2 has twelve slots; a longer list would run past them.
    const int shown = std::min(static_cast<int>(list.size()), kMaxFileBox);
    if (static_cast<int>(list.size()) > kMaxFileBox)
        world().log().error(std::string("evidence file: ") + std::to_string(list.size()) + " " +
                            what + " filed; the file shows the first " +
                            std::to_string(kMaxFileBox));
    for (int i = 0; i + kIconSlots < shown; ++i)
        (this->*place)(list[static_cast<size_t>(i) + kIconSlots], i);
}

void StgBase::setItem(const std::string& iconName, int iconNum) {
    placeIcon(iconName, iconNum, true);
}
void StgBase::setChara(const std::string& iconName, int iconNum) {
    placeIcon(iconName, iconNum, false);
}

void StgBase::placeIcon(const std::string& key, int slot, bool item) {
    const IconKind& kind = item ? kItems : kCharas;
    const ItemManager* im = GC_ItemManager.get();
    if (slot < 0 || slot >= kIconSlots || !im) {
        world().log().error("evidence file: no icon slot " + std::to_string(slot) + " for \"" +
                            key + "\"");
        return;
    }
    platform::SceneObject* icon =
        MyLib::MyMethod::setInstantiate(world(), kind.folder + key + kIconSuffix);
    this->*kind.icon = icon;
    this->*kind.tween = nullptr;
    if (!icon) return;
    GameManager* g = gm();
    MyLib::MyMethod::setParrent(icon, g ? g->goBottomObj.get() : nullptr, platform::Vec3::one(),
                                platform::Vec3());
    const platform::Vec3 at = im->v3ArrIconPosition[static_cast<size_t>(slot)];
    auto* tween = icon->getComponent<platform::PositionTween>();
    if (!tween) {
        icon->setLocalPosition(at);
        return;
    }
    this->*kind.tween = tween;
    const float rise = this->*kind.slideIn ? kSlideInRise : 0.0f;
    tween->setFrom(platform::Vec3(at.x, at.y - rise, tween->from().z));
    tween->setTo(platform::Vec3(at.x, at.y, tween->to().z));
    tween->setEnabled(true);
}

// ---- page cursors -------------------------------------------------------------------------------

void StgBase::setDownButton() {
    setButtonShown(fileObject(goDownCursor, "DownCursor"), true);
}
void StgBase::resetDownButton() {
    setButtonShown(fileObject(goDownCursor, "DownCursor"), false);
}
void StgBase::setUpButton() {
    setButtonShown(fileObject(goUpCursor, "UpCursor"), true);
}
void StgBase::resetUpButton() {
    setButtonShown(fileObject(goUpCursor, "UpCursor"), false);
}

// ---- the card view ------------------------------------------------------------------------------

void StgBase::selectItem(const Args& StrArrArg) {
    selectEntry(StrArrArg, true);
}
void StgBase::selectChara(const Args& StrArrArg) {
    selectEntry(StrArrArg, false);
}

void StgBase::selectEntry(const Args& args, bool item) {
    if (args.empty() || args[0].empty()) {
        world().log().error(std::string(item ? "selectItem" : "selectChara") +
                            ": the icon's button names no entry; nothing selected");
        return;
    }
    const std::string& key = args[0];
    platform::ObjRef& highlight = item ? goItemBoxSelect : goCharaBoxSelect;
    platform::ObjRef& first = item ? goSelectItem : goSelectChara;
    platform::ObjRef& before = item ? goSelectItemBefore : goSelectCharaBefore;
    std::string& selected = item ? strItemSelectNum : strCharaSelectNum;

    highlight = world().find(key + kCloneSuffix + kHighlight);
    if (!first) first = world().find(key + kCloneSuffix);
    if (!before && !selected.empty()) before = world().find(selected + kCloneSuffix);

    const bool sameKey = key == selected;
    if (iClickCount == kNothingSelected) {
        playSound("button");
        setSpriteEnabled(highlight.get(), true);
        selected = key;
        goTmp = highlight;
        iClickCount = kIconSelected;
        setMask();
        (item ? bItemSelect : bCharaSelect) = true;
    } else if (iClickCount == kIconSelected && !sameKey) {
        playSound("button");
        setSpriteEnabled(goTmp.get(), false);
        setSpriteEnabled(highlight.get(), true);
        selected = key;
        goTmp = highlight;
    } else if (iClickCount == kIconSelected) {
        playSound("button");
        if (!goGrayScreen) {
            setGrayScreen();
            startGrayScreen();
        }
        openCard(key, item);
        if (GameManager* g = gm()) setActive(g->goBatuButton, true);
        setFileButtonColor();
        selected = key;
        (item ? bZmItemSelect : bZmCharaSelect) = true;
        goTmp = highlight;
        iClickCount = kCardOpen;
    } else if (iClickCount == kCardOpen && !sameKey) {
        playSound("button");
        setSpriteEnabled(goTmp.get(), false);
        setSpriteEnabled(highlight.get(), true);
        goTmp = highlight;
        ItemManager* im = GC_ItemManager.get();
        if (im) {
            destroyAndClear(world(), item ? im->goZmItemTmp : im->goZmCharaTmp);
            world().releaseUnusedAssets();
        }
        openCard(key, item);
        selected = key;
    }
    // At the card step a tap on the same icon does nothing.
}

void StgBase::openCard(const std::string& key, bool item) {
    GameManager* g = gm();
    if (g) setActive(g->goZmItemBg, true);
    std::string picture = key;
    if (!item && key == kSangatuEntry && traits.laterChara3Picture) picture = setForSangatuTaiou();
    platform::ObjRef view = MyLib::MyMethod::setInstantiate(
        world(), (item ? kItemZoomFolder : kCharaZoomFolder) + picture);
    if (ItemManager* im = GC_ItemManager.get()) (item ? im->goZmItem : im->goZmChara) = view;
    if (item) {
        setItemText(key);
        setPicDetail(key);
    } else {
        setCharaText(key);
    }
    g = gm();
    MyLib::MyMethod::setParrent(view.get(), g ? g->goMiddleObj.get() : nullptr);
    if (ItemManager* im = GC_ItemManager.get()) (item ? im->goZmItemTmp : im->goZmCharaTmp) = view;
}
