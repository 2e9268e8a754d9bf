#pragma once

#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "services/SoundClass.h"

// All sound of the game: 36 named slots, each with its own audio source on this object.
// Scenes register the sounds they need by name (the first registration of a name wins), then
// play, stop, fade out or free them by name or by kind. Clips load from "Audio/"+name; a name
// without a clip still takes a slot and plays nothing.
//
// Only one volume fade runs at a time. A fade that is cancelled gives its slot back the volume
// it started from, so the name never plays quieter afterwards; a fade cancelled by a newer fade
// of another slot is finished at once (its track stops), so two quick music changes never
// leave the older track playing under the new one.
class AudioManager : public platform::Component {
  public:
    using SoundClass = ::SoundClass;
    static constexpr int MAX_SOUND = 36;

    // The one instance. A handle, so the instance of a world that is gone reads empty.
    static platform::Ref<AudioManager> AudioManagerInstance;
    static AudioManager* instance() { return AudioManagerInstance.get(); }

    std::vector<SoundClass> C_SoundClass;
    // Slot of the last volume fade; MAX_SOUND when none.
    int iFadeSoundIndex = MAX_SOUND;
    platform::RoutineHandle FadeRoutine;

    static const platform::MessageTable& messages();
    const platform::MessageTable& messageTable() const override { return messages(); }

    void awake() override;
    void onApplicationQuit() override;

    void _SetData(const std::string& SoundName, enumSoundType enumSelectSoundType,
                  bool BatchControl, float AuVolume, bool LoopFlg);
    void SetSoundData(const std::string& SoundName, enumSoundType enumSelectSoundType,
                      bool BatchControl, float AuVolume, bool LoopFlg);
    void _Play(const std::string& name);
    void PlaySound(const std::string& name);
    void _Stop(const std::vector<std::string>& names);
    void _Stop(enumSoundType kind, bool forced);
    void _StopEffect(const std::string& name, float seconds);
    void _Destroy(enumSoundType kind, bool forced);
    void _ALLSoundDestroy();
    // Changes the loop flag of a registered sound effect.
    void ChgSELoopFlg(const std::string& SoundName, bool LoopFlg);

    // The fade: lowers the slot's volume linearly to 0 over `seconds`, stops it a frame later
    // and gives it back its starting volume.
    platform::Routine IE_StopSoundEffect(int index, float seconds);

    // The slot of a registered name, or nullptr.
    const SoundClass* findSlot(const std::string& name) const;
    int usedSlotCount() const;

  private:
    enum class FadeEnd { Restore, Finish };
    bool fadeRunning() const;
    // Ends the running fade: Restore gives its slot the starting volume back; Finish also stops it.
    void cancelFade(FadeEnd how);
    void freeSlot(SoundClass& slot);
    void releaseAssets();

    float fFadeStartVolume = 0;
};
