/*
 * Gathers the application's component types into one registry. The two group functions add their
 * own types first, then four managers are added here, each under its class name and without
 * fields.
 */
#include "services/ServiceComponents.h"

#include "platform/core/Registry.h"
#include "services/AppManager.h"
#include "services/LaunchManager.h"
#include "services/PPManager.h"
#include "services/SoundAdsSocialComponents.h"
#include "services/lib/LibComponents.h"

void registerServiceComponents(platform::ComponentRegistry& registry) {
    MyLib::registerLibComponents(registry);
    registerSoundAdsSocialComponents(registry);
    registry.add<AppManager>("AppManager");
    registry.add<LoadManager>("LoadManager");
    registry.add<LaunchManager>("LaunchManager");
    registry.add<PPManager>("PPManager");
}
