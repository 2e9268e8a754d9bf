#include "platform/ui/UiTestSupport.h"

#include <algorithm>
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

namespace {

// An active object holding enabled colliders, as the camera's hit test ranks it.
struct Holder {
    SceneObject* object;
    int depth;
    size_t first, count;  // its colliders in Probe::colliders
};

// Scratch kept between calls: the route player asks every frame.
struct Probe {
    std::vector<BoxCollider*> colliders;
    std::vector<Holder> holders;         // oldest first
    std::vector<const Holder*> topmost;  // the camera's order: highest depth, then the newest

    void collect(World& world) {
        colliders.clear();
        holders.clear();
        world.forEachLiveObject([&](SceneObject& o) {
            if (!o.activeInHierarchy()) return;
            const size_t first = colliders.size();
            for (Component* c : o.components())
                if (BoxCollider* b = BoxCollider::of(c); b && b->enabled()) colliders.push_back(b);
            if (colliders.size() > first)
                holders.push_back(
                    {&o, UiCamera::colliderDepth(o), first, colliders.size() - first});
        });
        topmost.clear();
        for (const Holder& h : holders) topmost.push_back(&h);
        std::sort(topmost.begin(), topmost.end(), [](const Holder* a, const Holder* b) {
            if (a->depth != b->depth) return a->depth > b->depth;
            return a->object->serial() > b->object->serial();
        });
    }

    bool contains(const Holder& h, Vec3 worldPoint) const {
        for (size_t i = h.first; i < h.first + h.count; ++i)
            if (colliders[i]->containsWorldPoint(worldPoint)) return true;
        return false;
    }

    // The camera's hit test at the point, from the ranked list: the first holder that contains it.
    const Holder* hit(Vec3 worldPoint) const {
        for (const Holder* h : topmost)
            if (contains(*h, worldPoint)) return h;
        return nullptr;
    }

    // What a tap at the collider's centre would reach, through the same conversions as a tap.
    bool free(const UiCamera& camera, const Holder& h, const BoxCollider& c) const {
        const Vec3 screen = camera.worldToScreen(c.worldCenter());
        return camera.isOnCanvas(screen) && hit(camera.screenToWorld(screen)) == &h;
    }
};

Probe& probe() {
    thread_local Probe p;
    return p;
}

}  // namespace

std::vector<BoxCollider*> tappableColliders(World& world) {
    std::vector<BoxCollider*> out;
    UiCamera* camera = findUiCamera(world);
    if (!camera) return out;
    Probe& p = probe();
    p.collect(world);
    for (const Holder& h : p.holders)
        for (size_t i = h.first; i < h.first + h.count; ++i)
            if (p.free(*camera, h, *p.colliders[i])) out.push_back(p.colliders[i]);
    return out;
}

bool isTappable(World& world, const BoxCollider& collider) {
    UiCamera* camera = findUiCamera(world);
    if (!camera || collider.isDestroyed() || !collider.enabled()) return false;
    const SceneObject& o = collider.gameObject();
    if (o.isDestroyed() || !o.activeInHierarchy()) return false;
    const Vec3 screen = camera->worldToScreen(collider.worldCenter());
    return camera->isOnCanvas(screen) && camera->hitTest(screen) == &o;
}

}  // namespace platform
