/*
 * Shows the intro card of the coming stage and decides which scene follows it. awake settles on
 * one stage number and shares it between AppManager and PPManager, and start uses it for the card
 * while the overlay fades and input is blocked. moveNextGame then blocks input again and starts
 * scMoveNextGame, which either leaves the store alone and opens the opening, or clears the store
 * down to the two counters and opens the Game scene.
 */
#include "scenes/GameStartManager.h"

#include <string>

#include "platform/core/World.h"
#include "platform/ui/Sprite.h"
#include "scenes/SceneFlow.h"
#include "services/AppManager.h"
#include "services/PPManager.h"

namespace {
constexpr const char* kJingle = "stageStart";
constexpr const char* kStartSound = "start";
}  // namespace

const platform::MessageTable& GameStartManager::messages() {
    static const platform::MessageTable table =
        platform::MessageTable(&Component::messages())
            .method("moveNextGame", &GameStartManager::moveNextGame)
            .method("changeStageTitleSprite", &GameStartManager::changeStageTitleSprite)
            .routine("scSceneFadeOut", &GameStartManager::scSceneFadeOut)
            .routine("scMoveNextGame", &GameStartManager::scMoveNextGame);
    return table;
}

// The number is clamped here, not in start, because start picks the card from it and the exit
// routine later compares it with the first stage.
void GameStartManager::awake() {
    AppManager* app = AppManager::instance();
    PPManager* pp = PPManager::instance();
    if (app && pp) {
        // The Game scene has no stage outside 1..9: the card and the stage agree on one in range.
        app->iChallengeStgNum =
            SceneFlow::clampStage(world(), app->iChallengeStgNum, "GameStartManager");
        // The cache only; the stage's start-up writes it (and the exit below on a wipe).
        pp->iChallengeStgNum = app->iChallengeStgNum;
    } else {
        world().log().error(
            "GameStartManager: no AppManager or PPManager; the stage is not handed on");
    }
    SceneFlow::setActive(goAllNotActive, true);
}

void GameStartManager::start() {
    SceneFlow::registerSound(kJingle, enumSoundType::BGM, kJingleVolume, false);
    SceneFlow::registerSound(kStartSound, enumSoundType::SE, kSoundVolume, false);
    SceneFlow::play(kJingle);
    // The opening overlay is an object the scene already holds, so it is switched on instead of
    // being placed.
    SceneFlow::setActive(goSceneFadeOut, true);
    SceneFlow::startAlphaTween(goSceneFadeOut.get());
    startRoutine("scSceneFadeOut");
    changeStageTitleSprite();
}

void GameStartManager::changeStageTitleSprite() {
    const AppManager* app = AppManager::instance();
    if (platform::Sprite* card = uisStageTitle.get())
        card->setSpriteName(kCardPrefix +
                            std::to_string(app ? app->iChallengeStgNum : SceneFlow::kFirstStage));
}

platform::Routine GameStartManager::scSceneFadeOut() {
    co_await platform::waitSeconds(kBlockSeconds);
    SceneFlow::setActive(goAllNotActive, false);
}

void GameStartManager::moveNextGame() {
    // Raising the blocker first keeps a second tap from starting another exit during the 1 s wait.
    SceneFlow::setActive(goAllNotActive, true);
    SceneFlow::play(kStartSound);
    startRoutine("scMoveNextGame");
}

platform::Routine GameStartManager::scMoveNextGame() {
    // The field now points to a newly placed overlay; the one used for the opening fade is no
    // longer referenced here.
    goSceneFadeOut = SceneFlow::place(world(), SceneFlow::kBlackFadeIn, goBtoomObj.get());
    SceneFlow::startAlphaTween(goSceneFadeOut.get());
    SceneFlow::fadeOut(kJingle, kJingleFadeSeconds);
    co_await platform::waitSeconds(kLeaveSeconds);

    goBtoomObj.reset();
    goAllNotActive.reset();
    goSceneFadeOut.reset();
    SceneFlow::destroyAllSounds();
    AppManager* app = AppManager::instance();
    PPManager* pp = PPManager::instance();
    const int stage = app ? app->iChallengeStgNum : SceneFlow::kFirstStage;
    // Read before any wipe, since deleteAllPP would take the stored start mark with it. Without a
    // PPManager the game counts as not in progress.
    const bool inProgress = pp && pp->getPPFirstStart(SceneFlow::kStartKey) != 0;
    const char* scene = SceneFlow::kOpeningScene;  // a new game's stage 1: the store stays
    // Stage 1 with no start mark goes to the opening with the store untouched. Stage 1 with a
    // mark, or stage 4 with or without one, goes to the Game scene and has its store cleared
    // first.
    if (inProgress || stage != SceneFlow::kFirstStage) {
        scene = SceneFlow::kGameScene;
        if (pp) {
            // Both counters are read from the cached fields after the wipe, so this order relies
            // on deleteAllPP leaving those fields alone. The challenge number there is the clamped
            // one from awake.
            pp->deleteAllPP();
            // Written back at once rather than by the stage's start-up two scenes later, so a
            // kill in between cannot lose the cleared count.
            pp->setPP(SceneFlow::kChallengeKey, pp->iChallengeStgNum);
            pp->setPP(SceneFlow::kClearKey, pp->iClearStgNum);
        }
    }
    SceneFlow::changeScene(world(), scene);
}
