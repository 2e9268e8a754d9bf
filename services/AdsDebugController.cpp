/*
 * Destroys the object that carries this component when awake() runs.
 */
#include "services/AdsDebugController.h"

#include "platform/core/World.h"

void AdsDebugController::awake() {
    world().destroy(&gameObject());
}
