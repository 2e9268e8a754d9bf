/*
 * Blends between two alphas by the progress Tween keeps, and swaps an end that is not a number for
 * 1 on awake.
 */
#include "platform/ui/AlphaTween.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"

namespace platform {

float AlphaTween::value() const {
    return from_ + (to_ - from_) * factor();
}

float AlphaTween::alphaFactor() const {
    // The ends may lie outside 0..1: from 0 to 2, everything past half way shows as 1.
    const float v = value();
    return std::isnan(v) ? 1.0f : std::clamp(v, 0.0f, 1.0f);
}

void AlphaTween::checkValues() {
    if (std::isnan(from_) || std::isnan(to_)) {
        world().log().error("AlphaTween on \"" + gameObject().name() +
                            "\": from or to is not a number; using 1");
        if (std::isnan(from_)) from_ = 1.0f;
        if (std::isnan(to_)) to_ = 1.0f;
    }
}

}  // namespace platform
