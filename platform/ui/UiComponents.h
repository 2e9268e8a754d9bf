#pragma once

namespace platform {

class ComponentRegistry;

// Adds the widget kit's components and their fields, so scene data can name them: "Sprite",
// "Label", "AlphaTween", "PositionTween", "ScaleTween", "SpriteAnimation", "BoxCollider",
// "ClipPlayer", "PositionShake", "UiCamera".
void registerUiComponents(ComponentRegistry& registry);

}  // namespace platform
