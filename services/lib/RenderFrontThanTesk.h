#pragma once

#include "platform/core/Object.h"

namespace MyLib {

// Puts its object's renderers and those of its direct children in render queue 4000, so they
// draw over the widgets of the default queue.
class RenderFrontThanTesk : public platform::Component {
  public:
    static constexpr int kDefaultRenderQueue = 4000;

    // Scene data names this field "_RenderQueue"; the C++ name drops the leading underscore,
    // which before a capital letter is reserved to the compiler.
    int RenderQueue = kDefaultRenderQueue;

    void start() override;
};

}  // namespace MyLib
