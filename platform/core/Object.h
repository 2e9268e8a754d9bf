#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Messages.h"
#include "platform/core/Routine.h"

namespace platform {

class World;
class SceneObject;
class Component;

// Handle to a scene object. Reads as empty from the moment the object is destroyed, even
// though its memory lives until the end of the frame. Keep these across frames, never raw
// pointers.
class ObjRef {
  public:
    ObjRef() = default;
    ObjRef(SceneObject* object);  // NOLINT(google-explicit-constructor): handles are values
    SceneObject* get() const;
    SceneObject* operator->() const { return get(); }
    SceneObject& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    friend bool operator==(const ObjRef& a, const ObjRef& b) { return a.get() == b.get(); }
    void reset() { ptr_.reset(); }

  private:
    std::weak_ptr<SceneObject> ptr_;
};

// Base of every behaviour attached to a scene object. Life-cycle calls come from the world:
// awake once the object is fully built and active in the hierarchy, start before the first
// update, update(dt) every frame while active and enabled, pause and quit from the back end.
class Component : public std::enable_shared_from_this<Component> {
  public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    SceneObject& gameObject() const { return *object_; }
    World& world() const;
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const { return objectActive_ && enabled_ && !destroyed_; }
    bool isDestroyed() const { return destroyed_; }
    // The registered type name ("BtnMng"), empty for a type the registry does not know.
    const std::string& typeName() const { return typeName_; }

    // Every class that answers names overrides this with its own static table.
    static const MessageTable& messages();
    virtual const MessageTable& messageTable() const { return messages(); }

    virtual void awake() {}
    virtual void start() {}
    virtual void update(float /*dt*/) {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    // Called when the memory is about to be freed, at the end of the frame of the destroy.
    virtual void onDestroy() {}
    virtual void onApplicationPause(bool /*paused*/) {}
    virtual void onApplicationQuit() {}
    // From the UI camera: a tap on this object's collider, and the pointer entering or leaving it.
    virtual void onClick() {}
    virtual void onHover(bool /*over*/) {}

    // Timed routines by name: the class's (or a base's) routine of that name and argument kind.
    // An int argument falls back to a float routine of the name. Starting on an inactive object
    // logs an error and starts nothing.
    RoutineHandle startRoutine(std::string_view name);
    RoutineHandle startRoutine(std::string_view name, int arg);
    RoutineHandle startRoutine(std::string_view name, float arg);
    RoutineHandle startRoutine(Routine routine, std::string_view name = {});
    void stopRoutine(std::string_view name);
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();
    bool isRoutineRunning(std::string_view name) const;

    // Delayed call of this component's no-argument method by name. Ends only with the component.
    void invoke(std::string_view name, float delaySeconds);
    void cancelInvoke(std::string_view name);
    bool isInvoking(std::string_view name) const;

  private:
    friend class World;
    friend class SceneObject;
    friend class SceneBuilder;
    RoutineHandle launch(Routine routine, std::string_view name);

    // The frame loop reads the flags and the vtable: kept together at the front.
    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // onEnable delivered and not yet matched by onDisable
    bool startQueued_ = false;    // on the world's list of components waiting to start
    bool updates_ = true;         // has an update of its own: on the world's list of updaters
    bool objectActive_ = false;   // the object's activeInHierarchy, kept here for the frame loop
    bool destroyed_ = false;
    bool freeing_ = false;  // dead and due to be freed in the current round of freeing
    uint64_t serial_ = 0;
    std::string typeName_;
};

// Whether T, or a class between it and Component, has its own update(dt). Components without one
// are left out of the frame's update loop. When the name cannot be looked at, it counts as one.
template <class T>
constexpr bool hasOwnUpdate() {
    if constexpr (requires { &T::update; })
        return !std::is_same_v<decltype(&T::update), void (Component::*)(float)>;
    else
        return true;
}

// Handle to a component; empty once the component or its object is destroyed.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(T* c) {  // NOLINT(google-explicit-constructor)
        if (c) {
            ptr_ = static_cast<Component*>(c)->weak_from_this();
            raw_ = c;
        }
    }
    T* get() const {
        auto s = ptr_.lock();
        if (!s || s->isDestroyed()) return nullptr;
        return raw_;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() {
        ptr_.reset();
        raw_ = nullptr;
    }

  private:
    std::weak_ptr<Component> ptr_;
    T* raw_ = nullptr;
};

struct Transform {
    Vec3 position;
    Vec3 scale = Vec3::one();
    Vec3 rotation;  // Euler angles in degrees, applied z, then x, then y
};

class SceneObject : public std::enable_shared_from_this<SceneObject> {
  public:
    SceneObject(World& world, std::string name, uint64_t serial);
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    World& world() const { return *world_; }
    uint64_t serial() const { return serial_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activation runs awake/onEnable for the components that become active; deactivation runs
    // onDisable and ends every timed routine on the object and its children.
    void setActive(bool active);
    bool isDestroyed() const { return destroyed_; }

    SceneObject* parent() const { return parent_; }
    const std::vector<SceneObject*>& children() const { return children_; }
    // Direct child by name, inactive ones included.
    SceneObject* findChild(std::string_view name) const;
    // Child path "A/B/C" from this object, inactive ones included.
    SceneObject* find(std::string_view path) const;
    SceneObject* root();
    // Puts this object under `parent` (nullptr: the scene root). With keepWorld the world
    // transform stays as it was; local values are recomputed. A destroyed parent is refused.
    void setParent(SceneObject* parent, bool keepWorld = true);
    bool isChildOf(const SceneObject* ancestor) const;

    const Transform& local() const { return local_; }
    Vec3 localPosition() const { return local_.position; }
    Vec3 localScale() const { return local_.scale; }
    Vec3 localRotation() const { return local_.rotation; }
    void setLocalPosition(Vec3 p) { local_.position = p; }
    void setLocalScale(Vec3 s) { local_.scale = s; }
    void setLocalRotation(Vec3 r) { local_.rotation = r; }
    Vec3 worldPosition() const;
    Vec3 worldScale() const;
    Vec3 worldRotation() const;  // sum of Euler angles down the chain (exact for z-only turns)
    void setWorldPosition(Vec3 p);

    const std::vector<Component*>& components() const { return components_; }
    template <class T>
    T* getComponent() const {
        for (Component* c : components_)
            if (!c->isDestroyed())
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (Component* c : components_)
            if (!c->isDestroyed())
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }
    // Depth first from this object; includeInactive also searches inactive children.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (auto* t = getComponent<T>()) return t;
        for (SceneObject* ch : children_) {
            if (ch->destroyed_ || (!includeInactive && !ch->active_)) continue;
            if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    // On a destroyed object the new component is destroyed at once (an error is logged): it is
    // safe to touch in this frame and goes with the object.
    template <class T>
    T* addComponent();
    // Adds a component by its registered type name; nullptr (and an error) for an unknown name.
    Component* addComponent(std::string_view typeName);

    // Sends a method name to every component that answers it. With arguments the list form is
    // called, or the no-argument form where a component has only that. Returns the number of
    // components reached; a name nobody answers logs an error.
    int sendMessage(std::string_view name);
    int sendMessage(std::string_view name, const Args& args);
    // The same without the error for a name nobody answers.
    int sendMessageOptional(std::string_view name, const Args* args = nullptr);

  private:
    friend class World;
    friend class Component;
    friend class SceneBuilder;
    void attach(const std::shared_ptr<Component>& c, std::string typeName);
    // Recomputes the kept activeInHierarchy of this object and, where it changes, of its tree.
    // Called after every change of an active flag, a parent or the dead mark.
    void refreshActive();
    void setActiveInHierarchy(bool active);
    int deliver(std::string_view name, const Args* args, bool required);

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    uint64_t serial_;
    bool active_ = true;
    bool activeInHierarchy_ = true;  // active_ and not dead, and so is every parent
    bool destroyed_ = false;
    bool dontDestroyOnLoad_ = false;
    bool freeing_ = false;  // dead and due to be freed in the current round of freeing
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<Component*> components_;
    Transform local_;
};

}  // namespace platform
