// What the talk engine's control words lead to: the question menu, present mode's file, wrong
// mode, and the ways out of the scene (stage clear, ending, game over).
#include <algorithm>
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
// Every exit waits this long on black before the scene changes.
constexpr float kBlackSeconds = 1.0f;

constexpr const char* kResultScene = "GameResult";
constexpr const char* kEndingScene = "Endding";
constexpr const char* kGameOverScene = "GameOver";

// Wrong mode: stage 2 and stage 4 have a picture; entering again costs power.
constexpr int kFirstTrial = 2;
constexpr int kSecondTrial = 4;
constexpr float kFirstTrialWrongModeCost = 0.15f;
constexpr float kSecondTrialWrongModeCost = 0.2f;

void setActive(platform::SceneObject* o, bool active) {
    if (o) o->setActive(active);
}

// The last step of every exit: free what nothing uses, free every sound slot, change scene.
void leaveFor(platform::World& world, const char* scene) {
    world.releaseUnusedAssets();
    if (AudioManager* audio = AudioManager::instance()) audio->_ALLSoundDestroy();
    if (AppManager* app = AppManager::instance()) app->changeSceneThroughLoad(scene);
    else world.log().error(std::string("StgBase: no AppManager; cannot leave for \"") + scene + "\"");
}

}  // namespace

void StgBase::setQuestionMenu(int row) {
    if (isTyping()) return;
    if (GameManager* g = gm()) {
        setActive(g->C_TalkObj.goParrent.get(), false);
        setActive(g->TyperManager.get(), false);
    }
    ttTypingText.reset();
    platform::SceneObject* menu = setBottomObj("QuestionMenu", goQuestionMenu);
    playSound("get");
    chkQuestionCheckPanel();
    auto child = [](platform::SceneObject* parent, const char* name) -> platform::ObjRef {
        return parent ? parent->findChild(name) : nullptr;
    };
    goQuestionText = child(menu, "QuestionText");
    goQuestionAns1 = child(menu, "Ans1");
    goQuestionAns2 = child(menu, "Ans2");
    goQuestionAns3 = child(menu, "Ans3");
    goQuestionAns4 = child(menu, "Ans4");
    goQuestionText1 = child(goQuestionAns1.get(), "QuestionText1");
    goQuestionText2 = child(goQuestionAns2.get(), "QuestionText2");
    goQuestionText3 = child(goQuestionAns3.get(), "QuestionText3");
    goQuestionText4 = child(goQuestionAns4.get(), "QuestionText4");
    setQuestionMenuOption(row);
}

// The mask rises over the place and the stage lays the file out. (The ad panel's check belongs
// with the power gauge.)
void StgBase::setFileMenu() {
    setMaskCollider(true);
    setMaskDepth(kMaskDepthFile);
    setFileMenuOpt();
}

// Until the evidence file is built: only the tab state changes.
void StgBase::setPersonActive() {
    bItemMenuActive = false;
    bPersonMenuActive = true;
}

void StgBase::setWrongModeStart() {
    if (platform::SceneObject* chara = goChara.get()) world().destroy(chara);
    goChara.reset();
    if (platform::SceneObject* gray = goGrayScreen.get()) world().destroy(gray);
    goGrayScreen.reset();

    GameManager* g = gm();
    platform::Sprite* power = g && g->goPowerGauge ? g->goPowerGauge->getComponent<platform::Sprite>() : nullptr;
    const float v = power ? power->fillAmount() : 0.0f;
    float cost = 0;
    const int stage = stageNumber();
    if (stage == kFirstTrial) {
        setBottomObj("WrongModePart1", goWrongModeBg);
        cost = kFirstTrialWrongModeCost;
    } else if (stage == kSecondTrial) {
        setBottomObj("WrongModePart2", goWrongModeBg);
        cost = kSecondTrialWrongModeCost;
    }
    // The first wrong mode of a run is free; later ones take the cost, down to 0 at most.
    if (bFirstWrongMode && power && cost > 0) power->setFillAmount(v - std::min(v, cost));

    setBottomObj("Common/BlackScreen", goBlackScreenStill);
    if (g) setActive(g->C_TalkObj.goParrent.get(), false);
    setMaskCollider(false);
    bFirstWrongMode = true;
}

void StgBase::setAllNotActive(bool bShow) {
    if (GameManager* g = gm()) setActive(g->goAllNotActive.get(), bShow);
}

void StgBase::setEndStg() {
    setAllNotActive(true);
    AppManager* app = AppManager::instance();
    PPManager* pp = PPManager::instance();
    if (app && pp) {
        // Saved before the wait, so a clear survives the application stopping during it.
        if (pp->iClearStgNum < app->iChallengeStgNum) pp->setPP("ClearStgNum", app->iChallengeStgNum);
        app->iChallengeStgNum += 1;
        pp->setPP("ChallengeStgNum", app->iChallengeStgNum);
        pp->deletePP("Start");
    } else {
        world().log().error("setEndStg: no AppManager or PPManager; the clear is not saved");
    }
    startRoutine("scEndStg", kEndStgSeconds);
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

platform::Routine StgBase::scStartGameOver() {
    co_await platform::waitSeconds(kGameOverSeconds);
    setFadeIn();
    startFadeIn();
    co_await platform::waitSeconds(kBlackSeconds);
    leaveFor(world(), kGameOverScene);
}
