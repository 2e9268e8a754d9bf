#pragma once

namespace platform {
class ComponentRegistry;
}

namespace MyLib {

// Adds the helper components (buttons, small behaviours) that scene data may name.
void registerLibComponents(platform::ComponentRegistry& registry);

}  // namespace MyLib
