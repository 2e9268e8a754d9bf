#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/device/Device.h"

namespace platform {

// The device of a desktop machine. A link is opened by spawning the desktop's opener
// ("xdg-open") with the link as its one argument: an argument vector, never a shell, so no
// character of the link is ever interpreted. The opener is not waited for; finished openers
// are reaped without blocking at the next open and at destruction.
//
// There is no motor to vibrate: vibrate() calls the handler the back end sets (the SDL back
// end may shake the window) or does nothing.
class DesktopDevice : public Device {
  public:
    static constexpr const char* kDefaultOpener = "xdg-open";
    // Openers still running when another link is asked for; more are refused, so a held-down
    // button cannot pile up processes.
    static constexpr size_t kMaxRunningOpeners = 8;

    explicit DesktopDevice(Log& log, std::string opener = kDefaultOpener);
    ~DesktopDevice() override;

    void vibrate() override;
    void setVibrationHandler(std::function<void()> handler) {
        vibrationHandler_ = std::move(handler);
    }
    // Openers spawned and not yet reaped.
    size_t runningOpeners();

  protected:
    bool openCheckedUrl(const std::string& url) override;

  private:
    void reapFinished();

    std::string opener_;
    std::function<void()> vibrationHandler_;
    std::vector<pid_t> children_;
};

}  // namespace platform
