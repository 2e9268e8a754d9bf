#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Registry.h"
#include "platform/core/Resources.h"
#include "platform/core/Scheduler.h"

namespace platform {

// A part of the engine that runs at a fixed place in the frame (the UI camera's input events).
class FrameSystem {
  public:
    virtual ~FrameSystem() = default;
    virtual void runInputPhase() = 0;
};

struct WorldConfig {
    std::filesystem::path assetsRoot = "assets";
    uint64_t seed = 1;
};

// Result of turning JSON data into objects.
struct LoadResult {
    std::vector<SceneObject*> roots;
    std::string error;  // "file: object path: reason", empty on success
    bool ok() const { return error.empty(); }
    SceneObject* root() const { return roots.empty() ? nullptr : roots.front(); }
};

// Everything one running game owns: objects, components, clock, scheduler, resources, log,
// random source. Tests build as many as they like; nothing in here is global.
//
// Frame order (step): pending first-frame calls, updates in creation order, due timed routines
// and delayed calls, the input phase, a requested scene load, then freeing the dead.
class World {
  public:
    explicit World(WorldConfig config = {});
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    Log& log() { return log_; }
    // The stream game logic draws from: a seed replays the same game.
    Random& random() { return random_; }
    // A second stream for looks only (blinking eyes and the like), seeded from the world seed,
    // so what a portrait does on screen never shifts the game's draws and two worlds with one
    // seed still look alike.
    Random& lookRandom() { return lookRandom_; }
    Resources& resources() { return resources_; }
    ComponentRegistry& registry() { return registry_; }
    Scheduler& scheduler() { return scheduler_; }

    // Game time in seconds since the world began, the last frame's time, frames stepped.
    double time() const { return time_; }
    float deltaTime() const { return deltaTime_; }
    uint64_t frameCount() const { return frame_; }
    void step(float dt);

    SceneObject* createObject(std::string name, SceneObject* parent = nullptr);
    // Marks the object and its children dead at once; memory goes at the end of the frame.
    void destroy(SceneObject* object);
    void destroy(Component* component);
    // Destroys every object active in the hierarchy that carries the tag.
    int destroyWithTag(std::string_view tag);

    // Active objects only, oldest first. A path "A/B" finds the first active "A", then descends.
    SceneObject* find(std::string_view nameOrPath) const;
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    template <class T>
    T* findComponent() const {
        for (const auto& o : objects_)
            if (!o->isDestroyed() && o->activeInHierarchy())
                if (T* c = o->getComponent<T>()) return c;
        return nullptr;
    }
    // Every live object, oldest first (inactive ones included).
    std::vector<SceneObject*> allObjects() const;
    // The same without building a list, for read-only passes: `fn` must not create or destroy.
    template <class Fn>
    void forEachLiveObject(Fn&& fn) const {
        for (const auto& o : objects_)
            if (!o->isDestroyed()) fn(*o);
    }

    void dontDestroyOnLoad(SceneObject* object);

    // Copies an object template (Resources/<path>.json) into the scene as "<name>(Clone)".
    // nullptr when the path names no template or the template is broken (logged).
    SceneObject* instantiate(std::string_view templatePath, SceneObject* parent = nullptr);
    // Copies a live object with its registered components and children.
    SceneObject* instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    // Builds objects from a template's JSON; the caller gets the error text.
    LoadResult instantiateJson(const nlohmann::json& root, const std::string& fileLabel,
                               SceneObject* parent = nullptr, bool cloneSuffix = true);
    int releaseUnusedAssets() { return resources_.releaseUnused(); }

    // Scenes: a request takes effect at the end of the current frame.
    void loadScene(std::string name) { pendingScene_ = std::move(name); }
    const std::optional<std::string>& pendingScene() const { return pendingScene_; }
    // Replaces the scene at once (start-up and tests): builds the new scene, destroys what is
    // not kept, frees it, then wakes the new scene. A file that fails to load leaves the current
    // scene as it was. Called from inside game code (an update, a routine, a message), the old
    // scene is only marked dead and its memory waits for the end of the frame, so the caller
    // may go on using its own object. Returns the loader's result.
    LoadResult loadSceneNow(const std::string& name);
    const std::string& sceneName() const { return sceneName_; }
    // Called after a scene has been built (the back end hooks its systems here).
    void setSceneLoadedHook(std::function<void(const std::string&)> hook) {
        sceneLoaded_ = std::move(hook);
    }

    // Back-end services the game reaches through its world (audio output, the ad SDK, the device,
    // the preference store): whoever builds the world provides them; a missing one reads nullptr.
    template <class T>
    void provide(T* service) {
        services_[std::type_index(typeid(T))] = service;
    }
    template <class T>
    T* service() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second);
    }

    // A system added during the input phase first runs in the next frame; one removed during it
    // does not run again, even later in the same phase.
    void addFrameSystem(FrameSystem* system) { systems_.push_back(system); }
    void removeFrameSystem(FrameSystem* system);

    void applicationPause(bool paused);
    void applicationQuit();

    // The component factory for `addComponent<T>()`; also wires type names from the registry.
    template <class T>
    T* addComponent(SceneObject& object) {
        auto c = std::make_shared<T>();
        T* raw = c.get();
        static_cast<Component*>(raw)->updates_ = hasOwnUpdate<T>();
        const ComponentType* type = registry_.find<T>();
        attachComponent(object, std::move(c), type ? type->name : std::string());
        return raw;
    }
    Component* addComponent(SceneObject& object, std::string_view typeName);

  private:
    friend class SceneObject;
    friend class Component;
    friend class SceneBuilder;

    // Marks game code on the stack (life-cycle calls, messages, routines, the frame itself).
    // Memory is freed only when none runs, so a callee never pulls an object from under its
    // caller.
    class CallScope {
      public:
        explicit CallScope(World& world) : world_(world) { ++world_.callDepth_; }
        ~CallScope() { --world_.callDepth_; }
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;

      private:
        World& world_;
    };

    // onDestroy may destroy more; each round frees what was dead when it began, and what is left
    // after this many rounds waits for the next frame.
    static constexpr int kMaxFreeRounds = 8;

    SceneObject* createObjectUnawakened(std::string name, SceneObject* parent);
    void attachComponent(SceneObject& object, std::shared_ptr<Component> c, std::string typeName,
                         bool awakeNow = true);
    // Awake and onEnable for everything under `root` that is active in the hierarchy.
    void activateTree(SceneObject& root);
    void wakeComponent(Component& c);
    // Puts an awoken component that has not started on the list runStarts goes through.
    void queueStart(Component& c);
    void onActiveChanged(SceneObject& object, bool nowActive);
    void markDead(SceneObject& object);
    void freeDead();
    void runStarts();
    void runUpdates(float dt);
    void runInputPhase();

    WorldConfig config_;
    Log log_;
    Random random_;
    Random lookRandom_;
    Resources resources_;
    ComponentRegistry registry_;
    Scheduler scheduler_;
    std::vector<std::shared_ptr<SceneObject>> objects_;
    std::vector<std::shared_ptr<Component>> components_;
    // The components with an update of their own, in creation order.
    std::vector<Component*> updaters_;
    // Components waiting for start, a heap on creation order (the serial), and those that came
    // too late for this frame's pass.
    struct PendingStart {
        uint64_t serial;
        Component* component;
    };
    std::vector<PendingStart> starts_;
    std::vector<PendingStart> startsLater_;
    std::vector<FrameSystem*> systems_;
    std::unordered_map<std::type_index, void*> services_;
    std::function<void(const std::string&)> sceneLoaded_;
    std::optional<std::string> pendingScene_;
    std::string sceneName_;
    uint64_t sceneLoads_ = 0;  // scene replacements committed, to spot one nested in another
    uint64_t nextSerial_ = 1;
    double time_ = 0;
    float deltaTime_ = 0;
    uint64_t frame_ = 0;
    bool anyDead_ = false;
    int callDepth_ = 0;
    bool inInputPhase_ = false;
};

template <class T>
T* SceneObject::addComponent() {
    return world_->addComponent<T>(*this);
}

}  // namespace platform
