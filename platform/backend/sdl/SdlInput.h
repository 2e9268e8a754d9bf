#pragma once

#include <cstdint>
#include <map>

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
// - Space and Enter: the UI camera's default tap target, once per press: a key is held from its
//   press to its release, and presses while held are repeats, whether SDL flags them or they come
//   as a release and a press at the same instant (X servers without detectable auto-repeat).
//   A key held into the next scene taps nothing there. Focus loss forgets the held keys (their
//   releases go to another window).
// - F11: fullscreen on and off; Escape leaves fullscreen (each once per press too).
// - Window hidden, minimised or without focus: pause; back again: resume.
// Window points are turned into drawing pixels with the given ratio (high-density displays).
class SdlInput {
  public:
    static constexpr float kTapSlopPixels = 12.0f;
    // A press this soon after the same key's release is the window system's auto-repeat: no
    // hand lets go of a key and presses it again so fast. SDL stamps events when it reads them,
    // so a pair split over two reads lies a frame apart.
    static constexpr uint32_t kRepeatPairMs = 20;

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
    bool isHeld(int keycode) const;

  private:
    // True for a press that starts a new hold, false for a repeat.
    bool press(int keycode, bool flaggedRepeat, uint32_t timestamp);
    void release(int keycode, uint32_t timestamp);

    // Held keys; a released one keeps its release time until pressed again.
    struct KeyState {
        bool held = false;
        uint32_t releasedAt = 0;
    };
    std::map<int, KeyState> keys_;
    bool pressed_ = false;
    Vec3 pressPoint_;
    bool hidden_ = false;
    bool minimized_ = false;
    bool unfocused_ = false;
};

}  // namespace platform::sdl
