/*
 * Turns one SDL event at a time into calls on the UI camera or flags in the caller's Actions,
 * which are set here but not cleared. What must outlast an event stays in the object: the pending
 * left press, the state of the keys and three separate reasons to pause. A key press passes
 * through press() first, so repeats are dropped before the key is matched to an action.
 */
#include "platform/backend/sdl/SdlInput.h"

#include <SDL.h>

#include <cmath>

#include "platform/ui/UiCamera.h"

namespace platform::sdl {

bool SdlInput::isHeld(int keycode) const {
    const auto it = keys_.find(keycode);
    return it != keys_.end() && it->second.held;
}

bool SdlInput::press(int keycode, bool flaggedRepeat, uint32_t timestamp) {
    const auto it = keys_.find(keycode);
    const bool known = it != keys_.end();
    // A release at 1000 and a press at 1010 lie 10 ms apart, within kRepeatPairMs, so the old hold
    // goes on; a press at 1021 starts a new one. The unsigned subtraction stays right when the
    // tick counter wraps.
    const bool repeat = flaggedRepeat || (known && it->second.held) ||
                        (known && timestamp - it->second.releasedAt <= kRepeatPairMs);
    // Set for a repeat too: the release half of an auto-repeat pair has just cleared it while the
    // key is still down.
    keys_[keycode].held = true;
    return !repeat;
}

void SdlInput::release(int keycode, uint32_t timestamp) {
    KeyState& k = keys_[keycode];
    k.held = false;
    k.releasedAt = timestamp;
}

void SdlInput::handle(const SDL_Event& event, UiCamera* camera, float pixelsPerWindowX,
                      float pixelsPerWindowY, Actions& actions) {
    auto toPixels = [&](int x, int y) {
        return Vec3(static_cast<float>(x) * pixelsPerWindowX,
                    static_cast<float>(y) * pixelsPerWindowY, 0.0f);
    };
    switch (event.type) {
        case SDL_QUIT:
            actions.quit = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button != SDL_BUTTON_LEFT) break;
            pressed_ = true;
            pressPoint_ = toPixels(event.button.x, event.button.y);
            break;
        case SDL_MOUSEBUTTONUP: {
            if (event.button.button != SDL_BUTTON_LEFT || !pressed_) break;
            pressed_ = false;
            const Vec3 p = toPixels(event.button.x, event.button.y);
            // Only the distance between press and release counts, not the path between them. It is
            // measured in drawing pixels: at a ratio of 2, 5 window units make 10 and tap, 7 make
            // 14 and do not.
            if (std::hypot(p.x - pressPoint_.x, p.y - pressPoint_.y) > kTapSlopPixels) break;
            if (camera) camera->tap(p);
            break;
        }
        case SDL_MOUSEMOTION:
            if (camera) camera->pointerMove(toPixels(event.motion.x, event.motion.y));
            break;
        case SDL_KEYDOWN: {
            const SDL_Keycode key = event.key.keysym.sym;
            // Comes before the camera is looked at, so a key pressed without one is still recorded
            // as held.
            if (!press(key, event.key.repeat != 0, event.key.timestamp)) break;
            if (key == SDLK_F11) {
                actions.toggleFullscreen = true;
            } else if (key == SDLK_ESCAPE) {
                actions.leaveFullscreen = true;
            } else if (key == SDLK_SPACE || key == SDLK_RETURN || key == SDLK_KP_ENTER) {
                if (camera) camera->pressDefault();
            }
            break;
        }
        case SDL_KEYUP:
            release(event.key.keysym.sym, event.key.timestamp);
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_LEAVE:
                    if (camera) camera->pointerLeave();
                    pressed_ = false;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Kept apart from hidden_ and minimized_: a window restored without focus must
                    // stay paused.
                    unfocused_ = true;
                    pressed_ = false;
                    keys_.clear();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    unfocused_ = false;
                    break;
                case SDL_WINDOWEVENT_HIDDEN:
                    hidden_ = true;
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                    hidden_ = false;
                    actions.redraw = true;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    minimized_ = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    minimized_ = false;
                    actions.redraw = true;
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    actions.redraw = true;
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

}  // namespace platform::sdl
