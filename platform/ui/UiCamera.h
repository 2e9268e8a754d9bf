#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace platform {

class BoxCollider;
class ComponentRegistry;
class Widget;

// Where the canvas lands in the window, in window pixels.
struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
};

// The UI camera, a component on the UI root. Three spaces:
// - screen: window pixels, origin top left, y down, any window size;
// - canvas: the portrait virtual screen of 640 x 1136 pixels, origin at its centre, y up; it is
//   scaled to fit the window and centred, with bars on the two free sides (letterboxing);
// - world: the canvas shows 2 world units of height around the view centre (the world position
//   of `viewObject`, or the origin without one). The UI root gets the scale 2/1136 so that the
//   UI's local positions are canvas pixels while the view centre is at the origin.
// Taps and pointer motion queued by the back end are handled in the world's input phase, after
// the routines of the frame. A tap goes to the topmost enabled collider under it, on an object
// active in the hierarchy: its components all get onClick(). Pointer motion sends onHover(true)
// and onHover(false) as the topmost collider under the pointer changes.
class UiCamera : public Component, public FrameSystem {
  public:
    static constexpr float kCanvasWidth = 640.0f;
    static constexpr float kCanvasHeight = 1136.0f;
    static constexpr float kWorldHeight = 2.0f;
    static constexpr float kWorldPerCanvasPixel = kWorldHeight / kCanvasHeight;
    // Depth of a collider with no widget on or under its object: beneath everything drawn.
    static constexpr int kNoWidgetDepth = std::numeric_limits<int>::min();

    // ---- spaces ----
    // The window's size in pixels; before the back end says otherwise, the canvas size.
    void setScreenSize(int width, int height);
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    // Window pixels per canvas pixel, and the canvas's place in the window.
    float screenScale() const;
    ScreenRect viewport() const;
    bool isOnCanvas(Vec3 screenPoint) const;

    Vec3 screenToCanvas(Vec3 screenPoint) const;
    Vec3 canvasToScreen(Vec3 canvasPoint) const;
    Vec3 canvasToWorld(Vec3 canvasPoint) const;
    Vec3 worldToCanvas(Vec3 worldPoint) const;
    Vec3 screenToWorld(Vec3 screenPoint) const {
        return canvasToWorld(screenToCanvas(screenPoint));
    }
    Vec3 worldToScreen(Vec3 worldPoint) const { return canvasToScreen(worldToCanvas(worldPoint)); }

    SceneObject* viewObject() const { return viewObject_.get(); }
    void setViewObject(ObjRef view) { viewObject_ = std::move(view); }
    Vec3 viewCenter() const;

    // ---- input, handled in the next input phase ----
    void tap(Vec3 screenPoint);
    void tapCanvas(Vec3 canvasPoint) { tap(canvasToScreen(canvasPoint)); }
    void pointerMove(Vec3 screenPoint);
    void pointerLeave();
    // The keyboard's tap target (Space and Enter in the desktop back end). pressDefault() taps
    // the centre of the target's collider through the same hit test as any tap, so whatever lies
    // above it there (a mask, a gray screen) takes the tap instead; a target that is gone,
    // inactive or without an enabled collider takes no tap and nothing else gets one.
    void setDefaultTapTarget(ObjRef target) { defaultTapTarget_ = std::move(target); }
    SceneObject* defaultTapTarget() const { return defaultTapTarget_.get(); }
    void pressDefault();
    size_t pendingInputCount() const { return pending_.size(); }

    // ---- what input did ----
    // Where the last tap was, in screen and world coordinates.
    Vec3 lastTouchPosition() const { return lastTouch_; }
    Vec3 lastTouchWorldPosition() const { return lastTouchWorld_; }
    // The object the last tap reached (nullptr when it hit nothing or the object is gone since),
    // its serial (0 for none), and how many taps were handled in all.
    SceneObject* lastTapped() const { return lastTapped_.get(); }
    uint64_t lastTappedSerial() const { return lastTappedSerial_; }
    uint64_t tapsHandled() const { return tapsHandled_; }
    SceneObject* hovered() const { return hovered_.get(); }

    // ---- hit test, as things stand now ----
    SceneObject* hitTest(Vec3 screenPoint) const {
        return hitTestWorld(screenToWorld(screenPoint));
    }
    // Topmost first: the highest collider depth; equal depths go to the later-created object.
    SceneObject* hitTestWorld(Vec3 worldPoint) const;
    // The depth of the widget (sprite or label; the highest if several) on the object, else the
    // highest depth among the widgets of its active descendants, else kNoWidgetDepth.
    static int colliderDepth(const SceneObject& object);
    // The object's first enabled collider when the object takes taps at all, else nullptr.
    static BoxCollider* tapCollider(const SceneObject& object);

    // ---- drawing ----
    // Sorting layers back to front; a name not in the list sorts with the first.
    void setSortingLayers(std::vector<std::string> layers) { sortingLayers_ = std::move(layers); }
    // Every shown widget, back to front: sorting layer, render queue, depth, then creation order.
    std::vector<Widget*> drawList() const;

    void awake() override;
    void onDestroy() override;
    void runInputPhase() override;

  private:
    friend void registerUiComponents(ComponentRegistry& registry);

    enum class InputKind { Tap, Move, Leave, PressDefault };
    struct InputEvent {
        InputKind kind;
        Vec3 point;
    };

    void handleTap(Vec3 screenPoint);
    void updateHover();
    size_t layerIndex(const std::string& layer) const;

    ObjRef viewObject_;
    ObjRef defaultTapTarget_;
    int screenWidth_ = static_cast<int>(kCanvasWidth);
    int screenHeight_ = static_cast<int>(kCanvasHeight);
    std::vector<std::string> sortingLayers_{"Default"};

    std::vector<InputEvent> pending_;
    bool hasPointer_ = false;
    Vec3 pointer_;
    ObjRef hovered_;
    Vec3 lastTouch_;
    Vec3 lastTouchWorld_;
    ObjRef lastTapped_;
    uint64_t lastTappedSerial_ = 0;
    uint64_t tapsHandled_ = 0;
};

}  // namespace platform
