/*
 * Keeps a sprite pulsing by having changeColor queue its own next run by name, which is why that
 * name is in the message table.
 */
#include "services/lib/coloerChange.h"

namespace MyLib {

const platform::MessageTable& coloerChange::messages() {
    static const platform::MessageTable table =
        platform::MessageTable(&platform::Component::messages())
            .method("changeColor", &coloerChange::changeColor);
    return table;
}

void coloerChange::start() {
    uisObj = gameObject().getComponent<platform::Sprite>();
    if (uisObj) uisObj->setColor(kYellow);
    changeColor();
}

// bColorFlg starts false: the first call shows green and sets it, the next shows yellow.
void coloerChange::changeColor() {
    if (uisObj) uisObj->setColor(bColorFlg ? kYellow : kGreen);
    bColorFlg = !bColorFlg;
    // One pulse, even when the name is also sent from outside.
    cancelInvoke("changeColor");
    invoke("changeColor", kInterval);
}

}  // namespace MyLib
