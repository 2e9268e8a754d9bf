#include "platform/ui/Label.h"

namespace platform {

void Label::setHeight(float height) {
    const float h = height > minHeight() ? height : minHeight();  // NaN also lands on the minimum
    setSize({width(), h, size().z});
}

}  // namespace platform
