#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/core/TextAsset.h"

namespace platform {

// An audio clip found under Resources/Audio; the audio back end opens the file itself.
struct AudioClip {
    std::string name;
    std::filesystem::path file;
};

// Loads what the game asks for by resource path, relative to <assets>/Resources, and the scene
// files under <assets>/Scenes. Paths are outside input: "..", a leading "/", a backslash or a
// NUL is refused. Tests add in-memory resources, which win over files.
class Resources {
  public:
    Resources(std::filesystem::path assetsRoot, Log& log);

    const std::filesystem::path& assetsRoot() const { return root_; }
    void setAssetsRoot(std::filesystem::path root) { root_ = std::move(root); }

    static bool isSafePath(std::string_view path);

    // "CSV/stg1" reads CSV/stg1.csv (or .txt); a leading UTF-8 byte-order mark is removed.
    std::optional<TextAsset> loadText(std::string_view path);
    // An object template: <path>.json holding one root object. Cached until released.
    std::shared_ptr<const nlohmann::json> loadTemplate(std::string_view path);
    // A scene's object tree: Scenes/<name>.json.
    std::shared_ptr<const nlohmann::json> loadScene(std::string_view name);
    // "Audio/button" finds Audio/button.ogg or .wav; nothing when absent (the game plays silent).
    std::optional<AudioClip> loadAudioClip(std::string_view path);

    void addText(std::string path, std::string text) { texts_[std::move(path)] = std::move(text); }
    // Adds a template or scene from JSON text; returns false (and logs) on bad JSON.
    bool addTemplate(std::string path, std::string_view json);
    bool addScene(std::string name, std::string_view json);

    // Drops cached templates that nothing holds any more.
    int releaseUnused();
    size_t cachedTemplateCount() const { return templates_.size(); }

  private:
    std::optional<std::string> readFile(const std::filesystem::path& file) const;
    std::shared_ptr<const nlohmann::json> parseJson(const std::string& text,
                                                    const std::string& what);

    std::filesystem::path root_;
    Log& log_;
    std::map<std::string, std::string, std::less<>> texts_;
    std::map<std::string, std::shared_ptr<const nlohmann::json>, std::less<>> addedTemplates_;
    std::map<std::string, std::shared_ptr<const nlohmann::json>, std::less<>> addedScenes_;
    std::map<std::string, std::shared_ptr<const nlohmann::json>, std::less<>> templates_;
};

}  // namespace platform
