/*
 * Plays the game-over scene and resets the stored progress on the way out. awake and start bring
 * up the picture, a short input block and the looping music; after that the scene waits for
 * moveTitleScene. That call locks the button and starts btnActOn, which fades picture and music,
 * wipes the store, writes the two stage counters back and loads the title.
 */
#include "scenes/GameOverManager.h"

#include "platform/core/World.h"
#include "scenes/SceneFlow.h"
#include "services/AppManager.h"
#include "services/PPManager.h"

namespace {
constexpr const char* kMusic = "kanasimi";
constexpr const char* kStartSound = "start";
}  // namespace

const platform::MessageTable& GameOverManager::messages() {
    static const platform::MessageTable table =
        platform::MessageTable(&Component::messages())
            .method("moveTitleScene", &GameOverManager::moveTitleScene)
            .routine("scGoAllNotActiveFalse", &GameOverManager::scGoAllNotActiveFalse)
            .routine("btnActOn", &GameOverManager::btnActOn);
    return table;
}

void GameOverManager::awake() {
    goSceneFadeOut = SceneFlow::place(world(), SceneFlow::kBlackFadeOut, goMiddleObj.get());
    SceneFlow::startAlphaTween(goSceneFadeOut.get(), kEntryFadeSeconds);
    SceneFlow::setActive(goAllNotActive, true);
    startRoutine("scGoAllNotActiveFalse");
}

void GameOverManager::start() {
    SceneFlow::registerSound(kMusic, enumSoundType::BGM, kMusicVolume, true);
    SceneFlow::registerSound(kStartSound, enumSoundType::SE, kSoundVolume, false);
    SceneFlow::play(kMusic);
}

platform::Routine GameOverManager::scGoAllNotActiveFalse() {
    co_await platform::waitSeconds(kBlockSeconds);
    SceneFlow::setActive(goAllNotActive, false);
}

void GameOverManager::moveTitleScene() {
    if (!bBtnActFlg) return;
    // Locked before the sound and the routine, so a double tap plays one sound and runs one wipe.
    bBtnActFlg = false;
    SceneFlow::play(kStartSound);
    startRoutine("btnActOn");
}

platform::Routine GameOverManager::btnActOn() {
    // This short pause, 0.21 s by default, keeps the picture unchanged for a moment after the tap
    // before the darkening starts.
    co_await platform::waitSeconds(fBtnWait);
    // From here goSceneFadeOut holds the closing overlay instead of the one placed in awake.
    goSceneFadeOut = SceneFlow::place(world(), SceneFlow::kBlackFadeIn, goMiddleObj.get());
    SceneFlow::startAlphaTween(goSceneFadeOut.get());
    SceneFlow::fadeOut(kMusic, kMusicFadeSeconds);
    co_await platform::waitSeconds(kLeaveSeconds);

    // The music fade and the wait both last 1 s, so the sounds are destroyed once the fade has had
    // its full time.
    SceneFlow::destroyAllSounds();
    AppManager* app = AppManager::instance();
    PPManager* pp = PPManager::instance();
    if (app && pp) {
        // Only the upper end is limited: a challenge number above kLastStage is lowered to it, and
        // smaller values, zero included, pass unchanged.
        if (app->iChallengeStgNum > SceneFlow::kLastStage)
            app->iChallengeStgNum = SceneFlow::kLastStage;
        // Copied before the wipe, so the value written back below does not depend on what
        // deleteAllPP does to the cached count.
        app->iClearStgNumber = pp->iClearStgNum;
        // Nothing of the lost stage survives; it stays the stage to play.
        pp->deleteAllPP();
        pp->setPP(SceneFlow::kClearKey, app->iClearStgNumber);
        // A challenge number of zero is not written back after the wipe.
        if (app->iChallengeStgNum != 0) pp->setPP(SceneFlow::kChallengeKey, app->iChallengeStgNum);
    } else {
        world().log().error(
            "GameOverManager: no AppManager or PPManager; the progress is left as it is");
    }
    SceneFlow::changeScene(world(), SceneFlow::kTitleScene);
    bBtnActFlg = true;
}
