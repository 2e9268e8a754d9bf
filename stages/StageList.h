#pragma once

#include <memory>
#include <string>
#include <vector>

class StageFactory;
class StageFrame;
class StgBase;

namespace platform {
class SceneObject;
}

// Every stage the game plays, in story order: the one place a new stage is registered. The
// game's stage factory, the route checker's test, the autoplay and the monkey all read it.
struct StageEntry {
    int number = 0;
    // Adds the stage's component to the Game scene's stage object.
    StgBase* (*addTo)(platform::SceneObject&) = nullptr;
    // The stage on its own, for what reads only its data (the rows it plays).
    std::unique_ptr<StageFrame> (*make)() = nullptr;

    // The stage's script table ("stg1"), as the engine names it.
    std::string table() const { return "stg" + std::to_string(number); }
};

const std::vector<StageEntry>& stageList();

// Every listed stage into the factory.
void addStages(StageFactory& factory);
