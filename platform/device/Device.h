#pragma once

#include <string>
#include <string_view>

#include "platform/core/Log.h"

namespace platform {

// The phone-like services of the machine the game runs on: vibration and opening a link in the
// browser. The world reaches it as a service (world.provide<Device>(&device)).
//
// openUrl applies one rule for every back end: only http, https and mailto links that pass
// UrlPolicy are handed on; anything else is refused with a logged error, so a bad link in
// scene data can never start an arbitrary program.
class Device {
  public:
    explicit Device(Log& log) : log_(log) {}
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
    virtual ~Device() = default;

    virtual void vibrate() = 0;
    // True when the link passed the check and was handed to the opener.
    bool openUrl(std::string_view url);

  protected:
    Log& log() { return log_; }
    // Called only with a link that passed UrlPolicy.
    virtual bool openCheckedUrl(const std::string& url) = 0;

  private:
    Log& log_;
};

}  // namespace platform
