#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioOutput.h"
#include "platform/core/World.h"

namespace platform::headless {

// The headless audio back end: makes no sound, records every play, stop and volume change
// with the game time, and answers "is playing" from the clock. A clip that does not loop plays
// for its length (kDefaultClipSeconds unless a test sets one); a looping clip until stopped.
class RecordingAudioOutput : public AudioOutput {
  public:
    static constexpr double kDefaultClipSeconds = 1.0;

    enum class Action { Play, Stop, Volume };
    struct Event {
        double time;
        Action action;
        VoiceId voice;
        std::string clip;
        float volume;
        bool loop;
    };
    struct VoiceView {
        std::string clip;  // empty before the first play
        float volume = 0;
        bool loop = false;
        bool playing = false;
    };

    explicit RecordingAudioOutput(const World& world) : world_(world) {}

    VoiceId openVoice() override;
    void closeVoice(VoiceId voice) override;
    void play(VoiceId voice, const AudioClip& clip, float volume, bool loop) override;
    void stop(VoiceId voice) override;
    void setVolume(VoiceId voice, float volume) override;
    void setLoop(VoiceId voice, bool loop) override;
    bool isPlaying(VoiceId voice) const override;

    void setClipLength(std::string clipName, double seconds) {
        lengths_[std::move(clipName)] = seconds;
    }

    // Stops that found the voice silent and volume writes that changed nothing are not recorded.
    const std::vector<Event>& events() const { return events_; }
    std::vector<Event> eventsOf(std::string_view clip) const;
    void clearEvents() { events_.clear(); }

    std::optional<VoiceView> voice(VoiceId voice) const;
    // The open voice that last played the clip.
    std::optional<VoiceView> voiceOfClip(std::string_view clip) const;
    // Clips sounding now, in the order their voices were opened.
    std::vector<std::string> playingClips() const;
    size_t openVoiceCount() const { return voices_.size(); }

  private:
    struct Voice {
        std::string clip;
        float volume = 0;
        bool loop = false;
        bool started = false;
        double startedAt = 0;
        uint64_t playSerial = 0;
    };
    bool sounding(const Voice& v) const;
    void record(Action action, VoiceId id, const Voice& v);

    const World& world_;
    std::map<VoiceId, Voice> voices_;
    std::map<std::string, double, std::less<>> lengths_;
    std::vector<Event> events_;
    VoiceId nextVoice_ = 1;
    uint64_t nextPlaySerial_ = 1;
};

}  // namespace platform::headless
