/*
 * Answers a tap on the wrong-mode picture by moving the marker there and, for a point above the
 * middle, closing the picture to further taps. The GameManager, looked up at start or again at the
 * tap, leads to the marker, while the UI camera turns the touch into world coordinates. When the
 * component is disabled, the marker's sprite is hidden.
 */
#include "engine/TouchAction.h"

#include "engine/GameManager.h"
#include "engine/StgBase.h"
#include "platform/core/World.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiCamera.h"

namespace {

void switchColliderOff(platform::SceneObject* o) {
    if (!o) return;
    if (auto* collider = o->getComponent<platform::BoxCollider>()) collider->setEnabled(false);
}

}  // namespace

void TouchAction::start() {
    findGameManager();
}

void TouchAction::findGameManager() {
    platform::SceneObject* sm = world().find("SceneManager");
    GC_GameManager = sm ? sm->getComponent<GameManager>() : nullptr;
}

void TouchAction::onClick() {
    if (!GC_GameManager) findGameManager();  // tapped before its first frame
    GameManager* g = GC_GameManager.get();
    if (!g) {
        world().log().error("TouchAction: no GameManager on \"SceneManager\"; the marker stays");
        return;
    }
    platform::SceneObject* marker = StgBase::findMarker(*g);
    const platform::UiCamera* camera = world().findComponent<platform::UiCamera>();
    if (!marker || !camera) return;
    const platform::Vec3 touch = camera->screenToWorld(camera->lastTouchPosition());
    const float z = gameObject().worldPosition().z;
    if (touch.y > 0) {
        StgBase::placeMarker(*marker, platform::Vec3(touch.x, touch.y, z));
        if (!goWrongCheackBg) goWrongCheackBg = world().find("Bg01");
        switchColliderOff(goWrongCheackBg.get());
        switchColliderOff(world().find("Trigger"));
    } else if (touch.y >= kSnapFloorY) {
        // From -37 up to and including 0 the marker lands on y = 0 and both colliders stay on: a
        // tap at -20 snaps, one at -38 does nothing.
        StgBase::placeMarker(*marker, platform::Vec3(touch.x, 0, z));
    }
}

void TouchAction::onDisable() {
    GameManager* g = GC_GameManager.get();
    platform::SceneObject* marker = g ? g->goMarker.get() : nullptr;
    if (auto* sprite = marker ? marker->getComponent<platform::Sprite>() : nullptr)
        sprite->setEnabled(false);
}
