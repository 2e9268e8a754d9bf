#pragma once

#include <functional>
#include <map>

#include "platform/core/Object.h"

class StgBase;

// Which stage class the Game scene adds for a stage number. app/ fills one at start-up and hands
// it to the world (world.provide<StageFactory>(&factory)); the engine itself knows no stage.
class StageFactory {
  public:
    static constexpr int kFirstStage = 1;
    static constexpr int kLastStage = 9;

    // Adds the stage's component to the object and returns it.
    using AddStage = std::function<StgBase*(platform::SceneObject&)>;

    static bool isStageNumber(int stage) { return stage >= kFirstStage && stage <= kLastStage; }

    // Registers (or replaces) the stage of a number; false, and nothing kept, outside 1..9.
    bool add(int stage, AddStage addStage);
    template <class T>
    bool add(int stage) {
        return add(stage, [](platform::SceneObject& o) -> StgBase* { return o.addComponent<T>(); });
    }
    bool has(int stage) const { return stages_.count(stage) != 0; }

    // The added stage component, or nullptr (nothing added) for a number with no stage.
    StgBase* addTo(int stage, platform::SceneObject& object) const;

  private:
    std::map<int, AddStage> stages_;
};
