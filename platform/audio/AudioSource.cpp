/*
 * Plays one clip through a voice borrowed from whichever AudioOutput the world currently provides.
 * Only play() opens a voice; the other calls act on one already held, and clip, volume and loop
 * stay in the source so that the next play() can pass them on. A held id counts only while the
 * output that issued it is still the current one, so the two outputs are compared before the voice
 * is used.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/World.h"

namespace platform {

AudioOutput* AudioSource::output() const {
    return world().service<AudioOutput>();
}

AudioOutput::VoiceId AudioSource::voice() {
    AudioOutput* out = output();
    // Ids belong to the output that issued them, so after a swap the old id is dropped and the new
    // output opens its own.
    if (out != voiceOutput_) forgetVoice();
    if (!out) return AudioOutput::kNoVoice;
    if (voice_ == AudioOutput::kNoVoice) {
        voice_ = out->openVoice();
        voiceOutput_ = out;
    }
    return voice_;
}

void AudioSource::releaseVoice() {
    if (voice_ != AudioOutput::kNoVoice && voiceOutput_ == output())
        voiceOutput_->closeVoice(voice_);
    forgetVoice();
}

// An output that was replaced may be gone already: its voice is dropped without a call.
void AudioSource::forgetVoice() {
    voiceOutput_ = nullptr;
    voice_ = AudioOutput::kNoVoice;
}

void AudioSource::setClip(std::optional<AudioClip> clip) {
    stop();
    clip_ = std::move(clip);
}

bool AudioSource::loadClip(std::string_view name) {
    setClip(world().resources().loadAudioClip("Audio/" + std::string(name)));
    return hasClip();
}

void AudioSource::setVolume(float volume) {
    // std::clamp would let a NaN through, since its comparisons are all false.
    if (std::isnan(volume)) {
        world().log().error("AudioSource on \"" + gameObject().name() +
                            "\": volume is not a number; using 0");
        volume = kMinVolume;
    }
    volume_ = std::clamp(volume, kMinVolume, kMaxVolume);
    if (voice_ != AudioOutput::kNoVoice && voiceOutput_ == output())
        voiceOutput_->setVolume(voice_, volume_);
}

void AudioSource::setLoop(bool loop) {
    loop_ = loop;
    if (voice_ != AudioOutput::kNoVoice && voiceOutput_ == output())
        voiceOutput_->setLoop(voice_, loop_);
}

void AudioSource::play() {
    if (!clip_) return;
    if (!isActiveAndEnabled()) {
        world().log().warning("AudioSource on \"" + gameObject().name() +
                              "\": cannot play while disabled or inactive");
        return;
    }
    const AudioOutput::VoiceId v = voice();
    if (v == AudioOutput::kNoVoice) return;
    voiceOutput_->stop(v);
    voiceOutput_->play(v, *clip_, volume_, loop_);
}

void AudioSource::stop() {
    if (voice_ != AudioOutput::kNoVoice && voiceOutput_ == output()) voiceOutput_->stop(voice_);
}

bool AudioSource::isPlaying() const {
    if (!clip_ || voice_ == AudioOutput::kNoVoice || voiceOutput_ != output()) return false;
    return voiceOutput_->isPlaying(voice_);
}

void AudioSource::onDisable() {
    // With the id cleared, a play() after enabling again opens a new voice.
    releaseVoice();
}

}  // namespace platform
