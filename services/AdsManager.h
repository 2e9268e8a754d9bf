#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ads/RewardedVideoSdk.h"
#include "platform/core/Object.h"

// How a showing ended, as the stage engine's handler hears it.
enum class MovieAdsStatus : int32_t { Finished = 0, Failed = 1, Started = 2 };

// The outcome handler and the component that set it. It reads as empty once that component is
// destroyed, so the handler a Game scene left behind is never called after the scene is gone.
class MovieAdsHandler {
  public:
    void set(platform::Component& owner, std::function<void(MovieAdsStatus)> handler);
    void reset();
    explicit operator bool() const { return handler_ && owner_; }
    // Calls the handler when it and its owner are there; drops a handler whose owner is gone.
    void operator()(MovieAdsStatus status);

  private:
    platform::Ref<platform::Component> owner_;
    std::function<void(MovieAdsStatus)> handler_;
};

// Serves rewarded videos: initialises the SDK once, keeps one ad loaded (reloading after every
// showing, retrying a failed load after 2, 4, ... 64 s), shows it on request, reports the
// outcome to MovieAdsCallBack and applies the reward to the Game scene's two power gauges.
//
// The SDK comes from the world (world.service<platform::RewardedVideoSdk>()), the unit id and
// the SDK key from platform::AdSettings the app provides (settings, whose defaults are the
// game's own values for the simulated service).
class AdsManager : public platform::Component {
  public:
    static constexpr float kDefaultKaifukuValue = 0.3f;
    static constexpr int kMaxRetryExponent = 6;  // retries wait at most 2^6 = 64 s
    static constexpr int kGrayScreenDepth = 4999;

    // The kept instance. A handle, so the instance of a world that is gone reads empty.
    static platform::Ref<AdsManager> _Instance;
    static AdsManager* Instance() { return _Instance.get(); }

    std::string rewardedAdUnitId;
    int retryAttempt = 0;
    bool canGetRewards = false;
    MovieAdsHandler MovieAdsCallBack;
    platform::ObjRef OrvidAdsPopUpComp;
    platform::ObjRef goGrayScreen;
    platform::ObjRef goSetParrent;
    float fKaifukuValue = kDefaultKaifukuValue;

    static const platform::MessageTable& messages();
    const platform::MessageTable& messageTable() const override { return messages(); }

    void awake() override;
    void start() override;
    void onDestroy() override;

    bool chkShowVideo();
    void ctrlShowVideo();
    void CallDelegate(MovieAdsStatus status);
    void LoadRewardedAd();
    void InitializeRewardedAds();
    void FinishOrvidAds();
    void setVideoReward(float fTarget);

    // Seconds before the next load once `failures` loads in a row have failed.
    static float retryDelaySeconds(int failures);

  private:
    platform::RewardedVideoSdk* sdk();

    platform::RewardedVideoSdk* subscribed_ = nullptr;
    std::vector<platform::RewardedVideoSdk::ListenerId> listeners_;
    bool reportedNoSdk_ = false;
};
