/*
 * Queues input, converts points between window, canvas and world space, finds the object under a
 * point and lists widgets in drawing order. The input calls only append to pending_;
 * runInputPhase() drains it, and a tap goes through screenToWorld() and hitTestWorld() to the
 * onClick() handlers of the object found. Hovering uses the same test once per phase, after the
 * queued events. Handlers may destroy objects or the camera itself, so the dispatching code holds
 * shared pointers while they run.
 */
#include "platform/ui/UiCamera.h"

#include <algorithm>
#include <memory>

#include "platform/ui/BoxCollider.h"
#include "platform/ui/Widget.h"

namespace platform {

namespace {

// Every live component of the object, enabled or not, as messages by name reach them; one that
// a handler destroys on the way is skipped.
template <class Fn>
void forEachComponent(SceneObject& object, Fn fn) {
    // The object is held and its component list copied, since a handler may destroy the object or
    // change the list while the loop runs.
    std::shared_ptr<SceneObject> keep = object.shared_from_this();
    for (Component* c : std::vector<Component*>(object.components())) {
        std::shared_ptr<Component> hold = c->shared_from_this();
        if (!c->isDestroyed()) fn(*c);
    }
}

// Raises `depth` to the highest depth among the object's own live widgets (taking the first
// one's as it is when none was found before); true once any widget was found. No list is built:
// the hit test runs for every tap and the route player's probe every frame.
bool highestOwnDepth(const SceneObject& object, int& depth, bool found) {
    for (const Component* c : object.components()) {
        if (c->isDestroyed()) continue;
        if (const auto* w = dynamic_cast<const Widget*>(c)) {
            // The first widget replaces depth outright: one at -5 must give -5, where a max with a
            // caller's initial 0 would give 0.
            depth = found ? std::max(depth, w->depth()) : w->depth();
            found = true;
        }
    }
    return found;
}

// Highest depth among the widgets of the active descendants; false when there are none.
bool highestChildDepth(const SceneObject& object, int& depth) {
    bool found = false;
    for (const SceneObject* child : object.children()) {
        // activeSelf() is enough here because the recursion never enters an inactive child, so
        // nothing below one is counted.
        if (child->isDestroyed() || !child->activeSelf()) continue;
        found = highestOwnDepth(*child, depth, found);
        int below = 0;
        if (highestChildDepth(*child, below)) {
            depth = found ? std::max(depth, below) : below;
            found = true;
        }
    }
    return found;
}

}  // namespace

void UiCamera::awake() {
    gameObject().setLocalScale(Vec3::one() * kWorldPerCanvasPixel);
    // The world is given a plain pointer, so onDestroy() has to take it out again.
    world().addFrameSystem(this);
}

void UiCamera::onDestroy() {
    world().removeFrameSystem(this);
}

void UiCamera::setScreenSize(int width, int height) {
    // A zero side would make screenScale() zero, and screenToCanvas() divides by it. The previous
    // size stays in force.
    if (width <= 0 || height <= 0) {
        world().log().error("UiCamera: screen size " + std::to_string(width) + " x " +
                            std::to_string(height) + " ignored");
        return;
    }
    screenWidth_ = width;
    screenHeight_ = height;
}

float UiCamera::screenScale() const {
    // The smaller ratio keeps the whole canvas visible: a 1280 x 1136 window gives min(2, 1) = 1,
    // and viewport() then starts at x = 320, with a bar of that width on each side.
    return std::min(static_cast<float>(screenWidth_) / kCanvasWidth,
                    static_cast<float>(screenHeight_) / kCanvasHeight);
}

ScreenRect UiCamera::viewport() const {
    const float s = screenScale();
    const float w = kCanvasWidth * s, h = kCanvasHeight * s;
    return {(static_cast<float>(screenWidth_) - w) * 0.5f,
            (static_cast<float>(screenHeight_) - h) * 0.5f, w, h};
}

bool UiCamera::isOnCanvas(Vec3 screenPoint) const {
    const Vec3 c = screenToCanvas(screenPoint);
    return c.x >= -kCanvasWidth * 0.5f && c.x <= kCanvasWidth * 0.5f &&
           c.y >= -kCanvasHeight * 0.5f && c.y <= kCanvasHeight * 0.5f;
}

Vec3 UiCamera::screenToCanvas(Vec3 p) const {
    const float s = screenScale();
    // Measured from the window's centre, with y flipped: in a 640 x 1136 window the corner (0, 0)
    // becomes (-320, 568).
    return {(p.x - static_cast<float>(screenWidth_) * 0.5f) / s,
            (static_cast<float>(screenHeight_) * 0.5f - p.y) / s, 0.0f};
}

Vec3 UiCamera::canvasToScreen(Vec3 c) const {
    const float s = screenScale();
    return {static_cast<float>(screenWidth_) * 0.5f + c.x * s,
            static_cast<float>(screenHeight_) * 0.5f - c.y * s, 0.0f};
}

Vec3 UiCamera::viewCenter() const {
    const SceneObject* view = viewObject_.get();
    if (!view) return {};
    const Vec3 p = view->worldPosition();
    return {p.x, p.y, 0.0f};
}

Vec3 UiCamera::canvasToWorld(Vec3 c) const {
    const Vec3 v = viewCenter();
    return {v.x + c.x * kWorldPerCanvasPixel, v.y + c.y * kWorldPerCanvasPixel, 0.0f};
}

Vec3 UiCamera::worldToCanvas(Vec3 p) const {
    const Vec3 v = viewCenter();
    return {(p.x - v.x) / kWorldPerCanvasPixel, (p.y - v.y) / kWorldPerCanvasPixel, 0.0f};
}

void UiCamera::tap(Vec3 screenPoint) {
    pending_.push_back({InputKind::Tap, screenPoint});
}
void UiCamera::pointerMove(Vec3 screenPoint) {
    pending_.push_back({InputKind::Move, screenPoint});
}
void UiCamera::pointerLeave() {
    pending_.push_back({InputKind::Leave, {}});
}
void UiCamera::pressDefault() {
    pending_.push_back({InputKind::PressDefault, {}});
}

int UiCamera::colliderDepth(const SceneObject& object) {
    int depth = kNoWidgetDepth;
    // A widget on the object itself settles it: own depth 2 with a child at 10 gives 2.
    if (highestOwnDepth(object, depth, false)) return depth;
    return highestChildDepth(object, depth) ? depth : kNoWidgetDepth;
}

BoxCollider* UiCamera::tapCollider(const SceneObject& object) {
    if (object.isDestroyed() || !object.activeInHierarchy()) return nullptr;
    for (BoxCollider* c : object.getComponents<BoxCollider>())
        if (c->enabled()) return c;
    return nullptr;
}

SceneObject* UiCamera::hitTestWorld(Vec3 worldPoint) const {
    SceneObject* best = nullptr;
    int bestDepth = 0;
    world().forEachLiveObject([&](SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        bool inside = false;
        for (Component* c : o.components()) {
            const BoxCollider* b = BoxCollider::of(c);
            if (b && b->enabled() && b->containsWorldPoint(worldPoint)) {
                inside = true;
                break;
            }
        }
        if (!inside) return;
        const int depth = colliderDepth(o);
        // The !best test lets the first hit in at any depth, since kNoWidgetDepth and negative
        // depths would lose to the initial 0. Among hits of depth 5, 5 and 3, the depth-5 object
        // with the higher serial wins.
        if (!best || depth > bestDepth || (depth == bestDepth && o.serial() > best->serial())) {
            best = &o;
            bestDepth = depth;
        }
    });
    return best;
}

size_t UiCamera::layerIndex(const std::string& layer) const {
    for (size_t i = 0; i < sortingLayers_.size(); ++i)
        if (sortingLayers_[i] == layer) return i;
    return 0;
}

std::vector<Widget*> UiCamera::drawList() const {
    std::vector<Widget*> out;
    for (SceneObject* o : world().allObjects())
        for (Widget* w : o->getComponents<Widget>())
            if (w->isShown()) out.push_back(w);
    // Stable: equal keys keep creation order, so a later widget draws over an earlier one.
    std::stable_sort(out.begin(), out.end(), [this](const Widget* a, const Widget* b) {
        // The layer decides before depth: a widget at depth 50 in layer 0 is drawn before one at
        // depth 0 in layer 1.
        const size_t la = layerIndex(a->sortingLayer()), lb = layerIndex(b->sortingLayer());
        if (la != lb) return la < lb;
        if (a->renderQueue() != b->renderQueue()) return a->renderQueue() < b->renderQueue();
        return a->depth() < b->depth();
    });
    return out;
}

void UiCamera::runInputPhase() {
    // A click may destroy the UI root, or even load a scene at once: stay alive to the end.
    std::shared_ptr<Component> keep = shared_from_this();
    std::vector<InputEvent> events;
    events.swap(pending_);              // taps queued by click handlers wait for the next frame
    if (!isActiveAndEnabled()) return;  // input to a switched-off UI is dropped
    for (const InputEvent& e : events) {
        if (!isActiveAndEnabled()) return;
        switch (e.kind) {
            case InputKind::Tap:
                handleTap(e.point);
                break;
            case InputKind::PressDefault:
                if (SceneObject* target = defaultTapTarget_.get())
                    if (const BoxCollider* c = tapCollider(*target))
                        handleTap(worldToScreen(c->worldCenter()));
                break;
            case InputKind::Move:
                // Motion is only recorded, so several moves in one frame lead to one hover test,
                // at the last position.
                hasPointer_ = true;
                pointer_ = e.point;
                break;
            case InputKind::Leave:
                hasPointer_ = false;
                break;
        }
    }
    // Runs even without new motion, because an object may appear, move or vanish under a resting
    // pointer.
    if (isActiveAndEnabled()) updateHover();
}

void UiCamera::handleTap(Vec3 screenPoint) {
    // The tap's results are stored before onClick() runs, so a handler can read them. The serial
    // is kept beside the reference because it still identifies the object after that is destroyed.
    lastTouch_ = screenPoint;
    lastTouchWorld_ = screenToWorld(screenPoint);
    ++tapsHandled_;
    SceneObject* hit = hitTest(screenPoint);
    lastTapped_ = hit;
    lastTappedSerial_ = hit ? hit->serial() : 0;
    if (hit) forEachComponent(*hit, [](Component& c) { c.onClick(); });
}

void UiCamera::updateHover() {
    SceneObject* target = hasPointer_ ? hitTest(pointer_) : nullptr;
    SceneObject* current = hovered_.get();
    if (target == current) return;
    // onHover(false) handlers may destroy the new target; holding it keeps the isDestroyed() check
    // below valid. hovered_ is switched first, so those handlers already see the new state.
    std::shared_ptr<SceneObject> keepTarget = target ? target->shared_from_this() : nullptr;
    hovered_ = target;
    if (current) forEachComponent(*current, [](Component& c) { c.onHover(false); });
    if (target && !target->isDestroyed())
        forEachComponent(*target, [](Component& c) { c.onHover(true); });
}

}  // namespace platform
