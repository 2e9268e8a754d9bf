#include "app/GameParts.h"

#include "platform/core/World.h"
#include "platform/ui/UiComponents.h"
#include "services/ServiceComponents.h"

#if GENTOU_HAVE_ENGINE
#include "engine/EngineComponents.h"
#include "engine/StageFactory.h"
#endif
#if GENTOU_HAVE_SCENES
#include "scenes/SceneComponents.h"
#endif
#if GENTOU_HAVE_STAGES
#include "stages/investigation/Stg1.h"
#include "stages/trial/Stg2.h"
#endif

namespace {

#if GENTOU_HAVE_ENGINE
// The stages by number (the engine itself knows no stage; the Game scene asks this factory).
void addStages(StageFactory& factory) {
#if GENTOU_HAVE_STAGES
    factory.add<Stg1>(1);
    factory.add<Stg2>(2);
#else
    static_cast<void>(factory);
#endif
}
#endif

}  // namespace

struct GameParts::Stages {
#if GENTOU_HAVE_ENGINE
    StageFactory factory;
#endif
};

GameParts::GameParts(platform::World& world) : stages_(std::make_unique<Stages>()) {
    platform::registerUiComponents(world.registry());
    registerServiceComponents(world.registry());
#if GENTOU_HAVE_ENGINE
    registerEngineComponents(world.registry());
    addStages(stages_->factory);
    world.provide<StageFactory>(&stages_->factory);
#endif
#if GENTOU_HAVE_SCENES
    registerSceneComponents(world.registry());
#endif
}

GameParts::~GameParts() = default;

bool GameParts::hasStageEngine() {
    return GENTOU_HAVE_ENGINE != 0;
}
bool GameParts::hasSceneFlow() {
    return GENTOU_HAVE_SCENES != 0;
}

int GameParts::stageCount() const {
    int n = 0;
#if GENTOU_HAVE_ENGINE
    for (int s = StageFactory::kFirstStage; s <= StageFactory::kLastStage; ++s)
        n += stages_->factory.has(s) ? 1 : 0;
#endif
    return n;
}
