#pragma once

#include "platform/core/Math.h"
#include "platform/ui/Tween.h"

namespace platform {

// Scales its object (local scale) from `from` to `to`; like PositionTween it writes only while
// it plays and when it is rewound.
class ScaleTween : public Tween {
  public:
    Vec3 from() const { return from_; }
    void setFrom(Vec3 scale) {
        from_ = scale;
        refresh();
    }
    Vec3 to() const { return to_; }
    void setTo(Vec3 scale) {
        to_ = scale;
        refresh();
    }
    Vec3 value() const { return from_ + (to_ - from_) * factor(); }

  protected:
    void apply() override { gameObject().setLocalScale(value()); }

  private:
    friend void registerUiComponents(ComponentRegistry& registry);

    Vec3 from_ = Vec3::one();
    Vec3 to_ = Vec3::one();
};

}  // namespace platform
