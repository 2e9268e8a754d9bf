/*
 * Collects the sprite names that scenes, templates, script tables and code ask for, then reports
 * those with nothing to draw. Each source yields SpriteUse records holding a name, a file and a
 * place in it. committedSpriteUses joins the sources into one list, repeats included, and
 * checkSpriteLooks takes such a list and tests each distinct name once. Names from script tables
 * are built rather than read: a stem taken from the portrait's template plus the number in the
 * row's cell, with the current portrait carried from row to row.
 */
#include "tools/datacheck/SpriteCheck.h"

#include <array>
#include <map>
#include <set>

#include "engine/ScriptColumns.h"
#include "engine/SpeakerTable.h"
#include "platform/backend/sdl/LookBook.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "services/SpriteNames.h"
#include "tools/datacheck/BindingCheck.h"
#include "tools/datacheck/TableCheck.h"

namespace datacheck {
namespace {

using nlohmann::json;
namespace col = ScriptColumn;

// The portrait's number is appended directly: portrait 3 is the template "Chara/Chara3".
constexpr std::string_view kPortraitTemplate = "Chara/Chara";
constexpr std::string_view kStageTable = "CSV/stg";
// A portrait part: the object it is on, the digits the engine replaces, and its name when
// the portrait comes back (empty: none).
struct Part {
    std::string_view object;
    int column;
    std::string_view what;
    size_t digits;
    std::string_view first;
    bool padTwo;  // a one-digit number is written with a leading zero
};
// The order matters: the stem arrays in tableSprites are indexed in step with this one, so stem i
// belongs to part i.
constexpr std::array kParts{
    Part{"FaceCommon", col::kColFace, "face", 2, "01", true},
    Part{"HandCommon", col::kColHand, "hand", 1, "1", false},
    Part{"PoseCommon", col::kColPose, "pose", 1, "", false},
};

// Visits the tree depth first and extends the path at each named object, so "Panel" inside
// "Canvas" is recorded as "Canvas/Panel". Arrays and unnamed objects pass their parent's path on
// unchanged.
void walk(const json& node, const std::string& file, const std::string& path,
          std::vector<SpriteUse>& out) {
    if (node.is_array()) {
        for (const json& child : node) walk(child, file, path, out);
        return;
    }
    if (!node.is_object()) return;
    std::string here = path;
    if (const auto name = node.find("name"); name != node.end() && name->is_string())
        here = (path.empty() ? "" : path + "/") + name->get<std::string>();
    if (const auto components = node.find("components");
        components != node.end() && components->is_array()) {
        for (const json& c : *components) {
            if (!c.is_object()) continue;
            const auto type = c.find("type");
            if (type == c.end() || !type->is_string()) continue;
            if (*type == "Sprite") {
                const auto name = c.find("spriteName");
                // An empty sprite name asks for no picture, so it makes no record.
                if (name != c.end() && name->is_string() &&
                    !name->get_ref<const std::string&>().empty())
                    out.push_back({name->get<std::string>(), file, here});
            } else if (*type == "SpriteAnimation") {
                const auto frames = c.find("frames");
                // A filled frames list wins: the continue below skips the prefix and count. An
                // empty list falls through to them.
                if (frames != c.end() && frames->is_array() && !frames->empty()) {
                    for (const json& f : *frames)
                        if (f.is_string()) out.push_back({f.get<std::string>(), file, here});
                    continue;
                }
                const auto prefix = c.find("namePrefix");
                const auto count = c.find("frameCount");
                // The JSON library holds a parsed whole number of zero or more as unsigned, so a
                // negative or fractional count yields no names.
                if (prefix != c.end() && prefix->is_string() && count != c.end() &&
                    count->is_number_unsigned()) {
                    const auto n = count->get<uint64_t>();
                    constexpr uint64_t kMostFrames = 1000;  // beyond this the data is wrong anyway
                    // Frame numbers start at 1 and have no padding: prefix "fire" with count 3
                    // gives fire1, fire2 and fire3. The cap keeps a huge count from filling
                    // memory; 5000 yields 1000 names.
                    for (uint64_t i = 1; i <= std::min(n, kMostFrames); ++i)
                        out.push_back({prefix->get<std::string>() + std::to_string(i), file, here});
                }
            }
        }
    }
    // Both keys are followed, so the same walk serves trees that nest under either one.
    for (const char* key : {"children", "objects"})
        if (const auto kids = node.find(key); kids != node.end()) walk(*kids, file, here, out);
}

// The sprite name of the first object named `object` in the tree, or empty.
std::string spriteOf(const json& node, std::string_view object) {
    if (node.is_array()) {
        // An empty result means "not found", so the search goes on to the next sibling; a match
        // with an empty sprite name is passed over in the same way.
        for (const json& child : node)
            if (std::string s = spriteOf(child, object); !s.empty()) return s;
        return {};
    }
    if (!node.is_object()) return {};
    // A matching object without a Sprite component does not end the search; its children are tried
    // next.
    if (const auto name = node.find("name");
        name != node.end() && name->is_string() && *name == object) {
        if (const auto components = node.find("components");
            components != node.end() && components->is_array())
            for (const json& c : *components)
                if (c.is_object() && c.value("type", "") == "Sprite" && c.contains("spriteName") &&
                    c["spriteName"].is_string())
                    return c["spriteName"].get<std::string>();
    }
    if (const auto kids = node.find("children"); kids != node.end()) return spriteOf(*kids, object);
    return {};
}

// Gives the stem in front of the digits: "hand1" less 1 is "hand". A name no longer than the
// digits gives an empty stem, which callers take as "no such part".
std::string dropLast(const std::string& s, size_t n) {
    return s.size() > n ? s.substr(0, s.size() - n) : std::string();
}

bool emptyOrZero(std::string_view v) {
    return v.empty() || v == "0";
}

}  // namespace

void collectTreeSprites(const json& tree, const std::string& file, std::vector<SpriteUse>& out) {
    walk(tree, file, "", out);
}

std::vector<SpriteUse> tableSprites(const MyLib::CsvGrid& grid, std::string_view table,
                                    platform::Resources& resources) {
    std::vector<SpriteUse> out;
    // Guards the fixed column numbers used below.
    if (grid.cols() < col::kColumns) return out;  // the table check reports it
    // Each portrait's part stems, read once.
    std::map<std::string, std::array<std::string, kParts.size()>, std::less<>> stems;
    // Declared ahead of the lambda, which captures it by reference: a "when the talk ends" record
    // then names the row where the portrait first turned up.
    int row = 0;
    // Loads a portrait's template on first use and caches the stems, even when loading fails, so a
    // missing template is tried once and its parts are then skipped. The returned reference stays
    // valid because std::map does not move its elements on insertion.
    auto stemsOf = [&](const std::string& number) -> const std::array<std::string, kParts.size()>& {
        auto it = stems.find(number);
        if (it != stems.end()) return it->second;
        std::array<std::string, kParts.size()> s;
        const std::string path = std::string(kPortraitTemplate) + number;
        if (auto tree = resources.loadTemplate(path))
            for (size_t i = 0; i < kParts.size(); ++i) {
                const Part& part = kParts[i];
                // A template face "face0307" less two digits leaves "face03", and the return name
                // becomes "face0301". These records are made on the cache miss only, so once per
                // portrait.
                s[i] = dropLast(spriteOf(*tree, part.object), part.digits);
                // What the part goes back to when the talk ends.
                if (!s[i].empty() && !part.first.empty())
                    out.push_back({s[i] + std::string(part.first), std::string(table),
                                   "row " + std::to_string(row) + " (" + std::string(part.what) +
                                       " of " + path + " when the talk ends)"});
            }
        return stems.emplace(number, std::move(s)).first->second;
    };

    // Lives outside the row loop because a row may leave the portrait as it was; its part cells
    // then apply to the portrait set by an earlier row.
    std::string portrait;  // the number of the tracked portrait; empty: none
    for (row = 1; row < grid.rows(); ++row) {
        auto word = [&](int column) { return grid.at(row, column).value_or(std::string_view()); };
        const SpeakerEntry& speaker = SpeakerTable::find(grid.at(row, col::kColSpeaker));
        const std::string_view second = word(col::kColSpeaker2);
        switch (speaker.rule) {
            case PortraitRule::Keep:
            case PortraitRule::Replace:
                portrait = std::to_string(speaker.portrait);
                // The speaker's own portrait is set first and gives way only when the second
                // column names exactly that speaker's partner.
                if (speaker.hasPartner() && second == speaker.partner) portrait = second;
                break;
            case PortraitRule::FromColumn10:
                // A value that is not accepted clears the portrait rather than keeping the
                // previous one, so the row's part cells are ignored.
                portrait = SpeakerTable::isColumn10Portrait(second) ? std::string(second) : "";
                break;
            case PortraitRule::RemoveCacheCleared:
            case PortraitRule::Remove:
                portrait.clear();
                break;
            // Only the cache differs in these rules; the portrait number carries over.
            case PortraitRule::UnchangedCacheCleared:
            case PortraitRule::UnchangedCacheRefreshed:
                break;
        }
        if (portrait.empty()) continue;
        const auto& stem = stemsOf(portrait);
        for (size_t i = 0; i < kParts.size(); ++i) {
            const Part& part = kParts[i];
            const std::string_view cell = word(part.column);
            if (stem[i].empty()) continue;
            const std::string where =
                "row " + std::to_string(row) + " (" + std::string(part.what) + ")";
            // "0" means no change for hand and pose but is a real face number: a face cell "0"
            // becomes "00" and is recorded, while a hand cell "0" is skipped.
            if (part.padTwo ? cell.empty() : emptyOrZero(cell)) continue;
            std::string number(cell);
            // Only single characters are padded: "7" becomes "07", while "12" stays as it is.
            if (part.padTwo && number.size() == 1) number = "0" + number;
            out.push_back({stem[i] + number, std::string(table), where});
        }
    }
    return out;
}

std::vector<SpriteUse> codeSprites(const std::vector<std::string>& scriptTables) {
    std::vector<SpriteUse> out;
    // An upper bound, since only the stage tables among scriptTables add a card.
    out.reserve(SpriteName::kSwitched.size() + SpriteName::kHelpPages + scriptTables.size());
    for (const SpriteName::Switched& s : SpriteName::kSwitched)
        out.push_back({std::string(s.name), "code", std::string(s.where)});
    for (int page = 1; page <= SpriteName::kHelpPages; ++page)
        out.push_back(
            {SpriteName::kHelpPagePrefix + std::to_string(page), "code", "the help's page"});
    // The card takes whatever follows the prefix: "CSV/stg3" gives the card prefix plus "3". Other
    // tables are passed over.
    for (const std::string& table : scriptTables)
        if (table.starts_with(kStageTable))
            out.push_back({SpriteName::kStageCardPrefix + table.substr(kStageTable.size()), "code",
                           "the card of stage " + table.substr(kStageTable.size())});
    return out;
}

// The order of the sources shows in the report, because checkSpriteLooks names only the first use
// of a missing sprite: scenes come first, then templates, tables and code. A source that does not
// load adds nothing here.
std::vector<SpriteUse> committedSpriteUses(platform::Resources& resources,
                                           const std::filesystem::path& assetsRoot) {
    std::vector<SpriteUse> out;
    for (const std::string& scene : sceneNames(assetsRoot))
        if (auto tree = resources.loadScene(scene))
            collectTreeSprites(*tree, "Scenes/" + scene + ".json", out);
    for (const std::string& path : templatePaths(assetsRoot))
        if (auto tree = resources.loadTemplate(path))
            collectTreeSprites(*tree, "Resources/" + path + ".json", out);
    const std::vector<std::string> tables = scriptTablePaths(assetsRoot);
    for (const std::string& table : tables) {
        const auto text = resources.loadText(table);
        if (!text) continue;
        platform::Log quiet;  // the table check reports a table that does not read
        const MyLib::CsvGrid grid = MyLib::MyCSV::CSVLoad(*text, quiet);
        for (SpriteUse& u : tableSprites(grid, table, resources)) out.push_back(std::move(u));
    }
    for (SpriteUse& u : codeSprites(tables)) out.push_back(std::move(u));
    return out;
}

std::vector<Finding> checkSpriteLooks(const std::vector<SpriteUse>& uses,
                                      const platform::sdl::LookBook& looks,
                                      const std::filesystem::path& spritesDir) {
    std::vector<Finding> out;
    std::set<std::string, std::less<>> seen;
    for (const SpriteUse& use : uses) {
        // The name is marked as seen before its look is sought, so a missing sprite used in five
        // places gives one finding. The look book is asked first, and the disk only when it has no
        // entry.
        if (!seen.insert(use.name).second || looks.find(use.name)) continue;
        // With an error code, a failed file query returns false instead of throwing, and the
        // sprite is reported as missing.
        std::error_code ec;
        // The name comes from data, so it is joined to the folder only after isSafePath accepts
        // it; a refused name is reported even if such a file exists.
        if (platform::Resources::isSafePath(use.name) &&
            std::filesystem::is_regular_file(spritesDir / (use.name + ".png"), ec))
            continue;
        out.push_back(makeFinding(use.file, use.where, use.name,
                                  "sprite \"" + use.name +
                                      "\" has neither a look in Looks/ nor a picture Sprites/" +
                                      use.name + ".png"));
    }
    return out;
}

}  // namespace datacheck
