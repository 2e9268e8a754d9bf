#pragma once

#include <cstdint>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace platform {

class ComponentRegistry;

// Shakes its object's local position around where it stood: each frame a random offset within
// +-strength on each axis, fading out over the duration, then back exactly to the start. A shake
// started during a shake runs anew from the same resting place, and a shake cut short
// (disabled, deactivated, destroyed) puts the object back at once.
class PositionShake : public Component {
  public:
    static constexpr float kDefaultDuration = 0.5f;

    // Adds the component when the object has none and starts a shake.
    static PositionShake* shake(SceneObject& object, Vec3 strength, float duration);

    Vec3 strength() const { return strength_; }
    float duration() const { return duration_; }
    // Starts a shake with these values, or with the ones it holds.
    void play(Vec3 strength, float duration);
    void play() { play(strength_, duration_); }
    bool isShaking() const { return shaking_; }
    // Where the object returns to.
    Vec3 restPosition() const { return rest_; }

    void update(float dt) override;
    void onDisable() override;

  private:
    friend void registerUiComponents(ComponentRegistry& registry);

    void settle();

    Vec3 strength_;
    float duration_ = kDefaultDuration;
    Vec3 rest_;
    double elapsed_ = 0.0;
    bool shaking_ = false;
    uint64_t startFrame_ = 0;
};

}  // namespace platform
