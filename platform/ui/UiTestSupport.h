#pragma once

#include <string_view>
#include <vector>

namespace platform {

class BoxCollider;
class SceneObject;
class UiCamera;
class World;

// Helpers for suites and tools that play the game by tapping what a player would tap.

// The frame time a helper steps when its caller names none (the headless default).
inline constexpr float kTapFrameTime = 1.0f / 60.0f;

// The UI camera of the first active object that has one, or nullptr.
UiCamera* findUiCamera(World& world);

// Taps the centre of the object's collider through the UI camera and steps one frame, so the
// tap goes through the same hit test and input phase as a player's. True when the tap reached
// that object; false (and no frame stepped) when there is no camera or the object is missing,
// inactive or has no enabled collider; false after the frame when something above it took it.
bool tapObject(World& world, SceneObject* object, float frameTime = kTapFrameTime);
// The same for the first active object of that name or path ("UI Root/Start").
bool tapObject(World& world, std::string_view nameOrPath, float frameTime = kTapFrameTime);

// Every enabled collider on an active object whose centre lies on the canvas and is not covered
// there by another collider: what a player could tap now. Oldest object first. One pass over
// the objects and a sort of the colliders' objects, however many there are.
std::vector<BoxCollider*> tappableColliders(World& world);
// Whether that one collider is among them now.
bool isTappable(World& world, const BoxCollider& collider);

}  // namespace platform
