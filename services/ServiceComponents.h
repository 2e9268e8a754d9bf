#pragma once

namespace platform {
class ComponentRegistry;
}

// Adds every component type of the application services (and their helpers) to the registry.
void registerServiceComponents(platform::ComponentRegistry& registry);
