#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/Object.h"

class GameManager;
namespace platform {
class Label;
}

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

  private:
    // Byte offset of the next character: iTextQLen counts characters, not bytes.
    size_t nextByte_ = 0;
    // The label this typewriter wrote last and its write count then: unchanged, it still holds
    // strViewText and the next character is appended.
    // A handle, so a label freed and another made at the same address is never taken for it.
    platform::Ref<platform::Label> labelTyped_;
    uint64_t labelWrites_ = 0;
};
