#pragma once

#include <functional>
#include <string>

namespace platform {

// How the simulated SDK puts its stand-in video on screen: full screen, a countdown and a
// close button. Headless tests run without one; the widget presenter draws it with the UI kit.
class AdPlaceholderPresenter {
  public:
    virtual ~AdPlaceholderPresenter() = default;
    // Shows the video; the close button calls `close`.
    virtual void open(const std::string& unitId, int secondsLeft, std::function<void()> close) = 0;
    virtual void setSecondsLeft(int secondsLeft) = 0;
    // Takes the video down (after the close button, or when it has played to the end).
    virtual void close() = 0;
};

}  // namespace platform
