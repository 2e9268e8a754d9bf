#pragma once

#include "platform/core/Object.h"
#include "platform/ui/Sprite.h"

namespace MyLib {

// The hover pop of a button: while the pointer is over it the button grows from MinScale to
// MaxScale over Duration seconds, its width and height wobbling in opposite directions, and
// shrinks back the same way when the pointer leaves. Its sprite is drawn at depth 202 while
// hovered and 201 otherwise, so a popping button rises over its neighbours.
class ButtonMotion : public platform::Component {
  public:
    static constexpr float kDefaultDuration = 0.2f;
    static constexpr float kDefaultMinScale = 1.0f;
    static constexpr float kDefaultMaxScale = 1.5f;
    static constexpr float kDefaultElastic = 0.4f;
    static constexpr int kHoverDepth = 202;
    static constexpr int kRestDepth = 201;

    float Duration = kDefaultDuration;
    float MinScale = kDefaultMinScale;
    float MaxScale = kDefaultMaxScale;
    float Elastic = kDefaultElastic;
    platform::Ref<platform::Sprite> uisButton;
    float mTime = kDefaultDuration;
    bool mIsHover = false;

    void awake() override;
    void onHover(bool over) override;
    void update(float dt) override;
};

}  // namespace MyLib
