#pragma once

#include <memory>

namespace platform {
class World;
}

// The game's own code as the executable assembles it: every component type scene data may
// name (widget kit, services, stage engine, scene flow) and the stages by number. This is the
// one file that knows which parts of the game are built.
class GameParts {
  public:
    explicit GameParts(platform::World& world);
    ~GameParts();
    GameParts(const GameParts&) = delete;
    GameParts& operator=(const GameParts&) = delete;

    // Which parts this build has (the start-up line prints them).
    static bool hasStageEngine();
    static bool hasSceneFlow();
    // Stage numbers with a stage class, 1..9.
    int stageCount() const;

  private:
    struct Stages;
    std::unique_ptr<Stages> stages_;
};
