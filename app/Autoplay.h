#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// The headless autoplayer of `gentou --autoplay`.
namespace autoplay {

struct Settings {
    std::filesystem::path assets;
    std::filesystem::path routes;  // the folder of *.route files
    uint64_t seed = 1;
    uint64_t frames = 0;  // monkey: frames to play
    int stage = 1;        // monkey: the stage to start at
    bool verbose = false;
    // Where the first game of a route run keeps its store (none: in memory). The monkey and the
    // planned game overs always play in memory.
    std::optional<std::filesystem::path> storeFile;
};

// Plays the routes: a new game through every stage that has a route (stgN.route, then
// next-stage.route into the following stage), then each planned game over (stgN-gameover.route)
// in a game of its own. Prints a line per stage; 0 when every route played to its end with no
// error logged.
int playRoutes(const Settings& s);

// Enters the given stage by its entry route, then taps random visible, enabled colliders and
// reports error lines and stuck states (nothing to tap for 30 s of game time). 0 when it found
// nothing.
int playMonkey(const Settings& s);

}  // namespace autoplay
