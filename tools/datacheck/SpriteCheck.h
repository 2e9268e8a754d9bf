#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "services/lib/MyCSV.h"
#include "tools/datacheck/Finding.h"

namespace platform {
class Resources;
namespace sdl {
class LookBook;
}
}  // namespace platform

namespace datacheck {

// A sprite name and where the data or the code names it.
struct SpriteUse {
    std::string name;
    std::string file;   // "Scenes/Title.json", "CSV/stg1", "code"
    std::string where;  // an object path, "row 12 (face)", or what the code switches
};

// Every sprite name a scene or template tree names: each Sprite's spriteName and each
// SpriteAnimation's frames (its list, or its prefix with 1 .. its frame count).
void collectTreeSprites(const nlohmann::json& tree, const std::string& file,
                        std::vector<SpriteUse>& out);

// The faces, hands and poses a script table switches its portraits to: the row's portrait as
// the speaker table places it (template Chara/Chara<n>), the part's sprite name there less its
// number, and the cell's number.
std::vector<SpriteUse> tableSprites(const MyLib::CsvGrid& grid, std::string_view table,
                                    platform::Resources& resources);

// The names the game's code sets by pattern: the help pages, each stage's card (one per stage
// table "CSV/stg<n>"), and the buttons it switches on and off.
std::vector<SpriteUse> codeSprites(const std::vector<std::string>& scriptTables);

// All of the above over the committed scenes, templates and script tables.
std::vector<SpriteUse> committedSpriteUses(platform::Resources& resources,
                                           const std::filesystem::path& assetsRoot);

// One finding per name that has neither a look nor a picture <spritesDir>/<name>.png, at the
// first place it is used.
std::vector<Finding> checkSpriteLooks(const std::vector<SpriteUse>& uses,
                                      const platform::sdl::LookBook& looks,
                                      const std::filesystem::path& spritesDir);

}  // namespace datacheck
