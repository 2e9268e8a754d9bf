/*
 * Keeps a tree of scene objects and the components on them: handles, routine starts, active state,
 * transforms and messages by name. Activity is a flag kept on the object and copied to its
 * components; setActive and setParent change its cause, refreshActive carries the result down the
 * tree, and only then is the world told. World transforms are not stored but worked out from the
 * parent chain on demand. Routines and delayed calls are handed to the world's scheduler.
 */
#include "platform/core/Object.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/core/World.h"

namespace platform {

// ---- handles ---------------------------------------------------------------------------------

ObjRef::ObjRef(SceneObject* object) {
    // weak_from_this is empty until a shared_ptr owns the object, so a handle made inside its
    // constructor would stay empty.
    if (object) ptr_ = object->weak_from_this();
}

SceneObject* ObjRef::get() const {
    auto s = ptr_.lock();
    if (!s || s->isDestroyed()) return nullptr;
    return s.get();
}

// ---- components ------------------------------------------------------------------------------

const MessageTable& Component::messages() {
    static const MessageTable table(nullptr);
    return table;
}

World& Component::world() const {
    return object_->world();
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled || destroyed_) return;
    enabled_ = enabled;
    // Before awake, or on an inactive object, only the flag is recorded; no callback runs and
    // nothing is queued here.
    if (!awoken_ || !object_->activeInHierarchy()) return;
    if (enabled) world().queueStart(*this);
    World::CallScope scope(world());
    if (enabled && !enabledCalled_) {
        // Set before the call, so an onEnable that disables its own component finds the mark and
        // gets its onDisable from the nested call.
        enabledCalled_ = true;
        onEnable();
    } else if (!enabled && enabledCalled_) {
        enabledCalled_ = false;
        onDisable();
    }
}

RoutineHandle Component::launch(Routine routine, std::string_view name) {
    // Only the object's state and the dead mark count: a disabled component on an active object
    // may still start routines.
    if (destroyed_ || !object_->activeInHierarchy()) {
        world().log().error("cannot start routine \"" + std::string(name) + "\": object \"" +
                            object_->name() + "\" is inactive or destroyed");
        return {};
    }
    World::CallScope scope(world());  // the first part runs here
    return world().scheduler().start(*this, std::move(routine), name);
}

RoutineHandle Component::startRoutine(std::string_view name) {
    if (const auto* fn = messageTable().findRoutine0(name)) return launch((*fn)(*this), name);
    world().log().error("no routine \"" + std::string(name) + "\" without argument on " +
                        object_->name());
    return {};
}

RoutineHandle Component::startRoutine(std::string_view name, int arg) {
    if (const auto* fn = messageTable().findRoutineInt(name))
        return launch((*fn)(*this, arg), name);
    if (const auto* fn = messageTable().findRoutineFloat(name))
        return launch((*fn)(*this, static_cast<float>(arg)), name);
    world().log().error("no routine \"" + std::string(name) + "\" taking a number on " +
                        object_->name());
    return {};
}

RoutineHandle Component::startRoutine(std::string_view name, float arg) {
    if (const auto* fn = messageTable().findRoutineFloat(name))
        return launch((*fn)(*this, arg), name);
    world().log().error("no routine \"" + std::string(name) + "\" taking a float on " +
                        object_->name());
    return {};
}

RoutineHandle Component::startRoutine(Routine routine, std::string_view name) {
    return launch(std::move(routine), name);
}

void Component::stopRoutine(std::string_view name) {
    world().scheduler().stopNamed(*this, name);
}
void Component::stopRoutine(RoutineHandle handle) {
    world().scheduler().stop(handle);
}
void Component::stopAllRoutines() {
    world().scheduler().stopAll(*this);
}
bool Component::isRoutineRunning(std::string_view name) const {
    return world().scheduler().isRunning(*this, name);
}

void Component::invoke(std::string_view name, float delaySeconds) {
    if (destroyed_) return;
    world().scheduler().invoke(*this, name, delaySeconds);
}
void Component::cancelInvoke(std::string_view name) {
    world().scheduler().cancelInvoke(*this, name);
}
bool Component::isInvoking(std::string_view name) const {
    return world().scheduler().isInvoking(*this, name);
}

// ---- scene objects ---------------------------------------------------------------------------

SceneObject::SceneObject(World& world, std::string name, uint64_t serial)
    : world_(&world), name_(std::move(name)), serial_(serial) {}

// Works from the top down: the parent's kept flag must be right before this runs, so the object's
// own flag is set before its children are visited. A child switched off by itself computes false,
// finds false already kept and stops there.
void SceneObject::refreshActive() {
    const bool now = active_ && !destroyed_ && (!parent_ || parent_->activeInHierarchy_);
    if (now == activeInHierarchy_) return;  // the tree below was right and stays so
    setActiveInHierarchy(now);
    for (SceneObject* ch : children_) ch->refreshActive();
}

void SceneObject::setActiveInHierarchy(bool active) {
    activeInHierarchy_ = active;
    for (Component* c : components_) c->objectActive_ = active;
}

void SceneObject::setActive(bool active) {
    if (active_ == active || destroyed_) return;
    // Under an inactive parent the choice is only remembered: nothing changes in the hierarchy, so
    // the world is not told. It takes effect through refreshActive once the parent turns on.
    const bool parentActive = !parent_ || parent_->activeInHierarchy();
    active_ = active;
    refreshActive();
    if (parentActive) world_->onActiveChanged(*this, active);
}

SceneObject* SceneObject::findChild(std::string_view name) const {
    for (SceneObject* c : children_)
        if (!c->destroyed_ && c->name_ == name) return c;
    return nullptr;
}

// Empty parts are skipped, so "A/B" and "/A//B/" reach the same object and an empty path gives
// this one. For "A/B" (size 3) start goes 0, 2, 4 and the loop ends; a missing part ends it early
// with null.
SceneObject* SceneObject::find(std::string_view path) const {
    const SceneObject* cur = this;
    size_t start = 0;
    while (cur && start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (!part.empty()) cur = cur->findChild(part);
        start = end + 1;
    }
    return const_cast<SceneObject*>(cur);
}

SceneObject* SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

bool SceneObject::isChildOf(const SceneObject* ancestor) const {
    for (const SceneObject* o = parent_; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

namespace {

using Mat3 = std::array<float, 9>;  // row major

Mat3 rotationMatrix(Vec3 eulerDeg) {
    const float k = std::numbers::pi_v<float> / 180.0f;
    const float cx = std::cos(eulerDeg.x * k), sx = std::sin(eulerDeg.x * k);
    const float cy = std::cos(eulerDeg.y * k), sy = std::sin(eulerDeg.y * k);
    const float cz = std::cos(eulerDeg.z * k), sz = std::sin(eulerDeg.z * k);
    // R = Ry * Rx * Rz: z first, then x, then y.
    const Mat3 rz{cz, -sz, 0, sz, cz, 0, 0, 0, 1};
    const Mat3 rx{1, 0, 0, 0, cx, -sx, 0, sx, cx};
    const Mat3 ry{cy, 0, sy, 0, 1, 0, -sy, 0, cy};
    auto mul = [](const Mat3& a, const Mat3& b) {
        Mat3 r{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int m = 0; m < 3; ++m) r[i * 3 + j] += a[i * 3 + m] * b[m * 3 + j];
        return r;
    };
    return mul(ry, mul(rx, rz));
}

Vec3 applyMat(const Mat3& m, Vec3 v) {
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
            m[6] * v.x + m[7] * v.y + m[8] * v.z};
}

// World affine transform of an object: p_world = A * p_local + t.
struct Affine {
    Mat3 a{1, 0, 0, 0, 1, 0, 0, 0, 1};
    Vec3 t;
};

// Recurses up to the root and composes on the way back, so the cost of a call grows with the
// object's depth.
Affine worldAffine(const SceneObject* o) {
    if (!o) return {};
    Affine parent = worldAffine(o->parent());
    const Mat3 r = rotationMatrix(o->localRotation());
    const Vec3 s = o->localScale();
    Mat3 local{};
    // Scaling the columns is R * S, so scale acts along the object's own axes before it turns:
    // with scale x = 2 and z = 90 degrees, (1, 0, 0) becomes (2, 0, 0), then (0, 2, 0).
    for (int i = 0; i < 3; ++i) {
        local[i * 3 + 0] = r[i * 3 + 0] * s.x;
        local[i * 3 + 1] = r[i * 3 + 1] * s.y;
        local[i * 3 + 2] = r[i * 3 + 2] * s.z;
    }
    Affine out;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            float v = 0;
            for (int m = 0; m < 3; ++m) v += parent.a[i * 3 + m] * local[m * 3 + j];
            out.a[i * 3 + j] = v;
        }
    // The local position lives in the parent's space, so only the parent's matrix touches it.
    // Under an unturned parent at x = 10 with scale 2, local x = 3 lands at 2 * 3 + 10 = 16.
    out.t = applyMat(parent.a, o->localPosition()) + parent.t;
    return out;
}

bool invert(const Mat3& m, Mat3& out) {
    const float det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                      m[2] * (m[3] * m[7] - m[4] * m[6]);
    // A collapsed matrix has no inverse; out is left unwritten, so the caller must check the
    // result before using it.
    if (std::fabs(det) < 1e-12f) return false;
    const float inv = 1.0f / det;
    out = {(m[4] * m[8] - m[5] * m[7]) * inv, (m[2] * m[7] - m[1] * m[8]) * inv,
           (m[1] * m[5] - m[2] * m[4]) * inv, (m[5] * m[6] - m[3] * m[8]) * inv,
           (m[0] * m[8] - m[2] * m[6]) * inv, (m[2] * m[3] - m[0] * m[5]) * inv,
           (m[3] * m[7] - m[4] * m[6]) * inv, (m[1] * m[6] - m[0] * m[7]) * inv,
           (m[0] * m[4] - m[1] * m[3]) * inv};
    return true;
}

}  // namespace

Vec3 SceneObject::worldPosition() const {
    return worldAffine(this).t;
}

// Multiplies the scales up the chain and leaves rotation out, so uneven scales above a turned
// object can differ from worldAffine's matrix.
Vec3 SceneObject::worldScale() const {
    Vec3 s = local_.scale;
    for (const SceneObject* o = parent_; o; o = o->parent_) s = scaled(s, o->local_.scale);
    return s;
}

Vec3 SceneObject::worldRotation() const {
    Vec3 r = local_.rotation;
    for (const SceneObject* o = parent_; o; o = o->parent_) r = r + o->local_.rotation;
    return r;
}

void SceneObject::setWorldPosition(Vec3 p) {
    if (!parent_) {
        local_.position = p;
        return;
    }
    const Affine pa = worldAffine(parent_);
    Mat3 inv;
    // Solves p = A * local + t for local. With a parent chain scaled to zero on an axis there is
    // no solution, and the local position stays as it was.
    if (invert(pa.a, inv)) local_.position = applyMat(inv, p - pa.t);
}

void SceneObject::setParent(SceneObject* parent, bool keepWorld) {
    if (parent == parent_ || parent == this || destroyed_) return;
    if (parent && parent->destroyed_) {
        // Its memory goes at the end of the frame; a child left under it would point at nothing.
        world_->log().error("setParent: \"" + parent->name_ + "\" is destroyed; \"" + name_ +
                            "\" stays where it is");
        return;
    }
    // A cycle would make the walks over parents in root, isChildOf and worldAffine endless.
    if (parent && parent->isChildOf(this)) {
        world_->log().error("setParent: \"" + parent->name_ + "\" is a child of \"" + name_ +
                            "\"; refusing a cycle");
        return;
    }
    // Read before the relinking, since all of these depend on the old parent chain.
    const bool wasActive = activeInHierarchy();
    const Vec3 wp = worldPosition();
    const Vec3 ws = worldScale();
    const Vec3 wr = worldRotation();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    refreshActive();
    if (keepWorld) {
        const Vec3 ps = parent_ ? parent_->worldScale() : Vec3::one();
        // A parent scale of 0 cannot be divided out, so the world value is used as it is;
        // otherwise world 6 under parent 3 becomes local 2.
        auto div = [](float a, float b) { return b == 0 ? a : a / b; };
        local_.scale = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
        local_.rotation = wr - (parent_ ? parent_->worldRotation() : Vec3{});
        setWorldPosition(wp);
    }
    const bool nowActive = activeInHierarchy();
    // Comes last, so the world is told once the new parent and transform are in place.
    if (wasActive != nowActive && active_) world_->onActiveChanged(*this, nowActive);
}

Component* SceneObject::addComponent(std::string_view typeName) {
    return world_->addComponent(*this, typeName);
}

void SceneObject::attach(const std::shared_ptr<Component>& c, std::string typeName) {
    c->object_ = this;
    // refreshActive writes this copy only when the object's state changes, so it has to get its
    // first value here.
    c->objectActive_ = activeInHierarchy_;
    c->typeName_ = std::move(typeName);
    // Only a raw pointer is kept: something else must own the component for as long as it is
    // listed.
    components_.push_back(c.get());
}

// Neither the active nor the enabled flag is looked at, so disabled components and inactive
// objects answer too. Components added during the round are not in the copy and miss this message.
int SceneObject::deliver(std::string_view name, const Args* args, bool required) {
    if (destroyed_) return 0;
    World::CallScope scope(*world_);
    int reached = 0;
    // A copy: a receiver may add or destroy components while the message goes round (their
    // memory stays until the frame ends).
    const std::vector<Component*> receivers = components_;
    for (Component* c : receivers) {
        if (c->isDestroyed()) continue;
        const MessageTable& table = c->messageTable();
        if (args) {
            if (const auto* fn = table.findList(name)) {
                (*fn)(*c, *args);
                ++reached;
                // Without this a component with both forms would be called twice for one message.
                continue;
            }
        }
        // With null args a component that has only the list form is passed over.
        if (const auto* fn = table.findNoArg(name)) {
            (*fn)(*c);
            ++reached;
        }
    }
    if (reached == 0 && required)
        world_->log().error("no component of \"" + name_ + "\" answers \"" + std::string(name) +
                            "\"");
    return reached;
}

int SceneObject::sendMessage(std::string_view name) {
    return deliver(name, nullptr, true);
}
int SceneObject::sendMessage(std::string_view name, const Args& args) {
    return deliver(name, &args, true);
}
int SceneObject::sendMessageOptional(std::string_view name, const Args* args) {
    return deliver(name, args, false);
}

}  // namespace platform
