#pragma once

#include "platform/core/Object.h"
#include "platform/ui/Sprite.h"

namespace MyLib {

// Takes its object's sprite at creation and does nothing more.
class Clickkun : public platform::Component {
  public:
    platform::Ref<platform::Sprite> uisObj;

    void awake() override;
};

}  // namespace MyLib
