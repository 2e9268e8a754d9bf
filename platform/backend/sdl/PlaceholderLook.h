#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace platform {
class SceneObject;
}

namespace platform::sdl {

// How a sprite without an image is drawn: a rectangle in a colour of its own, derived from the
// sprite's name so the same name always looks the same, with the name written on it.
struct PlaceholderLook {
    Color32 fill;
    Color32 edge;
    std::string caption;
};

// Stable colour for a sprite name (the same on every run and machine).
Color32 placeholderColor(std::string_view spriteName);

// What a place background or portrait object stands for: "Bg03(Clone)" (the background of
// place 3) reads "体育館 gym", "Chara4(Clone)" reads "チェシャ猫". Nothing for other names.
std::optional<std::string> knownSubject(std::string_view objectName);

// The look of a sprite on `object` named `spriteName`: the name, and on a second line the
// place or character of the nearest enclosing background or portrait, when the game knows it.
PlaceholderLook placeholderLook(const SceneObject& object, std::string_view spriteName);

}  // namespace platform::sdl
