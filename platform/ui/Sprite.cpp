/*
 * Holds a sprite's fill amount to 0..1 at three points: when it is set, when the loaded value is
 * checked on awake, and when it is read.
 */
#include "platform/ui/Sprite.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"

namespace platform {

namespace {

float clampFill(float v) {
    // NaN is tested first because its comparisons are all false, and std::clamp would hand it back
    // unchanged.
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

float Sprite::fillAmount() const {
    return clampFill(fillAmount_);
}

void Sprite::setFillAmount(float amount) {
    if (std::isnan(amount))
        world().log().error("Sprite \"" + gameObject().name() +
                            "\": fill amount is not a number; using 0");
    fillAmount_ = clampFill(amount);
}

void Sprite::awake() {
    if (std::isnan(fillAmount_) || fillAmount_ < 0.0f || fillAmount_ > 1.0f) {
        world().log().error("Sprite \"" + gameObject().name() + "\": fill amount " +
                            std::to_string(fillAmount_) + " is outside 0..1; clamped");
        fillAmount_ = clampFill(fillAmount_);
    }
}

}  // namespace platform
