#pragma once

#include <memory>
#include <string>

#include "platform/core/Log.h"

namespace platform::sdl {

// SDL itself and the three libraries over it (fonts, images, mixer), opened once for the
// process and closed in reverse order. The mixer is optional: without an audio device the
// session stays open and the game is silent.
class SdlSession {
  public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;
    static constexpr int kChunkBytes = 1024;
    // Sounds that can play at once; the game uses at most 36 slots.
    static constexpr int kMixerChannels = 64;

    // Nothing (and `error` says why) when SDL's video cannot start, or a session is open.
    static std::unique_ptr<SdlSession> open(Log& log, std::string& error);
    ~SdlSession();
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;

    bool hasMixer() const { return mixer_; }

  private:
    SdlSession() = default;
    bool mixer_ = false;
    bool audio_ = false;
    bool image_ = false;
    bool fonts_ = false;
};

}  // namespace platform::sdl
