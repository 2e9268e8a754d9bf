#pragma once

#include <string>
#include <vector>

#include "platform/device/Device.h"

namespace platform::headless {

// The headless device: counts vibrations and records the links it was asked to open (only
// those that passed the same check every back end applies).
class RecordingDevice : public Device {
  public:
    using Device::Device;

    void vibrate() override { ++vibrations_; }
    int vibrations() const { return vibrations_; }
    const std::vector<std::string>& openedUrls() const { return opened_; }

  protected:
    bool openCheckedUrl(const std::string& url) override {
        opened_.push_back(url);
        return true;
    }

  private:
    int vibrations_ = 0;
    std::vector<std::string> opened_;
};

}  // namespace platform::headless
