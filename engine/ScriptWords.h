#pragma once

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>
#include <vector>

// The words of the script tables that the stage engine acts on, as the one list the talk
// engine dispatches on, the table compiler accepts and the data checker proves the committed
// tables against. The word lists are header-only, so the compiler builds without the engine;
// only sharedSounds, which the engine's sound registry answers, is defined in engine/.
namespace ScriptWords {

// Column 6: what follows a row.
namespace Control {
inline constexpr std::string_view kNext = "Next";  // the tap shows the next row
inline constexpr std::string_view kEnd = "";       // the tap ends the talk
inline constexpr std::string_view kQuestion = "Question";
inline constexpr std::string_view kPresent = "Teiji";
inline constexpr std::string_view kContradiction = "Mujyun";
inline constexpr std::string_view kStageEnd = "StgEnd";
inline constexpr std::string_view kEnding = "Endding";
inline constexpr std::string_view kGameOver = "GameOver";
}  // namespace Control

// Every control word of the stage table.
inline constexpr std::string_view kControlWords[] = {
    Control::kNext,          Control::kEnd,      Control::kQuestion, Control::kPresent,
    Control::kContradiction, Control::kStageEnd, Control::kEnding,   Control::kGameOver,
};
// The ones the common and think talks act on; any other word binds nothing there.
inline constexpr std::string_view kCommonControlWords[] = {Control::kNext, Control::kEnd};
inline constexpr std::string_view kThinkControlWords[] = {Control::kNext, Control::kEnd,
                                                          Control::kPresent};
// Column 9: the typewriter's speed for the row.
namespace Speed {
inline constexpr std::string_view kHigh = "High";
inline constexpr std::string_view kLow = "Low";
inline constexpr std::string_view kNormal = "normal";
inline constexpr std::string_view kStageEnd = "StgEnd";  // marks the line that ends the stage
}  // namespace Speed
inline constexpr std::string_view kSpeedWords[] = {Speed::kHigh, Speed::kLow, Speed::kNormal,
                                                   Speed::kStageEnd};

// Column 7: the effect words setEffect runs; any other word does nothing.
namespace Effect {
inline constexpr std::string_view kQuake = "quake";
inline constexpr std::string_view kFlash = "flash2";
inline constexpr std::string_view kFlash1 = "flash1";
inline constexpr std::string_view kRedFlash = "Redflash";
inline constexpr std::string_view kFlashQuake = "flashquake";
inline constexpr std::string_view kFadeIn = "FadeIn";
inline constexpr std::string_view kFadeInFast = "FadeInFast";
inline constexpr std::string_view kFadeInTapLock = "FadeInTapLock";
inline constexpr std::string_view kFadeOut = "FadeOut";
inline constexpr std::string_view kGood = "Good";
inline constexpr std::string_view kMiss = "Miss";
inline constexpr std::string_view kKurae = "kurae";
inline constexpr std::string_view kKizuti = "kizuti";
}  // namespace Effect
inline constexpr std::string_view kEffectWords[] = {
    Effect::kQuake,      Effect::kFlash,  Effect::kFlash1,     Effect::kRedFlash,
    Effect::kFlashQuake, Effect::kFadeIn, Effect::kFadeInFast, Effect::kFadeInTapLock,
    Effect::kFadeOut,    Effect::kGood,   Effect::kMiss,       Effect::kKurae,
    Effect::kKizuti,
};

// Column 8: the names setSeAudio plays; any other name is ignored. "mystery" is a music track
// that the stages register; a row naming it starts that track like a sound effect.
inline constexpr std::string_view kScriptSoundEffects[] = {
    "get",   "terere", "bashi", "kizuti",  "pikon",       "good",          "miss", "kurae",
    "walk",  "kaisou", "dosa",  "door",    "door2",       "don",           "ban",  "mystery",
    "chair", "dash",   "pera",  "fanfare", "announce_up", "announce_down", "chime"};

// Column 13: the tracks setBGM starts (a track plays only where the stage registered it;
// "kaisou" is also the shared sound effect of that name), and the word that stops the music.
inline constexpr std::string_view kMusicTracks[] = {
    "kanasimi",     "horror_inai",   "gyagu",        "horror_huan",   "horror_orugoru",
    "horror_usagi", "kaisou",        "kinpaku_boss", "kinpaku_think", "kinpaku_speed",
    "mystery",      "mystery_gouka", "mystery2",     "mystery_aku",   "mystery_harry",
    "saiban",       "tansaku",       "title",        "youki"};
inline constexpr std::string_view kSilence = "no";
// Every word column 13 may hold.
inline constexpr auto kMusicWords = [] {
    std::array<std::string_view, std::size(kMusicTracks) + 1> words{};
    std::copy(std::begin(kMusicTracks), std::end(kMusicTracks), words.begin());
    words.back() = kSilence;
    return words;
}();

template <typename Words>
constexpr bool listed(const Words& words, std::string_view word) {
    return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

// A dispatch table (entries with a `word`) has exactly one entry for each of the words.
template <typename Entries, typename Words>
constexpr bool oneEntryPerWord(const Entries& entries, const Words& words) {
    if (std::size(entries) != std::size(words)) return false;
    for (std::string_view word : words)
        if (std::count_if(std::begin(entries), std::end(entries),
                          [&](const auto& e) { return e.word == word; }) != 1)
            return false;
    return true;
}

// The sound effects every Game scene registers on its first frame (each name once).
std::vector<std::string_view> sharedSounds();

}  // namespace ScriptWords
