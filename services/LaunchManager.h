#pragma once

#include "platform/core/Object.h"

// The launch scene's component: the persistent managers sit beside it in that scene; on its
// first frame it moves on to the title.
class LaunchManager : public platform::Component {
  public:
    static constexpr const char* kFirstScene = "Title";
    void start() override;
};
