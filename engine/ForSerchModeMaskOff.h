#pragma once

#include "platform/core/Object.h"

// A button's helper in search mode: the mask stops taking taps and drops to the idle depth.
class ForSerchModeMaskOff : public platform::Component {
  public:
    static const platform::MessageTable& messages();
    const platform::MessageTable& messageTable() const override { return messages(); }

    void setMaskOff();
};
