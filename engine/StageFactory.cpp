/*
 * Keeps one callback per stage number in a map: add checks and stores it, addTo looks it up and
 * runs it on the object.
 */
#include "engine/StageFactory.h"

#include "engine/StgBase.h"
#include "platform/core/World.h"

bool StageFactory::add(int stage, AddStage addStage) {
    // An empty callback is refused here because calling an empty std::function in addTo would
    // throw.
    if (!isStageNumber(stage) || !addStage) return false;
    stages_[stage] = std::move(addStage);
    return true;
}

StgBase* StageFactory::addTo(int stage, platform::SceneObject& object) const {
    auto it = stages_.find(stage);
    if (it == stages_.end()) return nullptr;
    return it->second(object);
}
