// Sound effects (column 8) and music (column 13) of the script rows, and the sound-effect list
// every Game scene registers.
#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ScriptWords.h"
#include "engine/StgBase.h"
#include "services/AudioManager.h"

namespace {

constexpr float kQuietVolume = 0.7f;
constexpr float kFullVolume = 1.0f;
// A track that gives way to another fades out over this time.
constexpr float kMusicFadeSeconds = 0.2f;

struct SharedSound {
    std::string_view name;
    float volume;
};

// Registered in this order by the stage's first frame. "idou" stands twice; the second
// registration changes nothing.
constexpr SharedSound kSharedSounds[] = {
    {"button", kQuietVolume},       {"cancel", kQuietVolume}, {"idou", kFullVolume},
    {"get", kFullVolume},           {"pikon", kFullVolume},   {"terere", kFullVolume},
    {"bashi", kFullVolume},         {"ban", kFullVolume},     {"good", kFullVolume},
    {"miss", kFullVolume},          {"kurae", kFullVolume},   {"kizuti", kFullVolume},
    {"walk", kFullVolume},          {"kaisou", kQuietVolume}, {"dosa", kFullVolume},
    {"door", kFullVolume},          {"door2", kFullVolume},   {"don", kFullVolume},
    {"idou", kFullVolume},          {"chair", kFullVolume},   {"dash", kFullVolume},
    {"pera", kFullVolume},          {"fanfare", kFullVolume}, {"announce_up", kFullVolume},
    {"announce_down", kFullVolume}, {"chime", kFullVolume},
};
static_assert(std::size(kSharedSounds) == 26);

}  // namespace

void StgBase::registerSharedSounds() {
    AudioManager* audio = AudioManager::instance();
    if (!audio) return;
    for (const SharedSound& s : kSharedSounds)
        audio->_SetData(std::string(s.name), enumSoundType::SE, false, s.volume, false);
}

void StgBase::setSeAudio(Cell name) {
    if (!name || !ScriptWords::listed(ScriptWords::kScriptSoundEffects, *name)) return;
    if (AudioManager* audio = AudioManager::instance()) audio->_Play(std::string(*name));
}

void StgBase::setBGM(Cell name) {
    // The same track is never restarted.
    if (!name || name->empty() || *name == strNowBGM) return;
    AudioManager* audio = AudioManager::instance();
    if (audio && strNowBGM != ScriptWords::kSilence)
        audio->_StopEffect(strNowBGM, kMusicFadeSeconds);
    if (audio && ScriptWords::listed(ScriptWords::kMusicTracks, *name))
        audio->_Play(std::string(*name));
    strNowBGM = std::string(*name);
}

// ---- the lists, for the data checker ----------------------------------------------------------

namespace ScriptWords {

std::vector<std::string_view> sharedSounds() {
    std::vector<std::string_view> names;
    for (const SharedSound& s : kSharedSounds)
        if (std::find(names.begin(), names.end(), s.name) == names.end()) names.push_back(s.name);
    return names;
}

}  // namespace ScriptWords
