#pragma once

#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/SpriteAnimation.h"

namespace MyLib {

// The other blinking eyes: the eye animation runs for a while (0.9 s, or 12 s for a face sprite
// whose name holds "2" or "3"), then pauses for a random 14 to 15 s (from the look stream, as
// for EyeBlink), and so on.
class Mabataki : public platform::Component {
  public:
    static constexpr float kBlinkThreshold = 0.9f;
    static constexpr float kSlowBlinkThreshold = 12.0f;
    static constexpr float kMinPause = 14.0f;
    static constexpr float kMaxPause = 15.0f;
    static constexpr float kDefaultClearBlinkTime = 0.6f;

    platform::ObjRef goNicsEye;
    platform::Ref<platform::SpriteAnimation> uisaNicsEye;
    platform::Ref<platform::Sprite> uisMe2;
    float fBlinkTime = 0.0f;
    float fClearBlinkTime = kDefaultClearBlinkTime;

    void start() override;
    void update(float dt) override;
    // The pause: the animation off, a random wait, the animation on again.
    platform::Routine WaitForIt(platform::Ref<platform::SpriteAnimation> target);
};

}  // namespace MyLib
