/*
 * Looks up the clip player once; without one, nothing plays.
 */
#include "services/lib/Mabuta.h"

namespace MyLib {

void Mabuta::start() {
    As = gameObject().getComponent<platform::ClipPlayer>();
    if (As) As->play(kClipName);
}

}  // namespace MyLib
