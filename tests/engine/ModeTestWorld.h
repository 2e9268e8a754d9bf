#pragma once

#include <functional>
#include <memory>
#include <string>

#include "GameTestWorld.h"
#include "platform/ads/AdSettings.h"
#include "platform/ads/SimulatedRewardedSdk.h"
#include "services/AdsManager.h"

namespace platform {
class Sprite;
}

// The test stage with the hooks the modes call, as the trial stages fill them in their simplest
// shape: the hidden spot confirms the point, the OK button ends the picture, an answer destroys
// the menu. Each writes a journal line first.
class ModeStage : public TestStage {
  public:
    // Seconds of the stage's own clear (stages 6 and 7); 0 keeps StgBase's.
    float endStgSeconds = 0;
    // What bTriggerPoint read when the OK button was pressed, in order.
    std::vector<bool> answers;

    void setEndStg() override;
    void setWrongModeTrue() override;
    void setWrongModeAnsOpt() override;
    void setQuestionAns(const Args& strArrArg) override;
};

// GameTestWorld with ModeStage for every stage number, the rewarded-video manager and the
// simulated SDK (ready at once, 5 s videos; `video` false: never ready).
struct ModeWorld : GameTestWorld {
    platform::AdSettings settings;
    std::unique_ptr<platform::SimulatedRewardedSdk> sdk;
    platform::Ref<AdsManager> ads;

    explicit ModeWorld(bool video = true);
    ~ModeWorld();

    ModeStage* st() const;
    platform::Sprite* gauge() const;
    platform::Sprite* hiddenGauge() const;
    void setGauges(float shown, float hidden);
    // A live object under the bottom layer by name ("OrvidAdsPopUp(Clone)"), or nullptr.
    platform::SceneObject* placed(const std::string& name) const;
    // Taps the object through the UI camera; false when something else took the tap.
    bool tapOn(platform::SceneObject* o);
    bool tapOn(const std::string& path);
};
