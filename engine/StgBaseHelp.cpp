// The stage's pop-up menu (vibration toggle and the exits its buttons name) and the three-page
// help over a gray screen.
#include <algorithm>
#include <string>

#include "engine/GameManager.h"
#include "engine/StgBase.h"
#include "platform/core/World.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Sprite.h"
#include "services/AppManager.h"
#include "services/SpriteNames.h"

namespace {

constexpr const char* kPopUpMenu = "Title/PopUpStgMenu";
constexpr const char* kHelp = "Help/Help";
constexpr const char* kHelpNext = "HelpNext";
constexpr const char* kHelpReset = "HelpReset";
constexpr int kFirstHelpPage = 1;
constexpr int kLastHelpPage = SpriteName::kHelpPages;

}  // namespace

void StgBase::popUpMenuObj() {
    // A second menu would take the reference its close button clears, and the first would stay.
    if (goPopUpObj) return;
    playSound("button");
    setBottomObj(kPopUpMenu, goPopUpObj);
    if (AppManager* app = AppManager::instance()) app->chkVibe();
}

void StgBase::destroyPopUpMenu() {
    playSound("cancel");
    if (goPopUpObj) world().destroy(goPopUpObj.get());
    world().releaseUnusedAssets();
    goPopUpObj.reset();
}

void StgBase::showHelp() {
    // Stage 1 opens the help itself once; one already open is left as it is.
    if (goHelp) return;
    playSound("button");
    {
        GameManager* g = gm();
        platform::SceneObject* move = g ? g->goParrent.get() : nullptr;
        auto* collider = move ? move->getComponent<platform::BoxCollider>() : nullptr;
        bButtonsBeforeHelp = !collider || collider->enabled();
    }
    setGrayScreen();
    startGrayScreen();
    if (platform::Sprite* gray =
            goGrayScreen ? goGrayScreen->getComponent<platform::Sprite>() : nullptr)
        gray->setDepth(Depth::kHelpGray);
    setBottomObj(kHelp, goHelp);
}

void StgBase::setNextHelp(const Args& strArrArg) {
    const std::optional<int> step = argNumber(strArrArg, 0);
    if (!step) {
        world().log().error("setNextHelp: argument 0 is not a page step; the page stays");
        return;
    }
    playSound("button");
    int page = iHelpCounter + *step;
    // Scene data: a step past the pages shows the last one rather than a page that is not there.
    if (page < kFirstHelpPage || page > kLastHelpPage) {
        world().log().error("setNextHelp: page " + std::to_string(page) +
                            " is not one of the help's " + std::to_string(kLastHelpPage) +
                            " pages");
        page = std::clamp(page, kFirstHelpPage, kLastHelpPage);
    }
    iHelpCounter = page;
    if (!goHelpReset)
        goHelpReset = goHelp ? goHelp->findChild(kHelpReset) : world().find(kHelpReset);
    if (iHelpCounter == kLastHelpPage) {
        platform::SceneObject* next =
            goHelp ? goHelp->findChild(kHelpNext) : world().find(kHelpNext);
        if (next) next->setActive(false);
        if (platform::SceneObject* reset = goHelpReset.get()) {
            if (auto* sprite = reset->getComponent<platform::Sprite>()) sprite->setEnabled(true);
            if (auto* collider = reset->getComponent<platform::BoxCollider>())
                collider->setEnabled(true);
        }
    }
    if (platform::Sprite* picture = goHelp ? goHelp->getComponent<platform::Sprite>() : nullptr)
        picture->setSpriteName(SpriteName::kHelpPagePrefix + std::to_string(iHelpCounter));
}

void StgBase::resetHelp() {
    playSound("cancel");
    for (platform::ObjRef* o : {&goHelp, &goGrayScreen, &goHelpReset}) {
        if (*o) world().destroy(o->get());
        o->reset();
    }
    iHelpCounter = kFirstHelpPage;
    GameManager* g = gm();
    platform::SceneObject* talk = g ? g->C_TalkObj.goParrent.get() : nullptr;
    // A routine waiting with the buttons grey (a stage's first talk, a scene change) keeps them
    // grey: the help gives back only what it found.
    if (!bSearchMode && !(talk && talk->activeSelf()) && bButtonsBeforeHelp) setButtonColorDefult();
}
