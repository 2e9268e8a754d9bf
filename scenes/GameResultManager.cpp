/*
 * Shows the card of the stage just cleared and leads on to the next stage or the title. awake
 * blocks input and places the black overlay, start plays the jingle and fades the overlay, and
 * scSceneFadeOut removes it and opens input. Both exits go through beginLeaving and placeExitFade
 * and then wait in their own routine; they differ in the target scene and in whether the challenge
 * number is refreshed.
 */
#include "scenes/GameResultManager.h"

#include <string>

#include "platform/core/World.h"
#include "platform/ui/Sprite.h"
#include "scenes/SceneFlow.h"
#include "services/AppManager.h"
#include "services/PPManager.h"

namespace {
constexpr const char* kJingle = "stageClear";
constexpr const char* kButtonSound = "button";
}  // namespace

const platform::MessageTable& GameResultManager::messages() {
    static const platform::MessageTable table =
        platform::MessageTable(&Component::messages())
            .method("moveNextGame", &GameResultManager::moveNextGame)
            .method("moveTitleScene", &GameResultManager::moveTitleScene)
            .method("openAdWall", &GameResultManager::openAdWall)
            .method("changeStageTitleSprite", &GameResultManager::changeStageTitleSprite)
            .routine("scSceneFadeOut", &GameResultManager::scSceneFadeOut)
            .routine("scMoveNextGame", &GameResultManager::scMoveNextGame)
            .routine("scMoveTitleScene", &GameResultManager::scMoveTitleScene);
    return table;
}

void GameResultManager::awake() {
    // Input is blocked from awake on, so no button can start an exit while the opening fade still
    // uses goSceneFadeOut.
    SceneFlow::setActive(goAllNotActive, true);
    goSceneFadeOut = SceneFlow::place(world(), SceneFlow::kBlackFadeOut, goMiddleObj.get());
}

void GameResultManager::start() {
    SceneFlow::registerSound(kJingle, enumSoundType::BGM, kJingleVolume, false);
    SceneFlow::registerSound(kButtonSound, enumSoundType::SE, kSoundVolume, false);
    SceneFlow::play(kJingle);
    SceneFlow::startAlphaTween(goSceneFadeOut.get());
    startRoutine("scSceneFadeOut");
    changeStageTitleSprite();
}

// The clear has already raised the stage number: the card is the stage just cleared.
void GameResultManager::changeStageTitleSprite() {
    const AppManager* app = AppManager::instance();
    // A challenge number of 4 gives 3, so the sprite name ends in 3. Without an AppManager the
    // first stage's card is shown.
    const int cleared = app ? app->iChallengeStgNum - 1 : SceneFlow::kFirstStage;
    if (platform::Sprite* card = uisStageTitle.get())
        card->setSpriteName(kCardPrefix + std::to_string(cleared));
}

platform::Routine GameResultManager::scSceneFadeOut() {
    co_await platform::waitSeconds(kBlockSeconds);
    // The overlay is destroyed and unused assets are released while input is still blocked; the
    // blocker comes down as the last step.
    SceneFlow::destroy(world(), goSceneFadeOut);
    world().releaseUnusedAssets();
    SceneFlow::setActive(goAllNotActive, false);
}

// The blocker is this scene's guard against a second tap, as there is no flag here. It is not
// lowered again on either way out. The routine argument must be a name registered in messages().
void GameResultManager::beginLeaving(const char* routine) {
    SceneFlow::setActive(goAllNotActive, true);
    SceneFlow::play(kButtonSound);
    startRoutine(routine);
}

void GameResultManager::placeExitFade() {
    // The opening overlay was destroyed in scSceneFadeOut, so the field is free to hold the exit
    // overlay. This one is placed with goBtoomObj, not goMiddleObj.
    goSceneFadeOut = SceneFlow::place(world(), SceneFlow::kBlackFadeIn, goBtoomObj.get());
    SceneFlow::startAlphaTween(goSceneFadeOut.get());
}

void GameResultManager::moveNextGame() {
    beginLeaving("scMoveNextGame");
}

void GameResultManager::moveTitleScene() {
    beginLeaving("scMoveTitleScene");
}

void GameResultManager::openAdWall() {}

platform::Routine GameResultManager::scMoveNextGame() {
    placeExitFade();
    co_await platform::waitSeconds(kLeaveSeconds);
    // The references are dropped after the wait, when the fade no longer needs them and just
    // before the scene goes.
    goBtoomObj.reset();
    goAllNotActive.reset();
    goSceneFadeOut.reset();
    SceneFlow::destroyAllSounds();
    AppManager* app = AppManager::instance();
    const PPManager* pp = PPManager::instance();
    // The next stage comes from PPManager's cached number, not from the AppManager value the card
    // used. If either manager is absent, the AppManager number stays as it was.
    if (app && pp) {
        // The stage-clear shortcut in stage 9 leaves the next stage at 10, which does not exist.
        app->iChallengeStgNum =
            SceneFlow::clampStage(world(), pp->iChallengeStgNum, "GameResultManager");
    }
    SceneFlow::changeScene(world(), SceneFlow::kGameStartScene);
}

// Unlike the way to the next stage, this one leaves the challenge number alone.
platform::Routine GameResultManager::scMoveTitleScene() {
    placeExitFade();
    co_await platform::waitSeconds(kLeaveSeconds);
    goBtoomObj.reset();
    goAllNotActive.reset();
    goSceneFadeOut.reset();
    SceneFlow::destroyAllSounds();
    SceneFlow::changeScene(world(), SceneFlow::kTitleScene);
}
