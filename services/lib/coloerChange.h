#pragma once

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/ui/Sprite.h"

namespace MyLib {

// A two-colour pulse: the sprite turns green and yellow by turns every 0.5 s, green first, for
// as long as the object lives.
class coloerChange : public platform::Component {
  public:
    static constexpr platform::Color32 kYellow{233, 255, 0, 255};
    static constexpr platform::Color32 kGreen{40, 255, 0, 255};
    static constexpr float kInterval = 0.5f;

    platform::Ref<platform::Sprite> uisObj;
    bool bColorFlg = false;

    static const platform::MessageTable& messages();
    const platform::MessageTable& messageTable() const override { return messages(); }

    void start() override;
    // Shows the next colour and asks for the one after.
    void changeColor();
};

}  // namespace MyLib
