/*
 * Records what the store holds each time the scene is entered, then changes the store and leaves
 * by one of three timed exits. awake takes the record before its own writes, and start saves the
 * progress keys afterwards. An exit is called directly or by its name in the message table; it
 * starts a routine that waits and then hands over to leaveFor. Only setEndStg changes the
 * counters, and it does so before the wait.
 */
#include "tests/scenes/RoundTripStage.h"

#include <algorithm>
#include <variant>

#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/store/PreferenceStore.h"
#include "services/AppManager.h"
#include "services/AudioManager.h"
#include "services/PPManager.h"

namespace {

// Gives sorted "key=value" lines, such as "ClearStgNum=3", so comparisons don't depend on the
// store's key order. A value that is not an int becomes "=?".
std::vector<std::string> snapshot(const platform::PreferenceStore& store) {
    std::vector<std::string> out;
    for (const std::string& key : store.keys()) {
        const platform::PrefValue* v = store.find(key);
        if (const int* i = std::get_if<int>(v))
            out.push_back(key + "=" + std::to_string(*i));
        else
            out.push_back(key + "=?");
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

const platform::MessageTable& RoundTripStage::messages() {
    static const platform::MessageTable table =
        platform::MessageTable(&Component::messages())
            .method("setEndStg", &RoundTripStage::setEndStg)
            .method("startEnding", &RoundTripStage::startEnding)
            .method("startGameOver", &RoundTripStage::startGameOver)
            .routine("scEndStg", &RoundTripStage::scEndStg)
            .routine("scEndingStart", &RoundTripStage::scEndingStart)
            .routine("scStartGameOver", &RoundTripStage::scStartGameOver);
    return table;
}

void RoundTripStage::registerIn(platform::ComponentRegistry& registry) {
    registry.add<RoundTripStage>("RoundTripStage");
}

void RoundTripStage::awake() {
    PPManager* pp = PPManager::instance();
    Visit visit;
    visit.stage = AppManager::instance()->iChallengeStgNum;
    // Must come before the setPP calls below, or the counters would show up in every record.
    visit.storeAtEntry = snapshot(pp->store());
    visit.resumed = pp->getPPFirstStart("Start") != 0;
    // Recording is optional: a world that provides no Visits still runs the stage.
    if (Visits* visits = world().service<Visits>()) visits->push_back(visit);
    pp->setPP("ChallengeStgNum", pp->iChallengeStgNum);
    pp->setPP("ClearStgNum", pp->iClearStgNum);
}

void RoundTripStage::start() {
    PPManager* pp = PPManager::instance();
    pp->setPPTalk(1);
    pp->setPPFirstPlace(2);
    pp->setPPTalkedFlg("Talk1Chara4");
    pp->setPPFirstStart();
}

void RoundTripStage::setEndStg() {
    AppManager* app = AppManager::instance();
    PPManager* pp = PPManager::instance();
    // Has to run before the increment, and only ever raises the count: clearing stage 4 with 3
    // cleared stores 4, while replaying stage 2 leaves 3.
    if (pp->iClearStgNum < app->iChallengeStgNum) pp->setPP("ClearStgNum", app->iChallengeStgNum);
    app->iChallengeStgNum += 1;
    // There is no upper limit here, so clearing stage 9 stores 10.
    pp->setPP("ChallengeStgNum", app->iChallengeStgNum);
    pp->deletePP("Start");
    startRoutine("scEndStg");
}

void RoundTripStage::startEnding() {
    startRoutine("scEndingStart");
}

void RoundTripStage::startGameOver() {
    startRoutine("scStartGameOver");
}

void RoundTripStage::leaveFor(const char* scene) {
    world().releaseUnusedAssets();
    AudioManager::instance()->_ALLSoundDestroy();
    AppManager::instance()->changeSceneThroughLoad(scene);
}

platform::Routine RoundTripStage::scEndStg() {
    // 5 + 1 = 6 seconds; the store already holds the new counters during this time.
    co_await platform::waitSeconds(kEndStgSeconds + kBlackSeconds);
    leaveFor("GameResult");
}

platform::Routine RoundTripStage::scEndingStart() {
    co_await platform::waitSeconds(kEndingSeconds + kBlackSeconds);
    leaveFor("Endding");
}

platform::Routine RoundTripStage::scStartGameOver() {
    co_await platform::waitSeconds(kGameOverSeconds + kBlackSeconds);
    leaveFor("GameOver");
}
