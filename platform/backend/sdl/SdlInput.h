#pragma once

#include "platform/core/Math.h"

union SDL_Event;

namespace platform {
class UiCamera;
}

namespace platform::sdl {

// Turns window-system events into the game's input and the window's own actions.
// - Left button: a tap on release, at the release point, when the pointer has not moved more
//   than kTapSlopPixels since the press (a drag is no tap). Other buttons do nothing.
// - Pointer motion: hover; the pointer leaving the window: no hover.
// - Space and Enter: the UI camera's default tap target (held keys do not repeat taps).
// - F11: fullscreen on and off; Escape leaves fullscreen.
// - Window hidden, minimised or without focus: pause; back again: resume.
// Window points are turned into drawing pixels with the given ratio (high-density displays).
class SdlInput {
  public:
    static constexpr float kTapSlopPixels = 12.0f;

    struct Actions {
        bool quit = false;
        bool toggleFullscreen = false;
        bool leaveFullscreen = false;
        bool redraw = false;
    };

    // `camera` may be null (a scene without UI): pointer and key input then goes nowhere.
    void handle(const SDL_Event& event, UiCamera* camera, float pixelsPerWindowX,
                float pixelsPerWindowY, Actions& actions);
    bool isPaused() const { return hidden_ || minimized_ || unfocused_; }

  private:
    bool pressed_ = false;
    Vec3 pressPoint_;
    bool hidden_ = false;
    bool minimized_ = false;
    bool unfocused_ = false;
};

}  // namespace platform::sdl
