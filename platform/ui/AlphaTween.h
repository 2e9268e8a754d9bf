#pragma once

#include "platform/ui/AlphaSource.h"
#include "platform/ui/Tween.h"

namespace platform {

// Fades the widgets on its object and below it: their shown alpha is multiplied by the tween's
// value (0..1). It holds its value while stopped, and sits at `from` until it first plays.
class AlphaTween : public Tween, public AlphaSource {
  public:
    float from() const { return from_; }
    void setFrom(float alpha) { from_ = alpha; }
    float to() const { return to_; }
    void setTo(float alpha) { to_ = alpha; }
    // The value now: from `from` to `to` by factor().
    float value() const;

    float alphaFactor() const override;

  protected:
    void apply() override {}  // widgets read the value when they are drawn
    void checkValues() override;

  private:
    friend void registerUiComponents(ComponentRegistry& registry);

    float from_ = 0.0f;
    float to_ = 1.0f;
};

}  // namespace platform
