#pragma once

#include "platform/core/Object.h"

class GameManager;

// On the wrong-mode picture: a tap moves the tap marker to the touched point. A point in the
// upper half of the screen (world y above 0) is the player's choice, so the picture ("Bg01")
// and its hidden spot ("Trigger") stop taking taps; a point just below the middle snaps to it
// and the picture stays open; a point further down changes nothing.
class TouchAction : public platform::Component {
  public:
    // World y at or above which a tap below the middle still snaps to it.
    static constexpr float kSnapFloorY = -37.0f;

    platform::Ref<GameManager> GC_GameManager;
    platform::ObjRef goWrongCheackBg;  // the picture "Bg01", found on the first tap

    void start() override;
    void onClick() override;
    // The marker belongs to the picture: it is hidden again when the picture goes.
    void onDisable() override;

  private:
    void findGameManager();
};
