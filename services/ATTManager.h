#pragma once

#include "platform/core/Object.h"

// The tracking-consent request of the phone builds. No platform the game runs on here asks for
// that consent, so its first frame does nothing.
class ATTManager : public platform::Component {
  public:
    void start() override {}
};
