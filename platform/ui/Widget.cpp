/*
 * Works out the alpha a widget is drawn with and its non-negative size.
 */
#include "platform/ui/Widget.h"

#include <algorithm>

#include "platform/ui/AlphaSource.h"

namespace platform {

float Widget::effectiveAlpha() const {
    float a = alpha();
    // Starts at the widget's own object and climbs to the root: alpha 0.5 with sources 0.5 and 0.8
    // gives 0.2.
    for (const SceneObject* o = &gameObject(); o; o = o->parent())
        for (const Component* c : o->components())
            if (!c->isDestroyed())
                if (const auto* source = dynamic_cast<const AlphaSource*>(c))
                    a *= source->alphaFactor();
    return std::clamp(a, 0.0f, 1.0f);
}

Vec3 Widget::size() const {
    // Written so that NaN also reads as zero.
    auto nonNegative = [](float v) { return v > 0.0f ? v : 0.0f; };
    return {nonNegative(size_.x), nonNegative(size_.y), size_.z};
}

}  // namespace platform
