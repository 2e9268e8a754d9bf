#pragma once

#include <cstdint>

#include "platform/core/Resources.h"

namespace platform {

// Where audio sources send their sound: the desktop mixer, or the headless recorder. A voice is
// one channel that a source holds while it is enabled; the output hands out the ids.
//
// The world reaches it as a service (world.provide<AudioOutput>(&out)); whoever provides it
// keeps it alive for as long as the world runs. With none provided every source is silent.
class AudioOutput {
  public:
    using VoiceId = uint32_t;
    static constexpr VoiceId kNoVoice = 0;

    virtual ~AudioOutput() = default;

    virtual VoiceId openVoice() = 0;
    // Stops the voice if it sounds and forgets it; an unknown id is ignored.
    virtual void closeVoice(VoiceId voice) = 0;
    // Plays the clip from its start on the voice, replacing whatever the voice played.
    virtual void play(VoiceId voice, const AudioClip& clip, float volume, bool loop) = 0;
    virtual void stop(VoiceId voice) = 0;
    virtual void setVolume(VoiceId voice, float volume) = 0;
    virtual void setLoop(VoiceId voice, bool loop) = 0;
    // True while the voice sounds: until stopped, or until a clip that does not loop ends.
    virtual bool isPlaying(VoiceId voice) const = 0;
};

}  // namespace platform
