#pragma once

#include "platform/core/Object.h"

class GameManager;

// A button's helper that lowers the mask back to the idle depth, or to the talk depth in a
// trial or while the talk menu is open. The mask's collider is left as it is.
class MaskOff : public platform::Component {
  public:
    platform::Ref<GameManager> GC_GameManager;

    static const platform::MessageTable& messages();
    const platform::MessageTable& messageTable() const override { return messages(); }

    void start() override;
    void setMaskOff();
};
