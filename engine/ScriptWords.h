#pragma once

#include <string_view>
#include <vector>

// The words of the script tables that the stage engine acts on, as the engine's own lists, so
// the data checker proves the committed tables against the code rather than a copy of it.
namespace ScriptWords {

// Column 7: the effect words setEffect runs; any other word does nothing.
std::vector<std::string_view> effectWords();
// The sound effects every Game scene registers on its first frame (each name once).
std::vector<std::string_view> sharedSounds();
// Column 8: the names setSeAudio plays; any other name is ignored.
std::vector<std::string_view> scriptSoundEffects();
// Column 13: the tracks setBGM starts.
std::vector<std::string_view> musicTracks();
// Column 13: the word that stops the music.
std::string_view silence();

}  // namespace ScriptWords
