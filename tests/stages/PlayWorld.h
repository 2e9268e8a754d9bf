#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/HeadlessGame.h"

class StgBase;
namespace platform {
class PreferenceStore;
}

// The whole game on the headless back end with the shipped scenes, templates and tables, as
// gentou runs it: the launch scene first. The store is in memory unless a file is given (the
// resume tests quit and start again over the same file).
struct PlayWorld : HeadlessGame {
    // `before` fills the store before the game starts (the managers read it then).
    explicit PlayWorld(std::optional<std::filesystem::path> storeFile = std::nullopt,
                       const std::function<void(platform::PreferenceStore&)>& before = {});

    platform::World& w() { return game.world(); }
    // Plays data/routes/<name>.route; the error says where it stopped.
    bool play(const std::string& name, std::string& error, std::string_view from = {});
    // The stage of the Game scene, or nullptr.
    StgBase* stage();
    // A store value as text ("" when absent).
    std::string value(const std::string& key);
    bool has(const std::string& key);
    std::vector<std::string> errors();
    // What the store holds now, as a `before` that writes it into a new game's store: the game
    // quit here and started again.
    std::function<void(platform::PreferenceStore&)> saved();
};

// A route's onMark: records the marks reached, checks the game at each one and stops the route
// at `stopAt` ("" for none).
struct MarkChecks {
    std::function<void(const std::string& mark)> check;
    std::string stopAt;
    std::vector<std::string> reached;
    bool operator()(const std::string& mark) {
        reached.push_back(mark);
        if (check) check(mark);
        return mark != stopAt;
    }
};

// A `before` for a game whose stages up to `stage` - 1 are cleared, so `stage` is next.
std::function<void(platform::PreferenceStore&)> nextStage(int stage);

std::filesystem::path routeFile(const std::string& name);
