/*
 * Simulates voices against the world's clock and keeps a log of what was asked of them. play()
 * stores clip, settings and start time in the voice; nothing runs afterwards, and sounding() works
 * out from those values and the world time whether the voice is still heard. Calls with an id that
 * is not open do nothing, or answer false or empty.
 */
#include "platform/backend/headless/RecordingAudioOutput.h"

namespace platform::headless {

AudioOutput::VoiceId RecordingAudioOutput::openVoice() {
    const VoiceId id = nextVoice_++;
    voices_[id] = Voice{};
    return id;
}

void RecordingAudioOutput::closeVoice(VoiceId voice) {
    // Stopping first logs a Stop for a voice still sounding, which needs its entry in the map.
    stop(voice);
    voices_.erase(voice);
}

bool RecordingAudioOutput::sounding(const Voice& v) const {
    if (!v.started) return false;
    if (v.loop) return true;
    auto it = lengths_.find(v.clip);
    const double length = it == lengths_.end() ? kDefaultClipSeconds : it->second;
    // A 1 s clip started at 2.0 sounds at 2.9 and is silent at 3.0.
    return world_.time() < v.startedAt + length;
}

void RecordingAudioOutput::record(Action action, VoiceId id, const Voice& v) {
    events_.push_back({world_.time(), action, id, v.clip, v.volume, v.loop});
}

void RecordingAudioOutput::play(VoiceId voice, const AudioClip& clip, float volume, bool loop) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    Voice& v = it->second;
    v.clip = clip.name;
    v.volume = volume;
    v.loop = loop;
    v.started = true;
    v.startedAt = world_.time();
    v.playSerial = nextPlaySerial_++;
    record(Action::Play, voice, v);
}

void RecordingAudioOutput::stop(VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    // Tested before started is cleared, because sounding() is false from then on.
    const bool wasSounding = sounding(it->second);
    it->second.started = false;
    if (wasSounding) record(Action::Stop, voice, it->second);
}

void RecordingAudioOutput::setVolume(VoiceId voice, float volume) {
    auto it = voices_.find(voice);
    if (it == voices_.end() || it->second.volume == volume) return;
    it->second.volume = volume;
    record(Action::Volume, voice, it->second);
}

void RecordingAudioOutput::setLoop(VoiceId voice, bool loop) {
    auto it = voices_.find(voice);
    // Clearing the flag keeps the old start time: a 1 s clip looping since 0 falls silent at once
    // if this happens at 5.
    if (it != voices_.end()) it->second.loop = loop;
}

bool RecordingAudioOutput::isPlaying(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it != voices_.end() && sounding(it->second);
}

std::vector<RecordingAudioOutput::Event> RecordingAudioOutput::eventsOf(
    std::string_view clip) const {
    std::vector<Event> out;
    for (const Event& e : events_)
        if (e.clip == clip) out.push_back(e);
    return out;
}

std::optional<RecordingAudioOutput::VoiceView> RecordingAudioOutput::voice(VoiceId voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return std::nullopt;
    const Voice& v = it->second;
    return VoiceView{v.clip, v.volume, v.loop, sounding(v)};
}

std::optional<RecordingAudioOutput::VoiceView> RecordingAudioOutput::voiceOfClip(
    std::string_view clip) const {
    const Voice* best = nullptr;
    // A stopped voice keeps its clip name, so it can still be found here; the highest serial is
    // the latest play.
    for (const auto& [id, v] : voices_)
        if (v.clip == clip && (!best || v.playSerial > best->playSerial)) best = &v;
    if (!best) return std::nullopt;
    return VoiceView{best->clip, best->volume, best->loop, sounding(*best)};
}

std::vector<std::string> RecordingAudioOutput::playingClips() const {
    std::vector<std::string> out;
    for (const auto& [id, v] : voices_)
        if (sounding(v)) out.push_back(v.clip);
    return out;
}

}  // namespace platform::headless
