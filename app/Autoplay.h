#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// The headless autoplayer of `gentou --autoplay`.
namespace autoplay {

// The monkey's stage for a run through every registered stage, one after the other.
constexpr int kEveryStage = 0;

struct Settings {
    std::filesystem::path assets;
    std::filesystem::path routes;  // the folder of *.route files
    uint64_t seed = 1;
    uint64_t frames = 0;  // monkey: frames to play
    int stage = 1;        // monkey: the stage to play in, or kEveryStage
    bool verbose = false;
    // Where the first game of a route run keeps its store (none: in memory). The monkey and the
    // planned game overs always play in memory.
    std::optional<std::filesystem::path> storeFile;
};

// Plays the routes: a new game through every registered stage (stgN.route, then next-stage.route
// into the following stage; a stage without its route fails the run), then each planned game
// over (stgN-gameover.route) in a game of its own. Prints a line per stage; 0 when every route
// played to its end with no error logged.
int playRoutes(const Settings& s);

// Enters the given stage by its entry route, then taps random visible, enabled colliders and
// reports error lines and stuck states (nothing to tap for 30 s of game time); with kEveryStage,
// does so in each registered stage in a game of its own. 0 when it found nothing.
int playMonkey(const Settings& s);

}  // namespace autoplay
