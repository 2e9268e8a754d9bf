/*
 * Runs the ending scene from a slow fade-in to the return to the title. awake starts the fade and
 * hangs setBgMethod on its end; setBgMethod then gives the background button its target and shows
 * the review pop-up. A tap reaches moveTitleScene by name through the message table, and that
 * starts btnActOn, which updates the cleared count, darkens the picture and changes the scene. The
 * flag bBtnActFlg lets one departure run at a time.
 */
#include "scenes/EndingManager.h"

#include "platform/core/World.h"
#include "platform/ui/AlphaTween.h"
#include "scenes/SceneFlow.h"
#include "services/AudioManager.h"
#include "services/PPManager.h"
#include "services/lib/BtnMng.h"

namespace {
constexpr const char* kButtonSound = "button";
constexpr const char* kBackToTitle = "moveTitleScene";
constexpr const char* kArmWayBack = "setBgMethod";
}  // namespace

// The table is built on the first call and extends the base component's table. Its strings must
// match the names given to startRoutine, invoke, setOnFinished and the button, because those calls
// look methods up by text.
const platform::MessageTable& EndingManager::messages() {
    static const platform::MessageTable table =
        platform::MessageTable(&Component::messages())
            .method("setBgMethod", &EndingManager::setBgMethod)
            .method("moveTitleScene", &EndingManager::moveTitleScene)
            .method("destroyPopUp", &EndingManager::destroyPopUp)
            .routine("scGoAllNotActiveFalse", &EndingManager::scGoAllNotActiveFalse)
            .routine("btnActOn", &EndingManager::btnActOn);
    return table;
}

void EndingManager::awake() {
    goSceneFadeOut = SceneFlow::place(world(), SceneFlow::kBlackFadeOut, goMiddleObj.get());
    // Nothing else ever arms the way back: without this the player could not leave the ending.
    if (platform::AlphaTween* fade =
            SceneFlow::startAlphaTween(goSceneFadeOut.get(), kEntryFadeSeconds))
        fade->setOnFinished(&gameObject(), kArmWayBack);
    else
        invoke(kArmWayBack, kEntryFadeSeconds);
    SceneFlow::setActive(goAllNotActive, true);
    // The blocker goes up before its timer starts. It comes down after 0.8 s, while the entry fade
    // still runs to 4 s, so input is free well before setBgMethod gives the background its target.
    startRoutine("scGoAllNotActiveFalse");
}

void EndingManager::start() {
    // Straight to the sound manager, as the application manager does.
    if (AudioManager* audio = AudioManager::instance())
        audio->SetSoundData(kButtonSound, enumSoundType::SE, false, kSoundVolume, false);
}

platform::Routine EndingManager::scGoAllNotActiveFalse() {
    co_await platform::waitSeconds(kBlockSeconds);
    SceneFlow::setActive(goAllNotActive, false);
}

void EndingManager::setBgMethod() {
    if (MyLib::BtnMng* bg = BgBtnMng.get())
        bg->strFuncName = kBackToTitle;
    else
        world().log().error(
            "EndingManager: no background button; the ending has no way back to the title");
    SceneFlow::setActive(goReviewPopUp, true);
}

void EndingManager::moveTitleScene() {
    if (!bBtnActFlg) return;
    SceneFlow::play(kButtonSound);
    // Cleared before the routine starts, so further taps during the 3 s wait return at the check
    // above and cannot start a second exit.
    bBtnActFlg = false;
    startRoutine("btnActOn");
}

platform::Routine EndingManager::btnActOn() {
    // Only a cached count of exactly 8 is raised to 9. A lower count stays as it is, and a count
    // already at 9 is not written again.
    if (PPManager* pp = PPManager::instance())
        if (pp->iClearStgNum == kLastStageBefore) pp->setPP(SceneFlow::kClearKey, kAllCleared);
    goSceneFadeIn = SceneFlow::place(world(), SceneFlow::kBlackFadeIn, goMiddleObj.get());
    // The fade lasts 3.5 s but the scene changes after 3 s, so the change comes half a second
    // before the tween would end.
    SceneFlow::startAlphaTween(goSceneFadeIn.get(), kExitFadeSeconds);
    co_await platform::waitSeconds(kLeaveSeconds);
    // The sound slots stay registered on this way; the title registers its own.
    SceneFlow::changeScene(world(), SceneFlow::kTitleScene);
    bBtnActFlg = true;
}

void EndingManager::destroyPopUp() {
    SceneFlow::setActive(goReviewPopUp, false);
}
