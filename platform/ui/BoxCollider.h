#pragma once

#include <typeinfo>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace platform {

class ComponentRegistry;

// The tap area of its object: a box of `size` (width, height) around `center`, both in the
// object's local units. Only enabled colliders on objects active in the hierarchy take taps.
// Final, so that the hit test can tell one by its exact type.
class BoxCollider final : public Component {
  public:
    Vec3 size() const { return size_; }
    void setSize(Vec3 size) { size_ = size; }
    Vec3 center() const { return center_; }
    void setCenter(Vec3 center) { center_ = center; }

    // Whether the world point lies in the box (z is not looked at).
    bool containsWorldPoint(Vec3 world) const;
    Vec3 worldCenter() const;
    // The component as a live collider, or nullptr: a cheaper dynamic_cast for the hit test.
    static BoxCollider* of(Component* c) {
        return !c->isDestroyed() && typeid(*c) == typeid(BoxCollider) ? static_cast<BoxCollider*>(c)
                                                                      : nullptr;
    }

  private:
    friend void registerUiComponents(ComponentRegistry& registry);

    Vec3 size_{100, 100, 0};
    Vec3 center_;
};

}  // namespace platform
