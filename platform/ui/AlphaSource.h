#pragma once

namespace platform {

// A component that fades every widget on its object and below it, the way a panel's alpha
// does: alpha tweens and clip players. A widget's shown alpha is its own colour alpha times
// the factor of every such source on its object and its ancestors.
class AlphaSource {
  public:
    virtual ~AlphaSource() = default;
    // 0..1.
    virtual float alphaFactor() const = 0;
};

}  // namespace platform
