// The ways out of the Game scene (stage clear, ending, game over, title, reset, the two debug
// jumps to the result), and the names the modes, the power gauge, the exits and the help answer.
#include <string>

#include "engine/GameManager.h"
#include "engine/StgBase.h"
#include "engine/TypingText.h"
#include "platform/core/World.h"
#include "platform/ui/Sprite.h"
#include "services/AppManager.h"
#include "services/AudioManager.h"
#include "services/PPManager.h"

namespace {

constexpr float kEndStgSeconds = 5.0f;
constexpr float kEndingSeconds = 4.0f;
constexpr float kGameOverSeconds = 4.0f;
// Every exit that fades waits this long on black before the scene changes.
constexpr float kBlackSeconds = 1.0f;
// startEndStg waits for the line being typed in steps of this.
constexpr float kRetrySeconds = 0.5f;

constexpr const char* kResultScene = "GameResult";
constexpr const char* kEndingScene = "Endding";
constexpr const char* kGameOverScene = "GameOver";
constexpr const char* kTitleScene = "Title";
constexpr const char* kClearKey = "ClearStgNum";
constexpr const char* kChallengeKey = "ChallengeStgNum";
constexpr const char* kStartKey = "Start";

void freeAllSounds() {
    if (AudioManager* audio = AudioManager::instance()) audio->_ALLSoundDestroy();
}

void changeScene(platform::World& world, const char* scene) {
    if (AppManager* app = AppManager::instance())
        app->changeSceneThroughLoad(scene);
    else
        world.log().error(std::string("StgBase: no AppManager; cannot leave for \"") + scene +
                          "\"");
}

// The last steps of the exits that fade: free what nothing uses, free every sound slot, go.
void leaveFor(platform::World& world, const char* scene) {
    world.releaseUnusedAssets();
    freeAllSounds();
    changeScene(world, scene);
}

}  // namespace

void StgBase::addModeMessages(platform::MessageTable& table) {
    // Buttons of the Game scene and of the templates the modes place.
    table.method("setWrongMode", &StgBase::setWrongMode)
        .method("setWrongModePos", &StgBase::setWrongModePos)
        .method("InitWrongUseObj", &StgBase::InitWrongUseObj)
        .method("callOrvidAdVideo", &StgBase::callOrvidAdVideo)
        .method("destroyOrvidAdVideo", &StgBase::destroyOrvidAdVideo)
        .method("destroyOrvidAdVideoComp", &StgBase::destroyOrvidAdVideoComp)
        .method("showAdPanel", &StgBase::showAdPanel)
        .method("startTitle", &StgBase::startTitle)
        .method("resetSaveData", &StgBase::resetSaveData)
        .method("startEndStg", &StgBase::startEndStg)
        .method("startClear", &StgBase::startClear)
        .method("popUpMenuObj", &StgBase::popUpMenuObj)
        .method("destroyPopUpMenu", &StgBase::destroyPopUpMenu)
        .method("showHelp", &StgBase::showHelp)
        .method("setNextHelp", &StgBase::setNextHelp)
        .method("resetHelp", &StgBase::resetHelp);
    // Delayed calls by name (retries while a line types).
    table.method("setCmButtonCont", &StgBase::setCmButtonCont)
        .method("showAdOrvidVideoFirstLoad", &StgBase::showAdOrvidVideoFirstLoad);
    table.routine("scAdOrvidVideo", &StgBase::scAdOrvidVideo)
        .routine("scAdClose", &StgBase::scAdClose)
        .routine("scStartTitle", &StgBase::scStartTitle);
}

// ---- stage clear and ending
// ----------------------------------------------------------------------

void StgBase::setAllNotActive(bool bShow) {
    if (GameManager* g = gm()) {
        if (platform::SceneObject* blocker = g->goAllNotActive.get()) blocker->setActive(bShow);
    }
}

void StgBase::setEndStg() {
    setEndStgAfter(kEndStgSeconds);
}

void StgBase::setEndStgAfter(float fTime) {
    // A "StgEnd" row reached again must not raise the stage a second time or leave twice.
    if (bStgEndStarted) return;
    bStgEndStarted = true;
    setAllNotActive(true);
    // Saved before the wait, so a clear survives the application stopping during it.
    saveStageClear();
    startRoutine("scEndStg", fTime);
}

void StgBase::saveStageClear() {
    if (bStgClearSaved) return;
    AppManager* app = AppManager::instance();
    PPManager* pp = PPManager::instance();
    if (!app || !pp) {
        world().log().error("StgBase: no AppManager or PPManager; the clear is not saved");
        return;
    }
    bStgClearSaved = true;
    // One save: a stop in between must not leave the next stage marked as in progress.
    const PPManager::Batch together(pp);
    if (pp->iClearStgNum < app->iChallengeStgNum) pp->setPP(kClearKey, app->iChallengeStgNum);
    app->iChallengeStgNum += 1;
    pp->setPP(kChallengeKey, app->iChallengeStgNum);
    pp->deletePP(kStartKey);
}

void StgBase::startEnding() {
    setAllNotActive(true);
    startRoutine("scEndingStart", kEndingSeconds);
}

platform::Routine StgBase::scEndStg(float f) {
    co_await platform::waitSeconds(f);
    setFadeIn();
    startFadeIn();
    co_await platform::waitSeconds(kBlackSeconds);
    leaveFor(world(), kResultScene);
}

platform::Routine StgBase::scEndingStart(float f) {
    co_await platform::waitSeconds(f);
    setFadeIn();
    startFadeIn();
    co_await platform::waitSeconds(kBlackSeconds);
    leaveFor(world(), kEndingScene);
}

platform::Routine StgBase::scGameOver(float f) {
    co_await platform::waitSeconds(f);
    setFadeIn();
    startFadeIn();
    co_await platform::waitSeconds(kBlackSeconds);
    leaveFor(world(), kResultScene);
}

// ---- game over
// -------------------------------------------------------------------------------------

platform::Routine StgBase::scStartGameOver() {
    co_await platform::waitSeconds(kGameOverSeconds);
    setFadeIn();
    startFadeIn();
    co_await platform::waitSeconds(kBlackSeconds);
    leaveFor(world(), kGameOverScene);
}

// ---- title and reset
// ---------------------------------------------------------------------------------

void StgBase::startTitle() {
    startRoutine("scStartTitle");
}

platform::Routine StgBase::scStartTitle() {
    PPManager* pp = PPManager::instance();
    const platform::Sprite* hidden = hiddenPowerGauge();
    if (pp && hidden)
        pp->setPPPower(hidden->fillAmount());
    else
        world().log().error("startTitle: no PPManager or hidden gauge; \"Power\" is not saved");
    playSound("button");
    setAllNotActive(true);
    setFadeIn();
    startFadeIn();
    co_await platform::waitSeconds(kBlackSeconds);
    world().releaseUnusedAssets();
    freeAllSounds();
    // "Start" stays: the title's start button resumes the stage at its last save point.
    pp = PPManager::instance();
    if (AppManager* app = AppManager::instance(); app && pp) {
        pp->setPP(kClearKey, pp->iClearStgNum);
        pp->setPP(kChallengeKey, app->iChallengeStgNum);
    }
    changeScene(world(), kTitleScene);
}

void StgBase::resetSaveData() {
    if (PPManager* pp = PPManager::instance()) {
        pp->deleteAllPP();
        // The cached counters go too: the title, the scenes after it and the quit write them
        // back, and a reset would otherwise keep every unlocked stage.
        pp->iClearStgNum = 0;
        pp->iChallengeStgNum = 0;
    } else {
        world().log().error("resetSaveData: no PPManager; nothing wiped");
    }
    AppManager* app = AppManager::instance();
    if (app) {
        app->iChallengeStgNum = 0;
        app->iClearStgNumber = 0;
    }
    freeAllSounds();
    changeScene(world(), kTitleScene);
}

// ---- debug jumps to the result
// ---------------------------------------------------------------------

void StgBase::startEndStg() {
    if (isTyping()) {
        // One retry at a time, however often the button is pressed meanwhile.
        if (!isInvoking("startEndStg")) invoke("startEndStg", kRetrySeconds);
        return;
    }
    if (!ttTypingText) return;  // the shortcut belongs to a running talk
    setFadeIn();
    startFadeIn();
    leaveFor(world(), kResultScene);
}

void StgBase::startClear() {
    saveStageClear();
    changeScene(world(), kResultScene);
}
