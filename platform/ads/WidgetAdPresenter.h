#pragma once

#include <functional>
#include <string>

#include "platform/ads/AdPlaceholderPresenter.h"
#include "platform/core/Object.h"

namespace platform {

class World;
class Label;

// The simulated video drawn with the widget kit, under the UI root (the UI camera's object) so
// its positions are canvas pixels: a black full-screen sprite whose collider takes every tap
// beneath it, a title, the seconds left, and a close button in the top right corner.
class WidgetAdPresenter : public AdPlaceholderPresenter {
  public:
    // Above every depth the game uses (its gray screens sit at 4999).
    static constexpr int kDepth = 20000;
    static constexpr const char* kRootName = "SimulatedRewardedVideo";
    static constexpr const char* kCloseName = "Close";

    explicit WidgetAdPresenter(World& world) : world_(world) {}
    ~WidgetAdPresenter() override;

    void open(const std::string& unitId, int secondsLeft, std::function<void()> close) override;
    void setSecondsLeft(int secondsLeft) override;
    void close() override;

    SceneObject* root() const { return root_.get(); }

  private:
    World& world_;
    ObjRef root_;
    Ref<Label> countdown_;
};

}  // namespace platform
