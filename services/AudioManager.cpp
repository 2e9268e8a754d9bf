/*
 * Plays named sounds from a fixed array of slots and fades out one of them at a time. SetSoundData
 * claims a free slot and adds an AudioSource to this object; other calls find the slot by name or
 * kind, and freeSlot makes it available again. _StopEffect runs the fade as a coroutine that
 * shares its state with cancelFade. Code that stops, replays or frees a fading slot must cancel
 * the fade first, or the coroutine goes on lowering the volume.
 */
#include "services/AudioManager.h"

#include <algorithm>

#include "platform/core/World.h"

platform::Ref<AudioManager> AudioManager::AudioManagerInstance;

namespace {
constexpr const char* kFadeRoutine = "IE_StopSoundEffect";
}  // namespace

const platform::MessageTable& AudioManager::messages() {
    static const platform::MessageTable table =
        platform::MessageTable(&Component::messages())
            .method("_Stop", static_cast<void (AudioManager::*)(const platform::Args&)>(
                                 &AudioManager::_Stop))
            .method("_ALLSoundDestroy", &AudioManager::_ALLSoundDestroy);
    return table;
}

void AudioManager::awake() {
    if (instance()) {
        world().destroy(&gameObject());
        return;
    }
    world().dontDestroyOnLoad(&gameObject());
    AudioManagerInstance = this;
    // The array keeps MAX_SOUND entries until quitting, so an index equal to MAX_SOUND is out of
    // range; the bounds checks below rely on this to mean "no fade".
    C_SoundClass.assign(MAX_SOUND, SoundClass{});
}

void AudioManager::onApplicationQuit() {
    // The fade is cancelled while its slot still has a source to restore. Once the array is
    // cleared, later calls find no slot, and SetSoundData returns early with a warning.
    cancelFade(FadeEnd::Restore);
    for (SoundClass& slot : C_SoundClass)
        if (!slot.isFree()) freeSlot(slot);
    C_SoundClass.clear();
}

// ---- registration and playing ----------------------------------------------------------------

void AudioManager::_SetData(const std::string& SoundName, enumSoundType enumSelectSoundType,
                            bool BatchControl, float AuVolume, bool LoopFlg) {
    SetSoundData(SoundName, enumSelectSoundType, BatchControl, AuVolume, LoopFlg);
}

void AudioManager::SetSoundData(const std::string& SoundName, enumSoundType enumSelectSoundType,
                                bool BatchControl, float AuVolume, bool LoopFlg) {
    if (SoundName.empty()) {
        world().log().error("AudioManager: a sound needs a name; nothing registered");
        return;
    }
    // A name registered without a clip also counts as taken, so registering it again does not
    // retry the load until the slot is freed.
    if (findSlot(SoundName)) return;  // the first registration's kind, volume and loop stay
    if (C_SoundClass.empty()) {
        world().log().warning("AudioManager: the slots are gone (the application quits); \"" +
                              SoundName + "\" is not registered");
        return;
    }
    auto free = std::find_if(C_SoundClass.begin(), C_SoundClass.end(),
                             [](const SoundClass& s) { return s.isFree(); });
    if (free == C_SoundClass.end()) {
        world().log().warning("AudioManager: all " + std::to_string(MAX_SOUND) +
                              " slots are taken; \"" + SoundName + "\" is not registered");
        return;
    }
    free->SoundName = SoundName;
    free->NotBatchControl = BatchControl;
    free->enSoundType = enumSelectSoundType;
    platform::AudioSource* source = gameObject().addComponent<platform::AudioSource>();
    free->ASource = source;
    source->stop();
    source->loadClip(SoundName);
    source->setVolume(AuVolume);
    source->setLoop(LoopFlg);
}

void AudioManager::_Play(const std::string& name) {
    PlaySound(name);
}

void AudioManager::PlaySound(const std::string& name) {
    for (size_t i = 0; i < C_SoundClass.size(); ++i) {
        SoundClass& slot = C_SoundClass[i];
        if (slot.SoundName != name || !slot.hasClip()) continue;
        // A fade still lowering this slot would silence the sound just started.
        if (fadeRunning() && iFadeSoundIndex == static_cast<int>(i)) cancelFade(FadeEnd::Restore);
        slot.ASource->stop();
        slot.ASource->play();
        return;
    }
}

void AudioManager::ChgSELoopFlg(const std::string& SoundName, bool LoopFlg) {
    world().log().info(std::string("ChgSELoopFlg => ") + (LoopFlg ? "True" : "False"));
    world().log().info("SoundName => " + SoundName);
    for (SoundClass& slot : C_SoundClass) {
        if (slot.isFree() || slot.SoundName != SoundName) continue;
        world().log().info("C_SoundClass[ Index ].SoundName => " + slot.SoundName);
        slot.ASource->setLoop(LoopFlg);
        return;
    }
}

// ---- stopping and freeing --------------------------------------------------------------------

void AudioManager::_Stop(const std::vector<std::string>& names) {
    for (size_t i = 0; i < C_SoundClass.size(); ++i) {
        SoundClass& slot = C_SoundClass[i];
        if (!slot.hasClip() || std::find(names.begin(), names.end(), slot.SoundName) == names.end())
            continue;
        if (fadeRunning() && iFadeSoundIndex == static_cast<int>(i)) cancelFade(FadeEnd::Restore);
        slot.ASource->stop();
    }
}

void AudioManager::_Stop(enumSoundType kind, bool /*forced*/) {
    // With no fade the index is 36, equal to the array size, so the comparison fails before the
    // array is read; it also fails on the array emptied at quitting. A fade that ended by itself
    // leaves its index behind, and cancelFade then merely clears it.
    if (iFadeSoundIndex < static_cast<int>(C_SoundClass.size()) &&
        C_SoundClass[static_cast<size_t>(iFadeSoundIndex)].enSoundType == kind)
        cancelFade(FadeEnd::Restore);
    for (SoundClass& slot : C_SoundClass)
        if (slot.enSoundType == kind && slot.ASource && slot.ASource->isPlaying())
            slot.ASource->stop();
}

void AudioManager::_Destroy(enumSoundType kind, bool /*forced*/) {
    if (iFadeSoundIndex < static_cast<int>(C_SoundClass.size()) &&
        C_SoundClass[static_cast<size_t>(iFadeSoundIndex)].enSoundType == kind)
        cancelFade(FadeEnd::Restore);
    // A name registered without a clip is passed over here and keeps its slot until
    // _ALLSoundDestroy or quitting.
    for (SoundClass& slot : C_SoundClass)
        if (slot.enSoundType == kind && slot.hasClip()) freeSlot(slot);
    releaseAssets();
}

void AudioManager::_ALLSoundDestroy() {
    cancelFade(FadeEnd::Restore);
    for (SoundClass& slot : C_SoundClass)
        if (!slot.isFree()) freeSlot(slot);
    releaseAssets();
}

void AudioManager::freeSlot(SoundClass& slot) {
    if (platform::AudioSource* source = slot.ASource.get()) {
        source->stop();
        source->setClip(std::nullopt);
        world().destroy(source);
    }
    // Clearing the name and kind keeps later look-ups from matching this slot. The source
    // component was destroyed, not kept for reuse, so the next registration adds a new one.
    slot.SoundName.clear();
    slot.enSoundType = enumSoundType::NoType;
    slot.ASource.reset();
}

void AudioManager::releaseAssets() {
    world().releaseUnusedAssets();
}

// ---- the fade --------------------------------------------------------------------------------

void AudioManager::_StopEffect(const std::string& name, float seconds) {
    int chosen = MAX_SOUND;
    for (size_t i = 0; i < C_SoundClass.size(); ++i) {
        const SoundClass& slot = C_SoundClass[i];
        if (slot.SoundName == name && slot.hasClip() && slot.ASource->isPlaying()) {
            chosen = static_cast<int>(i);
            break;
        }
    }
    if (chosen == MAX_SOUND) return;  // a running fade goes on

    float restoreTo = C_SoundClass[static_cast<size_t>(chosen)].ASource->volume();
    if (fadeRunning()) {
        if (iFadeSoundIndex == chosen) {
            // Fading the same slot again: the new fade starts where the old one stood but still
            // gives back the volume the slot had before either.
            restoreTo = fFadeStartVolume;
            // cancelFade is avoided here because it would put the volume back up first. A slot
            // faded from 0.8 down to 0.4 starts its new fade at 0.4, while fFadeStartVolume stays
            // 0.8 for the end.
            stopRoutine(FadeRoutine);
            iFadeSoundIndex = MAX_SOUND;
        } else {
            cancelFade(FadeEnd::Finish);
        }
    }
    // Both fields are set before the routine starts: it reads fFadeStartVolume when it ends, and
    // cancelFade needs the index to find the slot.
    fFadeStartVolume = restoreTo;
    iFadeSoundIndex = chosen;
    FadeRoutine = startRoutine(IE_StopSoundEffect(chosen, seconds), kFadeRoutine);
}

platform::Routine AudioManager::IE_StopSoundEffect(int index, float seconds) {
    // The routine holds its own handle to the source and tests it after each wait, because
    // freeSlot can destroy the source while the routine is suspended.
    platform::Ref<platform::AudioSource> source = C_SoundClass[static_cast<size_t>(index)].ASource;
    const float startVolume = source->volume();
    float remaining = seconds;
    for (;;) {
        if (!source) co_return;
        remaining -= world().deltaTime();
        if (remaining > 0) {
            // From 0.8 over 2 s, with 0.5 s left, the volume is 0.8 * 0.5 / 2 = 0.2. A fade of 0
            // seconds takes the other branch on the first pass, so the division never sees 0.
            source->setVolume(startVolume * remaining / seconds);
        } else {
            source->setVolume(0);
            break;
        }
        co_await platform::waitFrame();
    }
    co_await platform::waitFrame();
    if (!source) co_return;
    // The stop comes before the volume is raised, so the track is not heard again at its starting
    // volume.
    source->stop();
    source->setVolume(fFadeStartVolume);
}

bool AudioManager::fadeRunning() const {
    // The handle alone is not enough, since nothing clears it when the routine ends by itself.
    return FadeRoutine && isRoutineRunning(kFadeRoutine);
}

// With no fade running this only clears the index and the handle, so callers need not check first.
void AudioManager::cancelFade(FadeEnd how) {
    if (fadeRunning()) {
        stopRoutine(FadeRoutine);
        if (iFadeSoundIndex < static_cast<int>(C_SoundClass.size())) {
            if (platform::AudioSource* source =
                    C_SoundClass[static_cast<size_t>(iFadeSoundIndex)].ASource.get()) {
                if (how == FadeEnd::Finish) source->stop();
                source->setVolume(fFadeStartVolume);
            }
        }
    }
    iFadeSoundIndex = MAX_SOUND;
    FadeRoutine = {};
}

// ---- look-ups --------------------------------------------------------------------------------

const SoundClass* AudioManager::findSlot(const std::string& name) const {
    for (const SoundClass& slot : C_SoundClass)
        if (!slot.isFree() && slot.SoundName == name) return &slot;
    return nullptr;
}

int AudioManager::usedSlotCount() const {
    return static_cast<int>(std::count_if(C_SoundClass.begin(), C_SoundClass.end(),
                                          [](const SoundClass& s) { return !s.isFree(); }));
}
