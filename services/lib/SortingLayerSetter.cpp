/*
 * At start, hands its layer name to each widget on its own object.
 */
#include "services/lib/SortingLayerSetter.h"

#include "platform/ui/Widget.h"

namespace MyLib {

void SortingLayerSetter::start() {
    for (platform::Widget* w : gameObject().getComponents<platform::Widget>())
        w->setSortingLayer(_sortingLayerName);
}

}  // namespace MyLib
