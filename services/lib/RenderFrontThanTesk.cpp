/*
 * On start, gives one render queue to the widgets on this object and on its children, without
 * recursing any further down.
 */
#include "services/lib/RenderFrontThanTesk.h"

#include "platform/ui/Widget.h"

namespace MyLib {

void RenderFrontThanTesk::start() {
    for (platform::Widget* w : gameObject().getComponents<platform::Widget>())
        w->setRenderQueue(RenderQueue);
    for (platform::SceneObject* child : gameObject().children())
        for (platform::Widget* w : child->getComponents<platform::Widget>())
            w->setRenderQueue(RenderQueue);
}

}  // namespace MyLib
