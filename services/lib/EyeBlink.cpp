/*
 * Keeps an eye animation blinking by a timer that re-arms itself: start() calls blinkEye(), which
 * plays and then schedules itself by name. That name must stay in the message table for the
 * delayed call to find it.
 */
#include "services/lib/EyeBlink.h"

#include "platform/core/World.h"

namespace MyLib {

const platform::MessageTable& EyeBlink::messages() {
    static const platform::MessageTable table =
        platform::MessageTable(&platform::Component::messages())
            .method("blinkEye", &EyeBlink::blinkEye);
    return table;
}

void EyeBlink::awake() {
    uisaObj = gameObject().getComponent<platform::SpriteAnimation>();
    uisObj = gameObject().getComponent<platform::Sprite>();
}

void EyeBlink::start() {
    blinkEye();
}

void EyeBlink::blinkEye() {
    // Without an animation the timer still runs on.
    if (platform::SpriteAnimation* anim = uisaObj.get()) {
        anim->setEnabled(true);
        anim->rewind();
        anim->play();
    }
    // One chain of blinks, even when the name is also sent from outside.
    cancelInvoke("blinkEye");
    invoke("blinkEye", world().lookRandom().range(kMinDelay, kMaxDelay));
}

}  // namespace MyLib
