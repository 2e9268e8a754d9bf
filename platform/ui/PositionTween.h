#pragma once

#include "platform/core/Math.h"
#include "platform/ui/Tween.h"

namespace platform {

// Moves its object's local position from `from` to `to`. It writes the position only while it
// plays (and when it is rewound), so a stopped tween leaves the object where it is.
class PositionTween : public Tween {
  public:
    Vec3 from() const { return from_; }
    void setFrom(Vec3 position) {
        from_ = position;
        refresh();
    }
    Vec3 to() const { return to_; }
    void setTo(Vec3 position) {
        to_ = position;
        refresh();
    }
    Vec3 value() const { return from_ + (to_ - from_) * factor(); }

  protected:
    void apply() override { gameObject().setLocalPosition(value()); }

  private:
    friend void registerUiComponents(ComponentRegistry& registry);

    Vec3 from_;
    Vec3 to_;
};

}  // namespace platform
