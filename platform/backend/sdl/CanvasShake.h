#pragma once

#include "platform/core/Math.h"

namespace platform::sdl {

// The desktop's stand-in for the phone's vibration motor: the whole canvas jolts side to side
// for a moment, fading out. Driven by the back end's frame time; offsets are in canvas pixels.
class CanvasShake {
  public:
    static constexpr float kDurationSeconds = 0.3f;
    static constexpr float kAmplitude = 10.0f;  // canvas pixels at the start
    static constexpr float kFrequency = 24.0f;  // jolts a second
    static constexpr float kVerticalShare = 0.3f;

    // Starts (or restarts) a shake.
    void start() { elapsed_ = 0.0f, active_ = true; }
    void advance(float dt);
    bool isShaking() const { return active_; }
    // Where the canvas is drawn now, relative to its rest.
    Vec3 offset() const;

  private:
    float elapsed_ = 0.0f;
    bool active_ = false;
};

}  // namespace platform::sdl
