#include "platform/backend/sdl/FrameClock.h"

#include <algorithm>

namespace platform::sdl {

FrameClock::FrameClock(std::optional<float> fixedFrameTime) {
    // A fixed time that is not a positive number would stop or reverse the game's clock.
    if (fixedFrameTime && *fixedFrameTime > 0.0f) fixed_ = *fixedFrameTime;
}

float FrameClock::next(Clock::time_point now) {
    if (fixed_) return *fixed_;
    if (!last_) {
        last_ = now;
        return kFirstFrameTime;
    }
    const float dt = std::chrono::duration<float>(now - *last_).count();
    last_ = now;
    return std::clamp(dt, 0.0f, kMaxFrameTime);
}

}  // namespace platform::sdl
