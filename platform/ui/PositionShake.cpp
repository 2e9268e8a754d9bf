/*
 * Jitters an object's local position around a stored resting place. play() records that place and
 * the world frame, update() writes offsets that fade with time, and settle() restores the place
 * both when time runs out and when the component is disabled.
 */
#include "platform/ui/PositionShake.h"

#include <cmath>

#include "platform/core/World.h"

namespace platform {

namespace {

constexpr double kTimeEpsilon = 1e-6;

}  // namespace

PositionShake* PositionShake::shake(SceneObject& object, Vec3 strength, float duration) {
    auto* s = object.getComponent<PositionShake>();
    if (!s) s = object.addComponent<PositionShake>();
    s->setEnabled(true);
    s->play(strength, duration);
    return s;
}

void PositionShake::play(Vec3 strength, float duration) {
    strength_ = strength;
    duration_ = (std::isnan(duration) || duration < 0.0f) ? 0.0f : duration;
    // A shake on top of a shake keeps the first resting place, not a shaken one.
    if (!shaking_) rest_ = gameObject().localPosition();
    shaking_ = true;
    elapsed_ = 0.0;
    startFrame_ = world().frameCount();
}

void PositionShake::update(float dt) {
    if (!shaking_ || world().frameCount() == startFrame_) return;
    elapsed_ += dt;
    if (elapsed_ >= duration_ - kTimeEpsilon) {
        settle();
        return;
    }
    // A zero duration settles above, before this division. At 0.125 s of 0.5 s the fade is 0.75,
    // so a strength of 10 gives at most 7.5 either way.
    const float fade = static_cast<float>(1.0 - elapsed_ / duration_);
    Random& r = world().random();
    // An axis without strength draws no number from the world's random sequence.
    const Vec3 offset{strength_.x == 0.0f ? 0.0f : r.range(-1.0f, 1.0f) * strength_.x * fade,
                      strength_.y == 0.0f ? 0.0f : r.range(-1.0f, 1.0f) * strength_.y * fade,
                      strength_.z == 0.0f ? 0.0f : r.range(-1.0f, 1.0f) * strength_.z * fade};
    gameObject().setLocalPosition(rest_ + offset);
}

void PositionShake::onDisable() {
    if (shaking_) settle();
}

void PositionShake::settle() {
    shaking_ = false;
    gameObject().setLocalPosition(rest_);
}

}  // namespace platform
