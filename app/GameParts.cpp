/*
 * Registers the component types with the world and gives it a factory filled with the listed
 * stages. The world gets only a pointer to that factory, so this object must live as long as
 * scenes may ask for stages.
 */
#include "app/GameParts.h"

#include "engine/EngineComponents.h"
#include "engine/StageFactory.h"
#include "platform/core/World.h"
#include "platform/ui/UiComponents.h"
#include "scenes/SceneComponents.h"
#include "services/ServiceComponents.h"
#include "stages/StageList.h"

struct GameParts::Stages {
    StageFactory factory;
};

GameParts::GameParts(platform::World& world) : stages_(std::make_unique<Stages>()) {
    platform::registerUiComponents(world.registry());
    registerServiceComponents(world.registry());
    registerEngineComponents(world.registry());
    // The engine itself knows no stage; the Game scene asks this factory.
    addStages(stages_->factory);
    world.provide<StageFactory>(&stages_->factory);
    registerSceneComponents(world.registry());
}

// Defined here because unique_ptr needs the complete Stages type to delete it.
GameParts::~GameParts() = default;
