#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Object.h"

class GameManager;

// The Game scene's typewriter (on "TyperManager"): shows strMessageText in the talk window one
// character (UTF-8 code point) a frame at most, fIntervalQ seconds apart; "@" becomes a line
// break. The talk engine starts a line by setting the interval, the speed flags and the message.
class TypingText : public platform::Component {
  public:
    static constexpr char kLineBreakMark = '@';

    float fSumTimeQ = 0;
    float fIntervalQ = 0;
    int32_t iTextQLen = 0;
    std::string strMessageText;
    std::string strViewText;
    bool bAnimeStatus = false;
    bool bAnimeStatusFirstLoad = true;
    bool bLowSpeed = false, bHighSpeed = false, bNormalSpeed = false;
    bool bStgEnd = false;
    platform::Ref<GameManager> GC_GameManager;

    void start() override;
    void update(float dt) override;

    void textshow(float dt);
};
