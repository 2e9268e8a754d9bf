/*
 * Builds the stage table once, on first use, and hands each entry's number and component adder to
 * the factory.
 */
#include "stages/StageList.h"

#include "engine/StageFactory.h"
#include "platform/core/World.h"
#include "stages/investigation/Stg1.h"
#include "stages/investigation/Stg3.h"
#include "stages/trial/Stg2.h"
#include "stages/trial/Stg4.h"

namespace {

// Stage is fixed at compile time, so both lambdas capture nothing and convert to the plain
// function pointers StageEntry holds; Stage must derive from StgBase and StageFrame.
template <class Stage>
StageEntry entry(int number) {
    StageEntry e;
    e.number = number;
    e.addTo = [](platform::SceneObject& o) -> StgBase* { return o.addComponent<Stage>(); };
    e.make = []() -> std::unique_ptr<StageFrame> { return std::make_unique<Stage>(); };
    return e;
}

}  // namespace

const std::vector<StageEntry>& stageList() {
    static const std::vector<StageEntry> list = {
        entry<Stg1>(1),
        entry<Stg2>(2),
        entry<Stg3>(3),
        entry<Stg4>(4),
    };
    return list;
}

void addStages(StageFactory& factory) {
    for (const StageEntry& e : stageList()) factory.add(e.number, e.addTo);
}
