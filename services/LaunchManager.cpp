/*
 * Leaves the launch scene through AppManager's loading scene, or goes straight to the title when
 * AppManager is absent.
 */
#include "services/LaunchManager.h"

#include "platform/core/World.h"
#include "services/AppManager.h"

void LaunchManager::start() {
    if (AppManager* app = AppManager::instance()) {
        app->changeSceneThroughLoad(kFirstScene);
        return;
    }
    world().log().error("LaunchManager: the launch scene has no AppManager");
    world().loadScene(kFirstScene);
}
