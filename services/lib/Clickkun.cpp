#include "services/lib/Clickkun.h"

namespace MyLib {

// The first frame's delayed call of "blinkEye", a name this class does not have, had no effect
// and is left out: here it would only log an error.
void Clickkun::awake() {
    uisObj = gameObject().getComponent<platform::Sprite>();
}

}  // namespace MyLib
