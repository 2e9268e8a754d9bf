#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class SceneObject;
class World;
struct Vec3;
namespace headless {
class HeadlessRunner;
}
}  // namespace platform

// A route: the taps a player makes through part of the game, kept as a text file so that the
// playthrough tests and the autoplayer replay the same thing.
//
//   # comment
//   scene Game                  wait until that scene is loaded (at most 60 s of game time)
//   tap SearchButton            wait until the object (name or path) can be tapped, tap it
//   talk                        read the talk on screen to its end: tap the talk window until
//                               it has been gone for a second (talks that lead straight into
//                               another are read through; a card handed out while the talk is
//                               on screen is closed)
//   read UI Root/Tap until Game tap the object whenever it can be tapped until the scene loads
//   wait 2.5                    let game time pass
//   mark cleared-question       a point the caller can check the game at
//
// Names with blanks are written as they are: everything after the verb is the name.
namespace autoplay {

struct RouteStep {
    int line = 0;
    std::string verb;
    std::string target;  // object, scene or mark name
    std::string until;   // the scene that ends a "read"
    double seconds = 0;
};

struct Route {
    std::string name;
    std::vector<RouteStep> steps;
};

// Parses a route; false with "name:line: reason" in `error` on a bad line.
bool parseRoute(std::string_view name, std::string_view text, Route& route, std::string& error);
bool loadRoute(const std::string& path, Route& route, std::string& error);

class RoutePlayer {
  public:
    // Longest a step waits for what it needs, in game seconds.
    static constexpr double kStepTimeout = 60.0;
    static constexpr double kTalkTimeout = 600.0;

    RoutePlayer(platform::World& world, platform::headless::HeadlessRunner& runner);

    // Called at every "mark" step; returning false stops the route there.
    std::function<bool(const std::string& mark)> onMark;
    // Called after every step.
    std::function<void(const RouteStep& step)> onStep;
    // Called just before each tap the player makes, with the object and the window point the
    // tap goes to (in the frame about to be stepped): enough to replay the taps without it.
    std::function<void(const platform::SceneObject& target, platform::Vec3 screenPoint)> onTap;

    // Plays the route (from the step after the mark `from`, when one is given); false with
    // "route:line: step: what went wrong" in `error`.
    bool play(const Route& route, std::string& error, std::string_view from = {});

    // The pieces, for callers that drive by hand.
    bool tapWhenTappable(std::string_view target, double seconds = kStepTimeout);
    bool readTalk(double seconds = kTalkTimeout);
    bool untilScene(std::string_view scene, double seconds = kStepTimeout);

  private:
    bool tapIfFree(std::string_view path);

    platform::World& world_;
    platform::headless::HeadlessRunner& run_;
};

}  // namespace autoplay
