/*
 * Binds the component and field names found in scene data to C++ types and members. Each add()
 * call opens an entry for one type under a text name, and the chained field() calls tie further
 * names to that type's member pointers. Nothing is created here: the function fills the registry
 * it is given and keeps no state of its own.
 */
#include "scenes/SceneComponents.h"

#include "platform/core/Registry.h"
#include "platform/ui/Label.h"
#include "platform/ui/Sprite.h"
#include "scenes/EndingManager.h"
#include "scenes/GameOverManager.h"
#include "scenes/GameResultManager.h"
#include "scenes/GameStartManager.h"
#include "scenes/OpTypingText.h"
#include "scenes/Opening.h"
#include "scenes/TitleManager.h"
#include "services/lib/BtnMng.h"

void registerSceneComponents(platform::ComponentRegistry& registry) {
    // Renaming a member breaks the build here, but a changed string still compiles and no longer
    // matches the scene data. Keep the spelling of the strings, odd or not, in step with that
    // data.
    registry.add<Opening>("Opening")
        .field("goTyperText", &Opening::goTyperText)
        .field("goTap", &Opening::goTap)
        .field("uilOpText", &Opening::uilOpText)
        .field("goMiddleObj", &Opening::goMiddleObj);
    registry.add<OpTypingText>("OpTypingText").field("fIntervalQ", &OpTypingText::fIntervalQ);

    // Just the fields that come from scene data are listed. Handles such as goPopUpObj, goHelp and
    // the stage buttons are left out because TitleManager fills them while it runs. Listing
    // fBtnWait lets a scene replace its default of 0.21 seconds.
    registry.add<TitleManager>("TitleManager")
        .field("goTitleLogo", &TitleManager::goTitleLogo)
        .field("goParticle", &TitleManager::goParticle)
        .field("goSetParrent", &TitleManager::goSetParrent)
        .field("goSetHelpParrent", &TitleManager::goSetHelpParrent)
        .field("goAllNotActive", &TitleManager::goAllNotActive)
        .field("goBtnStart", &TitleManager::goBtnStart)
        .field("goPanel01", &TitleManager::goPanel01)
        .field("fBtnWait", &TitleManager::fBtnWait);

    registry.add<GameStartManager>("GameStartManager")
        .field("goBtoomObj", &GameStartManager::goBtoomObj)
        .field("goMiddleObj", &GameStartManager::goMiddleObj)
        .field("goAllNotActive", &GameStartManager::goAllNotActive)
        .field("goSceneFadeOut", &GameStartManager::goSceneFadeOut)
        .field("uisStageTitle", &GameStartManager::uisStageTitle);

    registry.add<GameResultManager>("GameResultManager")
        .field("goBtoomObj", &GameResultManager::goBtoomObj)
        .field("goMiddleObj", &GameResultManager::goMiddleObj)
        .field("goAllNotActive", &GameResultManager::goAllNotActive)
        .field("uisStageTitle", &GameResultManager::uisStageTitle)
        .field("GC_GameResultManager", &GameResultManager::GC_GameResultManager);

    registry.add<GameOverManager>("GameOverManager")
        .field("fBtnWait", &GameOverManager::fBtnWait)
        .field("goMiddleObj", &GameOverManager::goMiddleObj)
        .field("goAllNotActive", &GameOverManager::goAllNotActive);

    registry.add<EndingManager>("EndingManager")
        .field("goMiddleObj", &EndingManager::goMiddleObj)
        .field("goReviewPopUp", &EndingManager::goReviewPopUp)
        .field("goAllNotActive", &EndingManager::goAllNotActive)
        .field("BgBtnMng", &EndingManager::BgBtnMng);
}
