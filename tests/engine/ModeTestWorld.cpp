/*
 * Implements the stage and the world for tests of the modes and the rewarded videos. ModeStage's
 * hooks write a journal line first, then do the least that lets a mode run to its end. ModeWorld
 * installs a simulated SDK before it creates the AdsManager, then runs one frame so that the
 * manager can start up.
 */
#include "ModeTestWorld.h"

#include "platform/ui/BoxCollider.h"
#include "platform/ui/Label.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiTestSupport.h"

void ModeStage::setEndStg() {
    journal.push_back("setEndStg");
    // A positive time replaces the base's clear with the timed one; zero, the default, keeps the
    // base's behaviour.
    if (endStgSeconds > 0)
        setEndStgAfter(endStgSeconds);
    else
        StgBase::setEndStg();
}

void ModeStage::setWrongModeTrue() {
    journal.push_back("setWrongModeTrue");
    fDownPower = 0.15f;
    setWrongUseObj();
    setWrongModePos();
    if (platform::Sprite* ok = uisWrongModeOkButton.get()) {
        ok->setSpriteName("Button_OK");
        ok->setEnabled(true);
    }
    // The parts of the picture are checked for null one by one, so the hook also runs when some of
    // them are absent.
    if (goWrongModeTap)
        if (auto* collider = goWrongModeTap->getComponent<platform::BoxCollider>())
            collider->setEnabled(true);
    if (platform::Label* title = uilWrongModeTitle.get()) title->setEnabled(true);
    // Confirms the point; setWrongModeAnsOpt later records this flag in answers.
    bTriggerPoint = true;
    if (platform::SceneObject* bg = world().find("Bg01"))
        if (auto* collider = bg->getComponent<platform::BoxCollider>()) collider->setEnabled(false);
}

void ModeStage::setWrongModeAnsOpt() {
    journal.push_back("setWrongModeAnsOpt");
    // Stores the flag at the moment of the answer, so a test can see whether the point was
    // confirmed by then.
    answers.push_back(bTriggerPoint);
    if (goWrongModeBg) world().destroy(goWrongModeBg.get());
    goWrongModeBg.reset();
}

void ModeStage::setQuestionAns(const Args& strArrArg) {
    // Without arguments the journal line is "setQuestionAns()", which avoids reading a first
    // element that is not there.
    journal.push_back("setQuestionAns(" + (strArrArg.empty() ? std::string() : strArrArg[0]) + ")");
    if (goQuestionMenu) world().destroy(goQuestionMenu.get());
    goQuestionMenu.reset();
}

ModeWorld::ModeWorld(bool video) {
    for (int n = StageFactory::kFirstStage; n <= StageFactory::kLastStage; ++n)
        stages.add(n, [this](platform::SceneObject& o) -> StgBase* {
            auto* s = o.addComponent<ModeStage>();
            s->traits = traits;
            s->startRow = startRow;
            s->onStartStg = onStartStg;
            ++stagesAdded;
            return s;
        });
    settings.sdkKey = std::string(80, 'k') + "-key-1";
    settings.rewardedAdUnitId = "00112233aabbccdd";
    settings.readyDelaySeconds = 0;
    settings.videoSeconds = 5;
    settings.neverReady = !video;
    sdk = std::make_unique<platform::SimulatedRewardedSdk>(w, settings);
    // Both services must be in place before the manager is created, because its first frame
    // already uses them.
    w.provide<platform::AdSettings>(&settings);
    w.provide<platform::RewardedVideoSdk>(sdk.get());
    // The static reference can outlast a world, so one left by an earlier test is cleared before
    // the new manager appears.
    AdsManager::_Instance.reset();
    ads = w.createObject("AdsManager")->addComponent<AdsManager>();
    run.frame();  // the manager's first frame: key, initialise, load (ready in that frame)
}

ModeWorld::~ModeWorld() {
    // The SDK is a member of this struct and is destroyed before the base that holds the world.
    // Withdrawing it here keeps the world from holding a dangling pointer during its own teardown.
    w.provide<platform::RewardedVideoSdk>(nullptr);
}

ModeStage* ModeWorld::st() const {
    platform::SceneObject* sm = w.find("SceneManager");
    return sm ? sm->getComponent<ModeStage>() : nullptr;
}

platform::Sprite* ModeWorld::gauge() const {
    return gm()->goPowerGauge->getComponent<platform::Sprite>();
}
platform::Sprite* ModeWorld::hiddenGauge() const {
    return gm()->goPowerGaugeHide->getComponent<platform::Sprite>();
}

void ModeWorld::setGauges(float shown, float hidden) {
    gauge()->setFillAmount(shown);
    hiddenGauge()->setFillAmount(hidden);
}

// Searches direct children of the bottom layer only and skips destroyed ones, so an object closed
// a moment ago does not count as still open. With several of the same name the first is returned.
platform::SceneObject* ModeWorld::placed(const std::string& name) const {
    platform::SceneObject* bottom = gm() ? gm()->goBottomObj.get() : nullptr;
    if (!bottom) return nullptr;
    for (platform::SceneObject* c : bottom->children())
        if (!c->isDestroyed() && c->name() == name) return c;
    return nullptr;
}

bool ModeWorld::tapOn(platform::SceneObject* o) {
    return platform::tapObject(w, o, kFrame);
}
bool ModeWorld::tapOn(const std::string& path) {
    return platform::tapObject(w, path, kFrame);
}
