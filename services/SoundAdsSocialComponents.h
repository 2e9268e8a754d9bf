#pragma once

namespace platform {
class ComponentRegistry;
}

// Adds the sound, rewarded-video and outbound-link managers (and the two small components
// beside the ad manager) to the registry scene data names types from.
void registerSoundAdsSocialComponents(platform::ComponentRegistry& registry);
