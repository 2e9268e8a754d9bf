#include "platform/ui/UiTestSupport.h"

#include <memory>

#include "platform/core/World.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/UiCamera.h"

namespace platform {

UiCamera* findUiCamera(World& world) {
    return world.findComponent<UiCamera>();
}

bool tapObject(World& world, SceneObject* object, float frameTime) {
    UiCamera* camera = findUiCamera(world);
    if (!camera || !object) return false;
    const BoxCollider* collider = UiCamera::tapCollider(*object);
    if (!collider) return false;
    const uint64_t serial = object->serial();
    const uint64_t before = camera->tapsHandled();
    // Held through the frame: a tap that loads a scene frees the camera at the frame's end.
    std::shared_ptr<Component> keep = camera->shared_from_this();
    camera->tap(camera->worldToScreen(collider->worldCenter()));
    world.step(frameTime);
    return camera->tapsHandled() > before && camera->lastTappedSerial() == serial;
}

bool tapObject(World& world, std::string_view nameOrPath, float frameTime) {
    return tapObject(world, world.find(nameOrPath), frameTime);
}

std::vector<BoxCollider*> tappableColliders(World& world) {
    std::vector<BoxCollider*> out;
    UiCamera* camera = findUiCamera(world);
    if (!camera) return out;
    for (SceneObject* o : world.allObjects()) {
        if (!o->activeInHierarchy()) continue;
        for (BoxCollider* c : o->getComponents<BoxCollider>()) {
            if (!c->enabled()) continue;
            const Vec3 screen = camera->worldToScreen(c->worldCenter());
            if (camera->isOnCanvas(screen) && camera->hitTest(screen) == o) out.push_back(c);
        }
    }
    return out;
}

}  // namespace platform
