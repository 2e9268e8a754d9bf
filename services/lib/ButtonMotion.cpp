#include "services/lib/ButtonMotion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace MyLib {

namespace {

// NaN lands on 0, so no bad value in the data can reach the scale.
float clamp01(float v) {
    return v > 0.0f ? std::min(v, 1.0f) : 0.0f;
}

float lerpClamped(float from, float to, float f) {
    return from + (to - from) * clamp01(f);
}

}  // namespace

void ButtonMotion::awake() {
    uisButton = gameObject().getComponent<platform::Sprite>();
    mTime = Duration;  // at rest until the first hover
}

void ButtonMotion::onHover(bool over) {
    if (uisButton) uisButton->setDepth(kHoverDepth);
    mTime = 0.0f;
    mIsHover = over;
}

void ButtonMotion::update(float dt) {
    mTime += dt;
    // A zero (or broken) duration pops at once instead of dividing by zero.
    const float progress = Duration > 0.0f ? clamp01(mTime / Duration) : 1.0f;
    const float t = std::sin(progress * std::numbers::pi_v<float> * 0.5f);
    const float wobble = std::sin(t * 2.0f * std::numbers::pi_v<float>) * Elastic;
    float a = t + wobble;
    float b = t - wobble;
    if (!mIsHover) {
        if (uisButton) uisButton->setDepth(kRestDepth);
        a = 1.0f - a;
        b = 1.0f - b;
    }
    const platform::Vec3 s = gameObject().localScale();
    gameObject().setLocalScale(
        {lerpClamped(MinScale, MaxScale, a), lerpClamped(MinScale, MaxScale, b), s.z});
}

}  // namespace MyLib
