#pragma once

#include <optional>
#include <string_view>

#include "platform/audio/AudioOutput.h"
#include "platform/core/Object.h"

namespace platform {

// A playable sound on a scene object: one clip, a volume and a loop flag. It plays through the
// world's AudioOutput; without one, or without a clip, it is silent and reports nothing
// playing (missing clips are normal while the game has no sound assets).
//
// Disabling or destroying the source stops it and gives its voice back.
class AudioSource : public Component {
  public:
    static constexpr float kMinVolume = 0.0f;
    static constexpr float kMaxVolume = 1.0f;

    const std::optional<AudioClip>& clip() const { return clip_; }
    bool hasClip() const { return clip_.has_value(); }
    // Replacing the clip stops what played.
    void setClip(std::optional<AudioClip> clip);
    // Loads "Audio/<name>"; true when a clip was found. An absent clip leaves the source silent.
    bool loadClip(std::string_view name);

    float volume() const { return volume_; }
    // Kept within 0..1; a value that is not a number is logged and becomes 0.
    void setVolume(float volume);
    bool loop() const { return loop_; }
    void setLoop(bool loop);

    // Plays the clip from its start (stopping it first if it sounds).
    void play();
    void stop();
    bool isPlaying() const;

    void onDisable() override;

  private:
    AudioOutput* output() const;
    // The voice on the current output, opened on first use; kNoVoice without an output.
    AudioOutput::VoiceId voice();
    void releaseVoice();
    void forgetVoice();

    std::optional<AudioClip> clip_;
    float volume_ = kMaxVolume;
    bool loop_ = false;
    AudioOutput* voiceOutput_ = nullptr;
    AudioOutput::VoiceId voice_ = AudioOutput::kNoVoice;
};

}  // namespace platform
