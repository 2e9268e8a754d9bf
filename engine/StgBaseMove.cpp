// The move menu and the places: opening and closing the menu, its two pages, the move itself and
// the place background. The stages fill in which buttons show, what a move costs and what
// arriving does, through their hooks.
#include <string>
#include <vector>

#include "engine/GameManager.h"
#include "engine/StgBase.h"
#include "platform/core/World.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Sprite.h"
#include "services/AudioManager.h"

namespace {

// The arrival routine after a move waits this long (the stage's routine fades meanwhile).
constexpr float kMoveSeconds = 1.1f;

constexpr const char* kMenuTag = "ToMoveMenu";
constexpr const char* kMarkerTag = "NowPlacePanel";
constexpr const char* kPlaceBgTag = "NormalBg";
constexpr const char* kPickUpTag = "ItemBg";
constexpr const char* kGrayScreenTag = "GrayScreen";
constexpr const char* kFirstPage = "ToMoveStg1";
constexpr const char* kSecondPage = "ToMoveStg2";
constexpr const char* kPlaceBgFolder = "Bg_still/";
// Place numbers below this get a leading zero in the background's name ("Bg07").
constexpr int kTwoDigits = 10;

void showButton(platform::SceneObject* button) {
    if (!button) return;
    if (auto* sprite = button->getComponent<platform::Sprite>()) sprite->setEnabled(true);
    if (auto* collider = button->getComponent<platform::BoxCollider>()) collider->setEnabled(true);
}

// Every tap area of the open menu pages goes dead.
void freezeMenu(platform::World& world) {
    for (platform::SceneObject* page : world.findAllWithTag(kMenuTag)) {
        std::vector<platform::SceneObject*> open{page};
        while (!open.empty()) {
            platform::SceneObject* o = open.back();
            open.pop_back();
            for (auto* collider : o->getComponents<platform::BoxCollider>())
                collider->setEnabled(false);
            for (platform::SceneObject* child : o->children()) open.push_back(child);
        }
    }
}

}  // namespace

void StgBase::setMoveMenu() {
    // As the file: never in the middle of a talk, whatever colour the button was left in.
    if (talkOnScreen()) return;
    setMaskCollider(true);
    setMaskDepth(kMaskDepthMove);
    // The stage previews the move's cost on the power gauge. Closing gives back exactly what it
    // took: nothing for a stage that previews nothing, less for a gauge that had less left.
    const platform::Sprite* power = powerGauge();
    const float before = power ? power->fillAmount() : 0.0f;
    setMoveMenuPlace();
    power = powerGauge();
    const float after = power ? power->fillAmount() : before;
    fMoveMenuPreview = before > after ? before - after : 0.0f;
    showAdPanelCont();
}

void StgBase::setNextMoveMenu() {
    playSound("button");
    world().destroyWithTag(kMenuTag);
    world().destroyWithTag(kMarkerTag);
    setBottomObj(kSecondPage);
    if (bPlaceButton6) showButton(world().find("Place6"));
    if (bPlaceButton7) showButton(world().find("Place7"));
    setNowPlacePanelOpt();
    setNextMoveMenuOpt();
}

void StgBase::setBackMoveMenu() {
    playSound("button");
    world().destroyWithTag(kMenuTag);
    world().destroyWithTag(kMarkerTag);
    setBottomObj(kFirstPage);
    setPlaceButton();
    if (bNowStgPanelDisplay) setNowPlacePanel();
    // Page 2 exists, or the player could not have come back from it.
    setDownButton();
}

void StgBase::resetToMoveMenu() {
    playSound("cancel");
    world().destroyWithTag(kMenuTag);
    world().destroyWithTag(kMarkerTag);
    world().destroyWithTag(kGrayScreenTag);
    setButtonColorDefult();
    GameManager* g = gm();
    if (platform::Sprite* power = powerGauge())
        power->setFillAmount(power->fillAmount() + fMoveMenuPreview);
    fMoveMenuPreview = 0;
    if (g && g->goAdPanel && !g->goAdPanel->activeSelf()) g->goAdPanel->setActive(true);
}

void StgBase::moveStg(const Args& strArrArg) {
    // The place number is scene data: a button without a number moves nowhere.
    const std::optional<int> place = argNumber(strArrArg, 0);
    if (!place) {
        world().log().error("moveStg: the button's argument 0 is not a place number; no move");
        return;
    }
    // The pages stay on screen behind the fade until the new place shows: a second tap there
    // would move twice, and the close button would refund a cost the move is about to commit.
    freezeMenu(world());
    fMoveMenuPreview = 0;
    playSound("idou");
    if (AudioManager* audio = AudioManager::instance()) audio->_Stop(enumSoundType::BGM, false);
    playSound("tansaku");
    strNowBGM = "tansaku";
    world().destroyWithTag(kGrayScreenTag);
    world().destroyWithTag(kPickUpTag);
    iNowBg = *place;
    // The old place's figure stands until the new place shows: closing its talk menu meanwhile
    // must not give the buttons back. The stage's arrival routine lets go of them.
    holdButtonsUntilTalk();
    startRoutine("scMoveStg", kMoveSeconds);
    world().releaseUnusedAssets();
}

void StgBase::setObjBg(int iBgNo) {
    if (iBgNo < 0) return;
    strBgNo = std::string("Bg") + (iBgNo < kTwoDigits ? "0" : "") + std::to_string(iBgNo);
    world().destroyWithTag(kPlaceBgTag);
    world().destroyWithTag(kMenuTag);
    setBottomObj(kPlaceBgFolder + strBgNo);
    movePlaceOpt();
}

void StgBase::setInitItem() {
    for (platform::ObjRef* item : {&goItemOne, &goItemTwo, &goItemThree, &goItemFour, &goItemFive})
        item->reset();
}

// The names the menus' buttons reach: the move menu, the evidence file and its icons, search mode
// and the talk menu.
void StgBase::addMenuMessages(platform::MessageTable& table) {
    table.method("setMoveMenu", &StgBase::setMoveMenu)
        .method("setNextMoveMenu", &StgBase::setNextMoveMenu)
        .method("setBackMoveMenu", &StgBase::setBackMoveMenu)
        .method("resetToMoveMenu", &StgBase::resetToMoveMenu)
        .method("setItemActive", &StgBase::setItemActive)
        .method("setNextFileMenu", &StgBase::setNextFileMenu)
        .method("setBackFileMenu", &StgBase::setBackFileMenu)
        .method("resetToFileMenu", &StgBase::resetToFileMenu)
        .method("selectItem", &StgBase::selectItem)
        .method("selectChara", &StgBase::selectChara)
        .method("setSearchMode", &StgBase::setSearchMode)
        .method("resetToSearchMenu", &StgBase::resetToSearchMenu)
        .method("setTalkMenu", &StgBase::setTalkMenu);
}
