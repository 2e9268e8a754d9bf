#pragma once

#include <optional>

#include "platform/core/Math.h"

namespace platform {

class SceneObject;

// Points between an object's local space and the world, in the UI's plane (x, y): position,
// scale and the turn about z of every object down the chain. Turns about x and y, which the UI
// never uses, are left out.
Vec3 localToWorldPoint(const SceneObject& object, Vec3 local);
// Nothing when some scale on the way is zero in x or y (the object has no area to hit).
std::optional<Vec3> worldToLocalPoint(const SceneObject& object, Vec3 world);

}  // namespace platform
