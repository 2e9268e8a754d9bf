#include "platform/backend/sdl/CanvasShake.h"

#include <cmath>
#include <numbers>

namespace platform::sdl {

void CanvasShake::advance(float dt) {
    if (!active_) return;
    if (!(dt > 0.0f)) return;  // NaN and negative steps change nothing
    elapsed_ += dt;
    if (elapsed_ >= kDurationSeconds) active_ = false;
}

Vec3 CanvasShake::offset() const {
    if (!active_) return {};
    const float fade = 1.0f - elapsed_ / kDurationSeconds;
    const float phase = 2.0f * std::numbers::pi_v<float> * kFrequency * elapsed_;
    // Cosine, so the very first frame already moves the canvas.
    const float x = std::cos(phase) * kAmplitude * fade;
    const float y = std::sin(phase * 2.0f) * kAmplitude * kVerticalShare * fade;
    return {x, y, 0.0f};
}

}  // namespace platform::sdl
