/*
 * Carries points between an object's space and the world along its parent chain: going up it
 * scales, turns and moves at each object, and going down from the root it undoes these in reverse.
 */
#include "platform/ui/PlaneTransform.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/core/Object.h"

namespace platform {

namespace {

Vec3 turn(Vec3 p, float degrees) {
    if (degrees == 0.0f) return p;
    const double r = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(r), s = std::sin(r);
    return {static_cast<float>(p.x * c - p.y * s), static_cast<float>(p.x * s + p.y * c), p.z};
}

}  // namespace

Vec3 localToWorldPoint(const SceneObject& object, Vec3 local) {
    Vec3 p = local;
    for (const SceneObject* o = &object; o; o = o->parent()) {
        const Transform& t = o->local();
        // With scale 2, a turn of 90 and position (5, 0), the point (1, 0) becomes (2, 0), (0, 2),
        // then (5, 2).
        p = turn(scaled(p, t.scale), t.rotation.z) + t.position;
    }
    return p;
}

std::optional<Vec3> worldToLocalPoint(const SceneObject& object, Vec3 world) {
    std::vector<const SceneObject*> chain;
    for (const SceneObject* o = &object; o; o = o->parent()) chain.push_back(o);
    Vec3 p = world;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Transform& t = (*it)->local();
        if (t.scale.x == 0.0f || t.scale.y == 0.0f) return std::nullopt;
        p = turn(p - t.position, -t.rotation.z);
        // A zero z scale gives z 0 instead of failing.
        p = {p.x / t.scale.x, p.y / t.scale.y, t.scale.z == 0.0f ? 0.0f : p.z / t.scale.z};
    }
    return p;
}

}  // namespace platform
