#pragma once

#include <chrono>
#include <optional>

namespace platform::sdl {

// The frame time handed to the game. Measured from the wall clock between frames, but never
// more than kMaxFrameTime: after a stall (a dragged window, a debugger, a slow disk) the game
// steps a little slowly instead of skipping its timed routines ahead. A fixed frame time makes
// every frame step exactly that much (tests and screenshots stay deterministic); one that is
// not a positive number is ignored, since it would stop or reverse the game's clock.
class FrameClock {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr float kMaxFrameTime = 0.1f;
    static constexpr float kFirstFrameTime = 1.0f / 60.0f;

    explicit FrameClock(std::optional<float> fixedFrameTime = std::nullopt);

    // The time to step for a frame that begins at `now`.
    float next(Clock::time_point now);
    float next() { return next(Clock::now()); }
    // Forgets the time spent away (after a pause), so the next frame does not count it.
    void resync() { last_.reset(); }
    std::optional<float> fixedFrameTime() const { return fixed_; }

  private:
    std::optional<float> fixed_;
    std::optional<Clock::time_point> last_;
};

}  // namespace platform::sdl
