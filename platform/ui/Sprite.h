#pragma once

#include <string>

#include "platform/ui/Widget.h"

namespace platform {

// A picture chosen by name (the desktop back end draws a stand-in from its look for a name it has
// no image for). The fill amount shows part of it, for gauges: always within 0..1.
class Sprite : public Widget {
  public:
    const std::string& spriteName() const { return spriteName_; }
    void setSpriteName(std::string name) { spriteName_ = std::move(name); }

    float fillAmount() const;
    // Kept within 0..1; a value that is not a number becomes 0 and is logged.
    void setFillAmount(float amount);

    // Scene data is outside input: a fill outside 0..1 is reported and clamped.
    void awake() override;

  private:
    friend void registerUiComponents(ComponentRegistry& registry);

    std::string spriteName_;
    float fillAmount_ = 1.0f;
};

}  // namespace platform
