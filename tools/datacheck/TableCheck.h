#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "services/lib/MyCSV.h"
#include "tools/datacheck/Finding.h"

namespace platform {
class Resources;
}

namespace datacheck {

// Proves that every speaker key, effect word, sound, music track, still and talk background a
// script table names is one the game has: the speaker table's keys, the engine's own word
// lists, and templates under Bg_still/. `table` is the resource path ("CSV/common").
std::vector<Finding> checkScriptTable(const MyLib::CsvGrid& grid, std::string_view table,
                                      platform::Resources& resources);

// Resource paths of the committed script tables ("CSV/common", "CSV/stg1", ...), sorted; the
// opening is left out, since its speaker column holds a text colour.
std::vector<std::string> scriptTablePaths(const std::filesystem::path& assetsRoot);

}  // namespace datacheck
