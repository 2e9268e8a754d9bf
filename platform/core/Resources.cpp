/*
 * Turns resource paths and scene names into text, parsed JSON or the location of an audio file. A
 * load first vets the name, then tries the in-memory entries its kind has, and last looks for a
 * file under the root. Template files that parse go into a cache that releaseUnused thins out,
 * while text and scene files are read afresh on each call. A load that finds nothing returns an
 * empty result; refused names and bad JSON are also logged, a missing file is not.
 */
#include "platform/core/Resources.h"

#include <fstream>
#include <sstream>

namespace platform {

namespace {
void stripBom(std::string& s) {
    // The casts matter where plain char is signed: there the byte 0xEF reads as a negative number
    // and would not equal 0xEF.
    if (s.size() >= 3 && static_cast<unsigned char>(s[0]) == 0xEF &&
        static_cast<unsigned char>(s[1]) == 0xBB && static_cast<unsigned char>(s[2]) == 0xBF)
        s.erase(0, 3);
}
}  // namespace

Resources::Resources(std::filesystem::path assetsRoot, Log& log)
    : root_(std::move(assetsRoot)), log_(log) {}

bool Resources::isSafePath(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    if (path.find('\\') != std::string_view::npos) return false;
    if (path.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    // The bound is <= so that a last, empty part is looked at too. "a/../b" splits into "a", ".."
    // and "b" and is refused; "a..b" is one part and passes, as do empty parts such as in "a//b".
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (part == ".." || part == ".") return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::string> Resources::readFile(const std::filesystem::path& file) const {
    std::error_code ec;
    // The error_code overload reports a failed lookup as false instead of throwing, so a missing
    // file and an unreadable one look alike to the callers.
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::optional<TextAsset> Resources::loadText(std::string_view path) {
    if (!isSafePath(path)) {
        log_.error("Resources: refused unsafe path \"" + std::string(path) + "\"");
        return std::nullopt;
    }
    // Added text is returned as it was given, with no byte-order mark removed.
    if (auto it = texts_.find(path); it != texts_.end())
        return TextAsset{std::string(path), it->second};
    // The extension is appended, not substituted, so "a.b" looks for "a.b.csv". When both files
    // exist the .csv wins.
    for (const char* ext : {".csv", ".txt"}) {
        if (auto text = readFile(root_ / "Resources" / (std::string(path) + ext))) {
            stripBom(*text);
            return TextAsset{std::string(path), std::move(*text)};
        }
    }
    return std::nullopt;
}

std::shared_ptr<const nlohmann::json> Resources::parseJson(const std::string& text,
                                                           const std::string& what) {
    auto j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    // With exceptions off, a syntax error comes back as a discarded value, which must be caught
    // here before it is shared.
    if (j.is_discarded()) {
        log_.error(what + ": not valid JSON");
        return nullptr;
    }
    return std::make_shared<const nlohmann::json>(std::move(j));
}

bool Resources::addTemplate(std::string path, std::string_view json) {
    auto j = parseJson(std::string(json), "template " + path);
    // Leaving before the assignment keeps an earlier entry of the same path when the new text is
    // bad; good text replaces it.
    if (!j) return false;
    addedTemplates_[std::move(path)] = std::move(j);
    return true;
}

bool Resources::addScene(std::string name, std::string_view json) {
    auto j = parseJson(std::string(json), "scene " + name);
    if (!j) return false;
    addedScenes_[std::move(name)] = std::move(j);
    return true;
}

std::shared_ptr<const nlohmann::json> Resources::loadTemplate(std::string_view path) {
    if (!isSafePath(path)) {
        log_.error("Resources: refused unsafe path \"" + std::string(path) + "\"");
        return nullptr;
    }
    // Added templates are looked up before the cache, so one added after its file was cached still
    // wins.
    if (auto it = addedTemplates_.find(path); it != addedTemplates_.end()) return it->second;
    if (auto it = templates_.find(path); it != templates_.end()) return it->second;
    auto text = readFile(root_ / "Resources" / (std::string(path) + ".json"));
    if (!text) return nullptr;
    stripBom(*text);
    auto j = parseJson(*text, "template " + std::string(path) + ".json");
    // Failures are not cached: a missing or broken file is tried again on the next call.
    if (j) templates_[std::string(path)] = j;
    return j;
}

std::shared_ptr<const nlohmann::json> Resources::loadScene(std::string_view name) {
    // A scene name is a single file name, so even a harmless subfolder is refused.
    if (!isSafePath(name) || name.find('/') != std::string_view::npos) {
        log_.error("Resources: refused scene name \"" + std::string(name) + "\"");
        return nullptr;
    }
    if (auto it = addedScenes_.find(name); it != addedScenes_.end()) return it->second;
    auto text = readFile(root_ / "Scenes" / (std::string(name) + ".json"));
    if (!text) return nullptr;
    stripBom(*text);
    return parseJson(*text, "scene Scenes/" + std::string(name) + ".json");
}

std::optional<AudioClip> Resources::loadAudioClip(std::string_view path) {
    if (!isSafePath(path)) {
        log_.error("Resources: refused unsafe path \"" + std::string(path) + "\"");
        return std::nullopt;
    }
    // Takes what follows the last slash: "Audio/button" gives "button", and a path without a slash
    // is used whole.
    const std::string name(
        path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1));
    for (const char* ext : {".ogg", ".wav"}) {
        auto file = root_ / "Resources" / (std::string(path) + ext);
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) return AudioClip{name, file};
    }
    return std::nullopt;
}

int Resources::releaseUnused() {
    int n = 0;
    for (auto it = templates_.begin(); it != templates_.end();) {
        // A count of one means the cache is the last holder. Templates added from memory live in
        // another map and are not touched.
        if (it->second.use_count() == 1) {
            it = templates_.erase(it);
            ++n;
        } else {
            ++it;
        }
    }
    return n;
}

}  // namespace platform
