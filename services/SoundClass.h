#pragma once

#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/Object.h"

// The kind a sound is registered as. NoType in a stop or free request means "not by kind".
enum class enumSoundType : int { NoType = 0, BGM = 1, SE = 2, VOICE = 3 };

// One of AudioManager's sound slots. A slot is free while it has no source.
class SoundClass {
  public:
    enumSoundType enSoundType = enumSoundType::NoType;
    std::string SoundName;  // empty while free
    platform::Ref<platform::AudioSource> ASource;
    // Left out when every slot is stopped or freed without force (the game always passes false).
    bool NotBatchControl = false;

    bool isFree() const { return !ASource; }
    bool hasClip() const { return ASource && ASource->hasClip(); }
};
