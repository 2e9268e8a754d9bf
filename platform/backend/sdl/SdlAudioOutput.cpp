/*
 * Plays voices on SDL_mixer's channels. play() takes the decoded clip from a cache shared by path,
 * and start() finds a free channel and notes the voice in channelOwner_. The mixer gives a
 * finished channel to whoever starts next, so a voice's channel number alone proves nothing:
 * liveChannel() checks the owner before a channel is halted or changed. pump() has to be called
 * regularly for loops that were switched on while a sound was playing.
 */
#include "platform/backend/sdl/SdlAudioOutput.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace platform::sdl {

namespace {

constexpr int kLoopForever = -1;
constexpr int kPlayOnce = 0;
constexpr int kNoExpiry = -1;
constexpr uint32_t kMillisecondsPerSecond = 1000;

int mixerVolume(float volume) {
    // NaN is caught first because clamp would let it through to lround. A volume of 0.5 becomes
    // 64.
    const float v = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    return static_cast<int>(std::lround(v * SdlAudioOutput::kMixerVolume));
}

}  // namespace

SdlAudioOutput::SdlAudioOutput(bool mixerOpen, Log& log) : mixer_(mixerOpen), log_(log) {
    // Passing -1 asks for the number of channels without changing it. start() refuses a channel
    // beyond this table.
    if (mixer_)
        channelOwner_.assign(static_cast<size_t>(std::max(0, Mix_AllocateChannels(-1))), kNoVoice);
}

SdlAudioOutput::~SdlAudioOutput() {
    if (!mixer_) return;
    // Playback ends before the chunks are freed, since the mixer reads from a chunk while it
    // sounds.
    Mix_HaltChannel(-1);
    for (auto& [file, clip] : clips_)
        if (clip->chunk) Mix_FreeChunk(clip->chunk), clip->chunk = nullptr;
}

AudioOutput::VoiceId SdlAudioOutput::openVoice() {
    // Numbers are not handed out twice, so the id of a closed voice finds nothing later.
    const VoiceId id = nextVoice_++;
    voices_[id] = Voice{};
    return id;
}

void SdlAudioOutput::closeVoice(VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    // Must come before the erase: stop() looks the voice up to release its channel.
    stop(voice);
    voices_.erase(it);
}

// A file that fails to decode is cached too, with a null chunk, so it is neither read nor reported
// again on the next play.
std::shared_ptr<SdlAudioOutput::Clip> SdlAudioOutput::loadClip(const AudioClip& clip) {
    auto it = clips_.find(clip.file);
    if (it != clips_.end()) return it->second;
    auto c = std::make_shared<Clip>();
    if (mixer_) {
        c->chunk = Mix_LoadWAV(clip.file.c_str());
        if (!c->chunk) {
            log_.error("sound \"" + clip.name + "\": cannot decode " + clip.file.string() + ": " +
                       Mix_GetError() + "; it stays silent");
        } else {
            c->bytes = c->chunk->alen;
            int frequency = 0, channels = 0;
            Uint16 format = 0;
            // Mix_LoadWAV converts to the output format, so the length follows from that format,
            // not the file's. At 44100 Hz, stereo, 16 bits, a frame is 4 bytes and 882000 bytes
            // last 5000 ms. The length stays 0 when the format is unknown.
            if (Mix_QuerySpec(&frequency, &format, &channels) != 0 && frequency > 0 &&
                channels > 0) {
                const uint32_t bytesPerFrame =
                    static_cast<uint32_t>(channels) * (SDL_AUDIO_BITSIZE(format) / 8u);
                if (bytesPerFrame > 0)
                    c->lengthMs = static_cast<uint32_t>(
                        static_cast<uint64_t>(c->chunk->alen) * kMillisecondsPerSecond /
                        (static_cast<uint64_t>(frequency) * bytesPerFrame));
            }
        }
    }
    clipBytes_ += c->bytes;
    clips_.emplace(clip.file, c);
    // The local pointer is a second holder, so the new clip survives this even when it alone
    // exceeds the budget.
    trimClips();
    return c;
}

// Goes in path order, not by age. A voice holds its clip after stop() too, until it plays another
// or is closed, so the total can stay above the budget.
void SdlAudioOutput::trimClips() {
    for (auto it = clips_.begin(); it != clips_.end() && clipBytes_ > kClipBudgetBytes;) {
        // Only the cache holds it: no voice can be sounding it.
        if (it->second.use_count() == 1 && it->second->chunk) {
            clipBytes_ -= it->second->bytes;
            Mix_FreeChunk(it->second->chunk);
            it = clips_.erase(it);
        } else {
            ++it;
        }
    }
}

// A paused channel still counts as playing for Mix_Playing, so a pause does not look like the end
// of a pass.
int SdlAudioOutput::liveChannel(VoiceId id, const Voice& v) const {
    if (!mixer_ || v.channel < 0 || static_cast<size_t>(v.channel) >= channelOwner_.size())
        return -1;
    if (channelOwner_[static_cast<size_t>(v.channel)] != id) return -1;
    return Mix_Playing(v.channel) ? v.channel : -1;
}

void SdlAudioOutput::start(VoiceId id, Voice& v) {
    // Every early return below thus leaves the voice without a channel, and pump() passes it by.
    v.channel = -1;
    if (!mixer_ || !v.clip || !v.clip->chunk) return;
    const int channel = Mix_GroupAvailable(-1);
    if (channel < 0 || static_cast<size_t>(channel) >= channelOwner_.size()) {
        log_.warning("sound \"" + v.clipName + "\": every channel is busy; not played");
        return;
    }
    // The volume goes first, so the sound never starts at the channel's old one.
    Mix_Volume(channel, mixerVolume(v.volume));
    if (Mix_PlayChannel(channel, v.clip->chunk, v.loop ? kLoopForever : kPlayOnce) < 0) {
        log_.warning("sound \"" + v.clipName + "\": " + Mix_GetError());
        return;
    }
    channelOwner_[static_cast<size_t>(channel)] = id;
    v.channel = channel;
    v.channelLoops = v.loop;
    v.startedMs = SDL_GetTicks();
}

void SdlAudioOutput::play(VoiceId voice, const AudioClip& clip, float volume, bool loop) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    // Frees the voice's old channel first, so the new sound can take it even when all others are
    // busy.
    stop(voice);
    Voice& v = it->second;
    v.clip = loadClip(clip);
    v.clipName = clip.name;
    v.volume = volume;
    v.loop = loop;
    start(voice, v);
}

void SdlAudioOutput::stop(VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    Voice& v = it->second;
    if (const int ch = liveChannel(voice, v); ch >= 0) Mix_HaltChannel(ch);
    // A sound that ended by itself is no longer live, yet its channel still carries this voice's
    // id; clearing it keeps isPlaying() and pump() from taking it for a loop between passes.
    if (v.channel >= 0 && static_cast<size_t>(v.channel) < channelOwner_.size() &&
        channelOwner_[static_cast<size_t>(v.channel)] == voice)
        channelOwner_[static_cast<size_t>(v.channel)] = kNoVoice;
    v.channel = -1;
}

void SdlAudioOutput::setVolume(VoiceId voice, float volume) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    // Stored even when silent, because a restart by pump() reads it.
    it->second.volume = volume;
    if (const int ch = liveChannel(voice, it->second); ch >= 0) Mix_Volume(ch, mixerVolume(volume));
}

void SdlAudioOutput::setLoop(VoiceId voice, bool loop) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    Voice& v = it->second;
    if (v.loop == loop) return;
    v.loop = loop;
    const int ch = liveChannel(voice, v);
    if (ch < 0 || !v.channelLoops) return;  // pump() restarts a pass that ends while looping
    if (loop) {
        // Takes back an expiry set by an earlier switch-off, so the channel goes on looping.
        Mix_ExpireChannel(ch, kNoExpiry);
    } else if (v.clip && v.clip->lengthMs > 0) {
        // Time left in the current pass: a 5000 ms clip started 12300 ms ago is 2300 ms in and
        // expires in 2700 ms. The unsigned subtraction also holds when the tick counter wraps.
        const uint32_t played = (SDL_GetTicks() - v.startedMs) % v.clip->lengthMs;
        Mix_ExpireChannel(ch, static_cast<int>(v.clip->lengthMs - played));
    }
}

bool SdlAudioOutput::isPlaying(VoiceId voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return false;
    const Voice& v = it->second;
    if (liveChannel(voice, v) >= 0) return true;
    // A looping voice between the end of a pass and pump()'s restart still sounds.
    return mixer_ && v.loop && v.channel >= 0 && v.clip && v.clip->chunk &&
           channelOwner_[static_cast<size_t>(v.channel)] == voice;
}

void SdlAudioOutput::pump() {
    if (!mixer_) return;
    for (auto& [id, v] : voices_) {
        // The channel number outlives the end of a pass and is cleared by stop(), which tells an
        // ended loop from a stopped one.
        if (v.channel < 0 || !v.loop) continue;
        if (liveChannel(id, v) >= 0) continue;
        if (channelOwner_[static_cast<size_t>(v.channel)] != id) continue;
        // Given up first, because start() may pick a different channel.
        channelOwner_[static_cast<size_t>(v.channel)] = kNoVoice;
        start(id, v);
    }
}

void SdlAudioOutput::setPaused(bool paused) {
    if (!mixer_) return;
    if (paused)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

}  // namespace platform::sdl
