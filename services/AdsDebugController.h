#pragma once

#include "platform/core/Object.h"

// The ad SDK's debug panel of the development builds. Shipped scenes still carry it, so it
// removes its own object as soon as it is created.
class AdsDebugController : public platform::Component {
  public:
    void awake() override;
};
