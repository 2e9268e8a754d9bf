#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioOutput.h"
#include "platform/core/Log.h"

struct Mix_Chunk;

namespace platform::sdl {

// Audio sources' voices over SDL_mixer's channels. Clips are decoded on first play and shared
// by every voice that plays them; clips no voice holds are dropped once the decoded sound
// passes a memory budget. Without an open mixer (no audio device) every voice is silent.
//
// A clip that cannot be decoded is reported once and stays silent. The mixer cannot change a
// channel's looping while it sounds: a loop switched off runs to the end of the current pass
// and stops there; a loop switched on plays the clip again from the start when it ends
// (pump(), once a frame, does that).
class SdlAudioOutput : public AudioOutput {
  public:
    static constexpr size_t kClipBudgetBytes = size_t{64} * 1024 * 1024;
    static constexpr int kMixerVolume = 128;  // SDL_mixer's full volume

    SdlAudioOutput(bool mixerOpen, Log& log);
    ~SdlAudioOutput() override;

    VoiceId openVoice() override;
    void closeVoice(VoiceId voice) override;
    void play(VoiceId voice, const AudioClip& clip, float volume, bool loop) override;
    void stop(VoiceId voice) override;
    void setVolume(VoiceId voice, float volume) override;
    void setLoop(VoiceId voice, bool loop) override;
    bool isPlaying(VoiceId voice) const override;

    // Once a frame: restarts looping voices whose pass ended.
    void pump();
    // Holds every channel while the game is paused, and lets them go on after.
    void setPaused(bool paused);

    bool hasMixer() const { return mixer_; }
    size_t openVoiceCount() const { return voices_.size(); }
    size_t loadedClipCount() const { return clips_.size(); }

  private:
    struct Clip {
        Mix_Chunk* chunk = nullptr;  // null: the file did not decode
        size_t bytes = 0;
        uint32_t lengthMs = 0;
    };
    struct Voice {
        std::shared_ptr<Clip> clip;
        std::string clipName;
        float volume = 1.0f;
        bool loop = false;
        int channel = -1;           // the channel it plays on, until stopped
        bool channelLoops = false;  // that channel was started looping
        uint32_t startedMs = 0;
    };

    std::shared_ptr<Clip> loadClip(const AudioClip& clip);
    void trimClips();
    // The voice's channel while that channel still plays the voice's sound, else -1.
    int liveChannel(VoiceId id, const Voice& v) const;
    void start(VoiceId id, Voice& v);

    bool mixer_;
    Log& log_;
    std::map<VoiceId, Voice> voices_;
    std::map<std::filesystem::path, std::shared_ptr<Clip>> clips_;
    std::vector<VoiceId> channelOwner_;  // which voice played last on each channel
    VoiceId nextVoice_ = 1;
    size_t clipBytes_ = 0;
};

}  // namespace platform::sdl
