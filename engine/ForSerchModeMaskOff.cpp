/*
 * Looks "Mask" up by name at every call, so no reference is kept between calls, and treats its
 * collider and sprite separately: a mask with only one of them still has that one changed.
 */
#include "engine/ForSerchModeMaskOff.h"

#include "engine/StgBase.h"
#include "platform/core/World.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Sprite.h"

const platform::MessageTable& ForSerchModeMaskOff::messages() {
    static const platform::MessageTable table =
        platform::MessageTable(&Component::messages())
            .method("setMaskOff", &ForSerchModeMaskOff::setMaskOff);
    return table;
}

void ForSerchModeMaskOff::setMaskOff() {
    platform::SceneObject* mask = world().find("Mask");
    if (!mask) {
        world().log().error("ForSerchModeMaskOff: no \"Mask\" in the scene");
        return;
    }
    if (auto* collider = mask->getComponent<platform::BoxCollider>()) collider->setEnabled(false);
    if (auto* sprite = mask->getComponent<platform::Sprite>())
        sprite->setDepth(StgBase::kMaskDepthIdle);
}
