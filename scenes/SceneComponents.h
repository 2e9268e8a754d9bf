#pragma once

namespace platform {
class ComponentRegistry;
}

// Adds the scene flow's managers (opening, title, intro card, result, game over, ending) and
// the opening's typewriter, with the fields their scene data sets, to the registry.
void registerSceneComponents(platform::ComponentRegistry& registry);
