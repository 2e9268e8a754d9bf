#pragma once

namespace platform {
class ComponentRegistry;
}

// Adds the stage engine's components that the Game scene's data names: GameManager (with every
// scene-object field), TypingText and ItemManager. The stage classes are added at run time by
// the stage factory and are not scene data.
void registerEngineComponents(platform::ComponentRegistry& registry);
