#pragma once

#include <functional>

#include "platform/core/World.h"

namespace platform::headless {

// Drives a world with a fixed frame time and no window: tests, autoplay and benchmarks.
class HeadlessRunner {
  public:
    static constexpr float kDefaultFrameTime = 1.0f / 60.0f;

    explicit HeadlessRunner(World& world, float frameTime = kDefaultFrameTime)
        : world_(world), frameTime_(frameTime) {}

    float frameTime() const { return frameTime_; }
    void frame() { world_.step(frameTime_); }
    void frames(int n);
    // Steps until at least `seconds` of game time have passed.
    void seconds(double seconds);
    // Steps until `done` holds or `maxSeconds` of game time pass; true when it held.
    bool until(const std::function<bool()>& done, double maxSeconds);

  private:
    World& world_;
    float frameTime_;
};

}  // namespace platform::headless
