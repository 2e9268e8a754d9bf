#pragma once

#include <memory>

namespace platform {
class World;
}

// The game's own code as the executable assembles it: every component type scene data may
// name (widget kit, services, stage engine, scene flow) and the stages of the stage list.
class GameParts {
  public:
    explicit GameParts(platform::World& world);
    ~GameParts();
    GameParts(const GameParts&) = delete;
    GameParts& operator=(const GameParts&) = delete;

  private:
    struct Stages;
    std::unique_ptr<Stages> stages_;
};
