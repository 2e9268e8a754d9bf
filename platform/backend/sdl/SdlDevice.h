#pragma once

#include <string>

#include "platform/backend/sdl/CanvasShake.h"
#include "platform/device/DesktopDevice.h"

namespace platform::sdl {

// The device of the desktop window: a vibration shakes the canvas for a moment (a desktop has
// no motor); links open through the desktop's opener, after the check every back end applies.
class SdlDevice : public DesktopDevice {
  public:
    SdlDevice(Log& log, CanvasShake& shake, std::string opener = kDefaultOpener)
        : DesktopDevice(log, std::move(opener)), shake_(shake) {}

    void vibrate() override {
        ++vibrations_;
        shake_.start();
    }
    int vibrations() const { return vibrations_; }

  private:
    CanvasShake& shake_;
    int vibrations_ = 0;
};

}  // namespace platform::sdl
