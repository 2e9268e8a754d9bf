#pragma once

#include "platform/core/Object.h"
#include "platform/ui/ClipPlayer.h"

namespace MyLib {

// The eyelid: plays the clip "MabutaAnimation" of its object's clip player on its first frame.
class Mabuta : public platform::Component {
  public:
    static constexpr const char* kClipName = "MabutaAnimation";

    platform::Ref<platform::ClipPlayer> As;

    void start() override;
};

}  // namespace MyLib
