#pragma once

#include "platform/core/Object.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/SpriteAnimation.h"

namespace MyLib {

// Blinking eyes: the eye's animation plays once on the first frame and then again after a
// random 1 to 5 s each time. The delays come from the world's look stream, so a portrait on
// screen never shifts the game's own draws.
class EyeBlink : public platform::Component {
  public:
    static constexpr float kMinDelay = 1.0f;
    static constexpr float kMaxDelay = 5.0f;

    platform::Ref<platform::SpriteAnimation> uisaObj;
    platform::Ref<platform::Sprite> uisObj;

    static const platform::MessageTable& messages();
    const platform::MessageTable& messageTable() const override { return messages(); }

    void awake() override;
    void start() override;
    // Plays the blink from its first frame and asks for the next one.
    void blinkEye();
};

}  // namespace MyLib
