#pragma once

#include <cstddef>
#include <string>

#include "platform/core/Object.h"

class Opening;

// The opening's typewriter (on "TyperManager"): adds one character (UTF-8 code point) of
// strMessageText to the label "OpTextLabel" at most once a frame, fIntervalQ seconds apart.
// One interval after the last character it shows the manager's tap area and empties itself.
class OpTypingText : public platform::Component {
  public:
    static constexpr const char* kLabelName = "OpTextLabel";

    std::string strMessageText;
    std::string strViewText;
    int iTextQLen = 0;
    float fIntervalQ = 0.1f;
    float fSumTimeQ = 0;
    bool bAnimeStatus = false;
    platform::Ref<Opening> C_Openig;

    void start() override;
    void update(float dt) override;

  private:
    // Byte offset of the next character: iTextQLen counts characters, not bytes.
    std::size_t nextByte_ = 0;
};
