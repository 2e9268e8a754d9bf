#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/AdPlaceholderPresenter.h"
#include "platform/ads/AdSettings.h"
#include "platform/ads/RewardedVideoSdk.h"
#include "platform/core/World.h"

namespace platform {

// A stand-in for the ad service (the desktop default, and the tests' SDK): a load becomes
// ready after the settings' delay of game time, a showing puts up a placeholder "video" for
// the settings' length, and the events follow the real order: displayed; then reward
// received and hidden when it plays to the end, or hidden alone when it is closed early.
//
// It runs inside its world's frame (as a frame system), so its timers follow the game clock
// and its events arrive on the main thread. Build it with its world and destroy it before the
// world.
class SimulatedRewardedSdk : public RewardedVideoSdk, private FrameSystem {
  public:
    // Error codes it reports.
    static constexpr int kErrorNoFill = 204;
    static constexpr int kErrorNoUnitId = 400;
    static constexpr int kErrorNotReady = 409;
    static constexpr int kErrorAlreadyShowing = 423;
    static constexpr int kErrorDisplayFailed = 500;

    SimulatedRewardedSdk(World& world, const AdSettings& settings,
                         std::unique_ptr<AdPlaceholderPresenter> presenter = nullptr);
    ~SimulatedRewardedSdk() override;

    void setSdkKey(const std::string& key) override { sdkKey_ = key; }
    void initialize() override;
    void load(const std::string& unitId) override;
    bool isReady(const std::string& unitId) const override;
    void show(const std::string& unitId) override;

    // Settings may change while it runs (a test turning failures on and off); they apply to the
    // next load or showing.
    const AdSettings& settings() const { return settings_; }
    void setSettings(const AdSettings& settings);

    // The placeholder: what its close button does, and what it shows.
    void closeVideo();
    bool isShowing() const { return showing_.has_value(); }
    int secondsLeft() const;

    const std::string& sdkKey() const { return sdkKey_; }
    bool isInitialised() const { return initialised_; }
    // Game times at which loads were asked for (the debug overlay and tests read them).
    const std::vector<double>& loadRequests() const { return loadRequests_; }

  private:
    enum class UnitState { Idle, Loading, Ready };
    struct Unit {
        UnitState state = UnitState::Idle;
        double readyAt = 0;
    };
    struct Showing {
        std::string unitId;
        double endsAt = 0;
        int secondsLeft = 0;
    };

    void runInputPhase() override;
    void finishShowing(bool watched);
    int remainingSeconds() const;

    World& world_;
    AdSettings settings_;
    std::unique_ptr<AdPlaceholderPresenter> presenter_;
    std::string sdkKey_;
    bool initialised_ = false;
    std::map<std::string, Unit, std::less<>> units_;
    std::optional<Showing> showing_;
    std::vector<double> loadRequests_;
};

}  // namespace platform
