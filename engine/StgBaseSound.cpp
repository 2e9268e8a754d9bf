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
constexpr std::string_view kSilence = "no";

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

// The names column 8 may play. "mystery" is a music track that the stages register; a row
// naming it starts that track like a sound effect.
constexpr std::string_view kScriptSoundEffects[] = {
    "get",   "terere", "bashi", "kizuti",  "pikon",       "good",          "miss", "kurae",
    "walk",  "kaisou", "dosa",  "door",    "door2",       "don",           "ban",  "mystery",
    "chair", "dash",   "pera",  "fanfare", "announce_up", "announce_down", "chime"};
static_assert(std::size(kScriptSoundEffects) == 23);

// The tracks column 13 may start. A track plays only where the stage registered it; "kaisou"
// is also the shared sound effect of that name.
constexpr std::string_view kMusicTracks[] = {
    "kanasimi",     "horror_inai",   "gyagu",        "horror_huan",   "horror_orugoru",
    "horror_usagi", "kaisou",        "kinpaku_boss", "kinpaku_think", "kinpaku_speed",
    "mystery",      "mystery_gouka", "mystery2",     "mystery_aku",   "mystery_harry",
    "saiban",       "tansaku",       "title",        "youki"};
static_assert(std::size(kMusicTracks) == 19);

template <size_t N>
bool listed(const std::string_view (&names)[N], std::string_view name) {
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

}  // namespace

void StgBase::registerSharedSounds() {
    AudioManager* audio = AudioManager::instance();
    if (!audio) return;
    for (const SharedSound& s : kSharedSounds)
        audio->_SetData(std::string(s.name), enumSoundType::SE, false, s.volume, false);
}

void StgBase::setSeAudio(Cell name) {
    if (!name || !listed(kScriptSoundEffects, *name)) return;
    if (AudioManager* audio = AudioManager::instance()) audio->_Play(std::string(*name));
}

void StgBase::setBGM(Cell name) {
    // The same track is never restarted.
    if (!name || name->empty() || *name == strNowBGM) return;
    AudioManager* audio = AudioManager::instance();
    if (audio && strNowBGM != kSilence) audio->_StopEffect(strNowBGM, kMusicFadeSeconds);
    if (audio && listed(kMusicTracks, *name)) audio->_Play(std::string(*name));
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

std::vector<std::string_view> scriptSoundEffects() {
    return {std::begin(kScriptSoundEffects), std::end(kScriptSoundEffects)};
}

std::vector<std::string_view> musicTracks() {
    return {std::begin(kMusicTracks), std::end(kMusicTracks)};
}

std::string_view silence() {
    return kSilence;
}

}  // namespace ScriptWords
