#include "platform/ui/BoxCollider.h"

#include <cmath>

#include "platform/ui/PlaneTransform.h"

namespace platform {

bool BoxCollider::containsWorldPoint(Vec3 world) const {
    const std::optional<Vec3> local = worldToLocalPoint(gameObject(), world);
    if (!local) return false;
    // Edges count as inside; a negative or NaN size holds nothing.
    return std::fabs(local->x - center_.x) <= size_.x * 0.5f &&
           std::fabs(local->y - center_.y) <= size_.y * 0.5f;
}

Vec3 BoxCollider::worldCenter() const {
    return localToWorldPoint(gameObject(), center_);
}

}  // namespace platform
