/*
 * Checks the cells of a script table against the engine's word lists, the speaker table and the
 * picture templates, and turns each name it can't find into a finding. scriptTablePaths lists the
 * tables by resource path, in the same form checkScriptTable takes as its table name. The grid
 * arrives already parsed, and a bad cell never stops the run: only a header that is too narrow
 * ends the check early.
 */
#include "tools/datacheck/TableCheck.h"

#include <algorithm>

#include "engine/ScriptWords.h"
#include "engine/SpeakerTable.h"
#include "platform/core/Resources.h"
#include "tools/tablec/TableSource.h"

namespace datacheck {
namespace {

namespace col = ScriptColumn;

constexpr std::string_view kOpeningTable = "Opening";
constexpr std::string_view kTableFolder = "CSV/";
constexpr std::string_view kStillFolder = "Bg_still/";

using ScriptWords::listed;

std::string inQuotes(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

}  // namespace

std::vector<Finding> checkScriptTable(const MyLib::CsvGrid& grid, std::string_view table,
                                      platform::Resources& resources) {
    std::vector<Finding> out;
    const std::string file(table);
    // With too few columns the cells can't be matched to their meaning, so one header finding
    // replaces a flood of misleading ones. More columns than expected are accepted.
    if (grid.cols() < ScriptColumn::kColumns) {
        out.push_back(makeFinding(file, "header", "",
                                  std::to_string(grid.cols()) + " columns, " +
                                      std::to_string(ScriptColumn::kColumns) + " expected"));
        return out;
    }
    std::vector<std::string_view> speakers;
    for (const SpeakerEntry& e : SpeakerTable::entries()) speakers.push_back(e.key);
    const auto& effects = ScriptWords::kEffectWords;
    const auto& played = ScriptWords::kScriptSoundEffects;
    const auto& tracks = ScriptWords::kMusicTracks;
    // A copy, so adding the music tracks below leaves the shared list as it was.
    auto registered = ScriptWords::sharedSounds();
    // Stages register their tracks; a sound cell may start one like a sound effect.
    registered.insert(registered.end(), std::begin(tracks), std::end(tracks));
    const std::string_view silence = ScriptWords::kSilence;

    // Row 0 is the header, so the row number in a finding is also the grid's row index.
    for (int row = 1; row < grid.rows(); ++row) {
        const std::string where = "row " + std::to_string(row);
        auto report = [&](std::string_view word, const std::string& reason) {
            out.push_back(makeFinding(file, where, std::string(word), reason));
        };
        // Absent and empty cells name nothing.
        auto word = [&](int column) { return grid.at(row, column).value_or(std::string_view()); };

        if (const auto key = word(col::kColSpeaker); !key.empty() && !listed(speakers, key))
            report(key, "speaker key " + inQuotes(key) + " is not in the speaker table");
        if (const auto effect = word(col::kColEffect); !effect.empty() && !listed(effects, effect))
            report(effect,
                   "effect " + inQuotes(effect) + " is not an effect word the engine knows");
        // At most one finding per sound cell: the registration is looked up only for a sound that
        // is in the played list.
        if (const auto se = word(col::kColSound); !se.empty() && se != silence) {
            if (!listed(played, se))
                report(se, "sound " + inQuotes(se) + " is not one the engine plays");
            else if (!listed(registered, se))
                report(se, "sound " + inQuotes(se) + " is not registered by the game");
        }
        if (const auto music = word(col::kColMusic);
            !music.empty() && music != silence && !listed(tracks, music))
            report(music, "music " + inQuotes(music) + " is not a track the engine plays");
        for (const auto& [column, what] :
             {std::pair{col::kColStill, "still"}, std::pair{col::kColBg, "background"}}) {
            const auto name = word(column);
            if (name.empty()) continue;
            // Stills and backgrounds share one folder: a cell "room" in either column needs the
            // template "Bg_still/room".
            const std::string path = std::string(kStillFolder) + std::string(name);
            if (!resources.loadTemplate(path))
                report(name, std::string(what) + " " + inQuotes(name) + " has no template " + path +
                                 ".json");
        }
    }
    return out;
}

std::vector<std::string> scriptTablePaths(const std::filesystem::path& assetsRoot) {
    std::vector<std::string> paths;
    // Looks at this one folder without its subfolders, and throws filesystem_error if it can't be
    // opened.
    for (const auto& entry :
         std::filesystem::directory_iterator(assetsRoot / "Resources" / "CSV")) {
        if (!entry.is_regular_file() || entry.path().extension() != ".csv") continue;
        const std::string name = entry.path().stem().string();
        if (name != kOpeningTable) paths.push_back(std::string(kTableFolder) + name);
    }
    // Directory order is unspecified, so sorting keeps reports stable between runs. The order is
    // by text: "CSV/stg10" comes before "CSV/stg2".
    std::sort(paths.begin(), paths.end());
    return paths;
}

}  // namespace datacheck
