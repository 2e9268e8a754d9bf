/*
 * Runs the whole game headless for a test, plays written routes through it and reads back its
 * store, stage and errors. The constructor lets `before` fill the store, then starts the game and
 * runs one frame; this order matters because the game reads the store as it starts. A route is
 * loaded from its file and handed to the player. saved and nextStage both return functions that
 * fill a store, so a state can be passed into a new game as its `before`.
 */
#include "tests/stages/PlayWorld.h"

#include <cstdlib>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/StgBase.h"
#include "platform/core/World.h"
#include "platform/store/PreferenceStore.h"

namespace fs = std::filesystem;

namespace {

// The environment variable wins over the path fixed at build time, so a built test can run against
// another source tree.
fs::path sourceDir() {
    const char* dir = std::getenv("GENTOU_SOURCE_DIR");
    return fs::path(dir ? dir : GENTOU_SOURCE_DIR);
}

Game::Config config(const std::optional<fs::path>& storeFile) {
    Game::Config c;
    c.assets = sourceDir() / "assets";
    c.storeFile = storeFile;
    c.echoLog = std::getenv("GENTOU_TEST_ECHO") != nullptr;
    return c;
}

}  // namespace

fs::path routeFile(const std::string& name) {
    return sourceDir() / "data" / "routes" / (name + ".route");
}

PlayWorld::PlayWorld(std::optional<fs::path> storeFile,
                     const std::function<void(platform::PreferenceStore&)>& before)
    : HeadlessGame(config(storeFile)) {
    if (before) before(game.store());
    std::string error;
    // A failed start does not throw. It goes into the log, where errors() will report it, and the
    // frame below still runs.
    if (!game.start(error)) game.world().log().error("test: " + error);
    run.frame();
}

bool PlayWorld::play(const std::string& name, std::string& error, std::string_view from) {
    autoplay::Route route;
    if (!autoplay::loadRoute(routeFile(name).string(), route, error)) return false;
    return player.play(route, error, from);
}

StgBase* PlayWorld::stage() {
    platform::SceneObject* o = w().find("SceneManager");
    return o ? o->getComponent<StgBase>() : nullptr;
}

bool PlayWorld::has(const std::string& key) {
    return game.store().find(key) != nullptr;
}

// Numbers go through std::to_string, so an int 3 reads "3" and a float 0.5 reads "0.500000". A
// stored empty string looks like a missing key; has() tells them apart.
std::string PlayWorld::value(const std::string& key) {
    const platform::PrefValue* v = game.store().find(key);
    if (!v) return "";
    if (const int* i = std::get_if<int>(v)) return std::to_string(*i);
    if (const float* f = std::get_if<float>(v)) return std::to_string(*f);
    if (const std::string* s = std::get_if<std::string>(v)) return *s;
    return "?";
}

std::vector<std::string> PlayWorld::errors() {
    std::vector<std::string> out;
    for (const auto& line : w().log().lines())
        if (line.level == platform::LogLevel::Error) out.push_back(line.text);
    return out;
}

// Copies the values, so the returned function stays usable after this game is gone.
std::function<void(platform::PreferenceStore&)> PlayWorld::saved() {
    std::vector<std::pair<std::string, platform::PrefValue>> held;
    for (const std::string& key : game.store().keys())
        held.emplace_back(key, *game.store().find(key));
    return [held](platform::PreferenceStore& store) {
        for (const auto& [key, value] : held)
            std::visit(
                [&, k = key](const auto& v) {
                    using V = std::decay_t<decltype(v)>;
                    // Each value is written back with the setter of its own type, so an int is not
                    // turned into text on the way.
                    if constexpr (std::is_same_v<V, int>)
                        store.setInt(k, v);
                    else if constexpr (std::is_same_v<V, float>)
                        store.setFloat(k, v);
                    else
                        store.setString(k, v);
                },
                value);
    };
}

// For stage 3 this stores 2 as cleared and 3 as the one to challenge.
std::function<void(platform::PreferenceStore&)> nextStage(int stage) {
    return [stage](platform::PreferenceStore& store) {
        store.setInt("ClearStgNum", stage - 1);
        store.setInt("ChallengeStgNum", stage);
    };
}
