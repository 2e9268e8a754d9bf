#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/UiCamera.h"

namespace platform::sdl {

// The letterbox bars around the canvas, and the canvas where nothing is drawn.
inline constexpr Color32 kBarColor{18, 18, 22, 255};
inline constexpr Color32 kCanvasColor{0, 0, 0, 255};

// One widget as the last frame drew it.
struct DrawnWidget {
    enum class Kind { Image, Placeholder, Label };
    Kind kind = Kind::Placeholder;
    std::string object;     // path from its root object, "UI Root/Start"
    std::string content;    // the sprite's name, or the label's text
    std::string caption;    // what its look had written on it, lines joined by "\n"
    std::string name;       // the sprite's own name, when names are shown and it was written
    bool fromLook = false;  // a sprite without a picture that has a look
    ScreenRect bounds;      // where it landed, in window pixels (before the canvas clip)
    Color32 color;          // the colour it was drawn in, alpha included
};

// What the last frame drew, back to front; tests and the screenshot tools read it.
struct DrawReport {
    int width = 0, height = 0;  // the window in pixels
    ScreenRect canvas;          // the letterboxed canvas
    std::vector<DrawnWidget> widgets;

    // The last (topmost) entry for the object at that path, or nullptr.
    const DrawnWidget* find(std::string_view objectPath) const {
        for (auto it = widgets.rbegin(); it != widgets.rend(); ++it)
            if (it->object == objectPath) return &*it;
        return nullptr;
    }
};

}  // namespace platform::sdl
