/*
 * Owns the objects and components of a running game and takes them through building, waking,
 * starting, updating, destruction and freeing. One step sets the clock, then runs starts, updates,
 * timed routines with delayed calls, and the input systems; after that a requested scene is
 * swapped in and the dead are freed. Destroying runs onDisable and marks things dead, while
 * onDestroy and the release of memory wait for freeDead, so raw pointers held during a frame stay
 * good. Trees made from JSON or copied from live objects are built whole first and then woken
 * through activateTree.
 */
#include "platform/core/World.h"

#include <algorithm>
#include <map>

namespace platform {

namespace {

// Keeps the look stream apart from the game's while both follow the one world seed.
constexpr uint64_t kLookSeedMix = 0x6c6f6f6b5f6d6978ULL;

}  // namespace

World::World(WorldConfig config)
    : config_(std::move(config)),
      random_(config_.seed),
      lookRandom_(config_.seed ^ kLookSeedMix),
      resources_(config_.assetsRoot, log_) {}

World::~World() {
    // Coroutine frames go first: they may hold pointers into components.
    scheduler_.clear();
    // Components go before the objects they point at. Neither onDisable nor onDestroy is called on
    // this way out.
    components_.clear();
    objects_.clear();
}

// ---- frame -----------------------------------------------------------------------------------

// The frame's loops hold raw pointers: nothing is freed before the frame ends, and index loops
// survive components added while they run.
void World::runStarts() {
    // In creation order, like a walk over every component: one that becomes ready behind the
    // walk's position (an older one, enabled by a later start) waits for the next frame.
    const auto later = [](const PendingStart& a, const PendingStart& b) {
        // Standard heaps keep the largest element in front; the reversed comparison puts the
        // lowest serial there instead.
        return a.serial > b.serial;
    };
    uint64_t reached = 0;
    while (!starts_.empty()) {
        std::pop_heap(starts_.begin(), starts_.end(), later);
        const PendingStart next = starts_.back();
        starts_.pop_back();
        // Say 5 and 9 are queued and the start of 5 enables 3 and 12. Then 3 comes out next, is
        // behind 5 and is set aside, while 9 and 12 still start in this frame.
        if (next.serial <= reached) {
            startsLater_.push_back(next);
            continue;
        }
        reached = next.serial;
        Component* c = next.component;
        // Cleared before the readiness test, so a component that is skipped here can be queued
        // again. Those set aside above keep the flag, as they are still waiting in line.
        c->startQueued_ = false;
        // Not ready now: it is queued again when it is enabled or its object activated.
        if (c->started_ || !c->awoken_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        c->start();
    }
    // Put back once the heap has run empty; pushed back inside the loop they would be popped again
    // without end.
    for (const PendingStart& p : startsLater_) {
        starts_.push_back(p);
        std::push_heap(starts_.begin(), starts_.end(), later);
    }
    startsLater_.clear();
}

void World::queueStart(Component& c) {
    // The queued flag keeps a component to one entry however often it is enabled before its turn.
    // One that has started is not queued again, so start runs once in its life.
    if (c.started_ || c.startQueued_ || c.destroyed_ || !c.awoken_) return;
    c.startQueued_ = true;
    starts_.push_back({c.serial_, &c});
    std::push_heap(
        starts_.begin(), starts_.end(),
        [](const PendingStart& a, const PendingStart& b) { return a.serial > b.serial; });
}

namespace {
constexpr size_t kUpdatePrefetch = 8;
}  // namespace

void World::runUpdates(float dt) {
    // Components added during the updates start and update from the next frame.
    const size_t n = updaters_.size();
    for (size_t i = 0; i < n && i < updaters_.size(); ++i) {
        // Large scenes spread their components over more memory than the caches hold: ask for
        // the next ones early so that a frame costs the same per component at any size.
        if (i + kUpdatePrefetch < updaters_.size())
            __builtin_prefetch(updaters_[i + kUpdatePrefetch]);
        Component* c = updaters_[i];
        // As starts run before updates, a component started in this frame also gets its first
        // update in it, provided it was among the updaters when the loop began.
        if (c->started_ && c->isActiveAndEnabled()) c->update(dt);
    }
}

void World::runInputPhase() {
    inInputPhase_ = true;
    const size_t n = systems_.size();
    // A system removed during this phase leaves a null in its slot, so the indices of the others
    // hold; the nulls are erased once the phase is over.
    for (size_t i = 0; i < n && i < systems_.size(); ++i)
        if (FrameSystem* s = systems_[i]) s->runInputPhase();
    inInputPhase_ = false;
    std::erase(systems_, nullptr);
}

void World::removeFrameSystem(FrameSystem* system) {
    if (inInputPhase_)
        std::replace(systems_.begin(), systems_.end(), system, static_cast<FrameSystem*>(nullptr));
    else
        std::erase(systems_, system);
}

void World::step(float dt) {
    deltaTime_ = dt;
    time_ += dt;
    ++frame_;
    // The clock must be set before any game code runs. A wait begun in a start or update of frame
    // 7 is stamped 7, so the scheduler pass later in the same step does not resume it.
    scheduler_.setClock(time_, frame_);
    {
        // The scope ends before the scene swap below, so the swap is not counted as happening
        // inside this step's game calls and may free the old scene at once.
        CallScope scope(*this);
        runStarts();
        runUpdates(dt);
        scheduler_.run();
        runInputPhase();
    }
    if (pendingScene_) {
        // The request is taken out and cleared before loading, so one made by the new scene's own
        // awake is kept for the next step and not wiped.
        const std::string name = std::move(*pendingScene_);
        pendingScene_.reset();
        loadSceneNow(name);
    }
    // Runs after the swap, so whatever the frame or the scene change left dead is dealt with
    // before the next step.
    freeDead();
}

void World::applicationPause(bool paused) {
    CallScope scope(*this);
    // The size is read again on each pass, so components that a handler adds are visited as well.
    // Being awake is enough: disabled components and those on inactive objects are told too.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c->isDestroyed() && c->awoken_) c->onApplicationPause(paused);
    }
}

void World::applicationQuit() {
    CallScope scope(*this);
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c->isDestroyed() && c->awoken_) c->onApplicationQuit();
    }
}

// ---- objects ---------------------------------------------------------------------------------

SceneObject* World::createObjectUnawakened(std::string name, SceneObject* parent) {
    // Objects and components draw from the same serial counter, so serials have gaps but still
    // follow creation order.
    auto o = std::make_shared<SceneObject>(*this, std::move(name), nextSerial_++);
    SceneObject* raw = o.get();
    objects_.push_back(std::move(o));
    if (parent && parent->isDestroyed()) {
        log_.error("createObject: parent \"" + parent->name_ + "\" is destroyed; \"" + raw->name_ +
                   "\" is placed at the scene root");
    } else if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(raw);
        // A new child takes over its parent's effective state: under an inactive parent it is
        // inactive from the start, and components added to it are not woken.
        raw->setActiveInHierarchy(parent->activeInHierarchy_);
    }
    return raw;
}

SceneObject* World::createObject(std::string name, SceneObject* parent) {
    return createObjectUnawakened(std::move(name), parent);
}

void World::attachComponent(SceneObject& object, std::shared_ptr<Component> c, std::string typeName,
                            bool awakeNow) {
    Component* raw = c.get();
    c->serial_ = nextSerial_++;
    object.attach(c, std::move(typeName));
    // updates_ is read here, once, so callers must set it before attaching; set later it would
    // have no effect on the list of updaters.
    if (raw->updates_) updaters_.push_back(raw);
    components_.push_back(std::move(c));
    if (object.destroyed_) {
        // It must not outlive the object it points at: it goes with it, never woken.
        raw->destroyed_ = true;
        raw->freeing_ = true;
        anyDead_ = true;
        log_.error("addComponent: \"" + object.name_ +
                   "\" is destroyed; the new component goes with it");
        return;
    }
    // Builders pass false for awakeNow and wake the component later, when its fields are filled
    // in. On an inactive object waking waits for activation in either case.
    if (awakeNow && object.activeInHierarchy()) wakeComponent(*raw);
}

Component* World::addComponent(SceneObject& object, std::string_view typeName) {
    const ComponentType* type = registry_.find(typeName);
    if (!type) {
        log_.error("addComponent: unknown component type \"" + std::string(typeName) + "\"");
        return nullptr;
    }
    auto c = type->create();
    Component* raw = c.get();
    raw->updates_ = type->updates;
    attachComponent(object, std::move(c), type->name);
    return raw;
}

void World::wakeComponent(Component& c) {
    // An earlier awake may have destroyed or deactivated the object: the rest wait for activation.
    if (c.destroyed_ || !c.object_->activeInHierarchy()) return;
    CallScope scope(*this);
    // May be called again on each activation: awoken_ limits awake to once in a lifetime,
    // enabledCalled_ pairs each onEnable with one onDisable. Both are set before the call, so code
    // that comes back here from inside does not repeat it. A disabled component is still woken,
    // but gets neither onEnable nor a place in the start queue.
    if (!c.awoken_) {
        c.awoken_ = true;
        c.awake();
    }
    // Tested afresh because awake may have destroyed or disabled this component, or deactivated
    // its object.
    if (!c.destroyed_ && c.enabled_ && !c.enabledCalled_ && c.object_->activeInHierarchy()) {
        c.enabledCalled_ = true;
        c.onEnable();
    }
    if (c.enabled_) queueStart(c);
}

void World::activateTree(SceneObject& root) {
    if (root.destroyed_ || !root.activeInHierarchy()) return;
    std::shared_ptr<SceneObject> keep = root.shared_from_this();
    // Walks a copy, since awake and onEnable may add or remove components. The object's own
    // components come before those of its children.
    for (Component* c : std::vector<Component*>(root.components_)) {
        std::shared_ptr<Component> hold = c->shared_from_this();
        wakeComponent(*c);
    }
    for (SceneObject* ch : std::vector<SceneObject*>(root.children_))
        if (ch->active_) activateTree(*ch);
}

void World::onActiveChanged(SceneObject& object, bool nowActive) {
    if (nowActive) {
        activateTree(object);
        return;
    }
    CallScope scope(*this);
    std::shared_ptr<SceneObject> keep = object.shared_from_this();
    for (Component* c : std::vector<Component*>(object.components_)) {
        std::shared_ptr<Component> hold = c->shared_from_this();
        // Only routines end here. Delayed calls stay queued when an object is deactivated and
        // still fire, unless they are cancelled or the component is destroyed.
        scheduler_.stopAll(*c);
        if (c->enabledCalled_ && !c->destroyed_) {
            c->enabledCalled_ = false;
            c->onDisable();
        }
    }
    for (SceneObject* ch : std::vector<SceneObject*>(object.children_))
        if (ch->active_) onActiveChanged(*ch, false);
}

namespace {
void collectTree(SceneObject& root, std::vector<SceneObject*>& out) {
    // Parents come before their children in the result, which gives the order in which onDisable
    // runs.
    out.push_back(&root);
    for (SceneObject* ch : root.children()) collectTree(*ch, out);
}
}  // namespace

void World::markDead(SceneObject& object) {
    if (object.destroyed_) return;
    // The whole tree reads as dead before the first onDisable runs, so that code cannot find it,
    // add to it or start routines on it.
    std::vector<SceneObject*> tree;
    collectTree(object, tree);
    for (SceneObject* o : tree) {
        o->destroyed_ = true;
        o->setActiveInHierarchy(false);
    }
    anyDead_ = true;
    for (SceneObject* o : tree)
        for (Component* c : std::vector<Component*>(o->components_)) destroy(c);
}

void World::destroy(SceneObject* object) {
    if (!object || object->destroyed_) return;
    // Remembered first, because the link is cut only after markDead. Just the top is unlinked; the
    // tree below it keeps its links, so onDisable code can still reach its children.
    SceneObject* parent = object->parent_;
    markDead(*object);
    if (parent) std::erase(parent->children_, object);
    object->parent_ = nullptr;
}

void World::destroy(Component* c) {
    if (!c || c->destroyed_) return;
    std::shared_ptr<Component> hold = c->shared_from_this();
    if (c->enabledCalled_) {
        // Cleared before the call, so an onDisable that destroys its own component does not run a
        // second time.
        c->enabledCalled_ = false;
        CallScope scope(*this);
        c->onDisable();
    }
    c->destroyed_ = true;
    // After onDisable on purpose: routines and delayed calls that onDisable itself set up are
    // ended too. Unlike deactivation, destruction also drops the delayed calls.
    scheduler_.stopAll(*c);
    scheduler_.dropInvokes(*c);
    anyDead_ = true;
}

int World::destroyWithTag(std::string_view tag) {
    const auto found = findAllWithTag(tag);
    for (SceneObject* o : found) destroy(o);
    // Counts what was found before anything was destroyed: a tagged parent with one tagged child
    // gives 2, though the child goes down with the parent.
    return static_cast<int>(found.size());
}

void World::freeDead() {
    // Coroutine clean-ups and onDestroy are game code: a scene replaced from inside them must not
    // free under this loop.
    CallScope scope(*this);
    // Outside the rounds, so that finished routines are freed even in a frame in which nothing
    // died.
    scheduler_.sweep();
    // The limit stops a chain of onDestroy calls that keep killing more. What is left over keeps
    // anyDead_ set and is taken up by the next call.
    for (int round = 0; anyDead_ && round < kMaxFreeRounds; ++round) {
        // Cleared before any game code runs, so a set flag at the end of the round means that
        // something new has died.
        anyDead_ = false;
        // This round frees what is dead now; what onDestroy kills gets its own onDestroy in the
        // next round.
        std::vector<std::shared_ptr<Component>> dying;
        for (const auto& c : components_)
            if (c->destroyed_) {
                c->freeing_ = true;
                dying.push_back(c);
            }
        for (const auto& o : objects_)
            if (o->destroyed_) o->freeing_ = true;
        // The queue holds raw pointers, so entries of dying components leave before the memory
        // does. Erasing breaks the heap order, hence the rebuild.
        if (std::erase_if(starts_, [](const PendingStart& p) { return p.component->freeing_; }))
            std::make_heap(
                starts_.begin(), starts_.end(),
                [](const PendingStart& a, const PendingStart& b) { return a.serial > b.serial; });
        for (const auto& c : dying)
            if (c->awoken_) {
                c->awoken_ = false;  // onDestroy once
                c->onDestroy();
            }
        // Swept a second time for routines stopped since the first sweep: their frames may point
        // into components that are about to go.
        scheduler_.sweep();
        const auto freeing = [](const auto& c) { return c->freeing_; };
        // The lists of raw pointers are cleaned before the owning lists, so none of them is left
        // with a pointer to freed memory.
        for (const auto& o : objects_) std::erase_if(o->components_, freeing);
        std::erase_if(updaters_, freeing);
        std::erase_if(components_, freeing);
        dying.clear();  // components go while their objects are still there
        std::erase_if(objects_, freeing);
    }
}

SceneObject* World::find(std::string_view nameOrPath) const {
    const size_t slash = nameOrPath.find('/');
    const std::string_view first = nameOrPath.substr(0, slash);
    for (const auto& o : objects_) {
        // Any active object may match the first part, not just a root, and the earliest created
        // wins. For "Panel/Button" only that first Panel is searched: if it has no active Button
        // the result is null, even if another Panel has one.
        if (o->destroyed_ || o->name_ != first || !o->activeInHierarchy()) continue;
        if (slash == std::string_view::npos) return o.get();
        SceneObject* hit = o->find(nameOrPath.substr(slash + 1));
        return hit && hit->activeInHierarchy() ? hit : nullptr;
    }
    return nullptr;
}

SceneObject* World::findWithTag(std::string_view tag) const {
    // Follows creation order, so with several matches the oldest active one is returned.
    for (const auto& o : objects_)
        if (!o->destroyed_ && o->tag_ == tag && o->activeInHierarchy()) return o.get();
    return nullptr;
}

std::vector<SceneObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (const auto& o : objects_)
        if (!o->destroyed_ && o->tag_ == tag && o->activeInHierarchy()) out.push_back(o.get());
    return out;
}

std::vector<SceneObject*> World::allObjects() const {
    std::vector<SceneObject*> out;
    for (const auto& o : objects_)
        if (!o->destroyed_) out.push_back(o.get());
    return out;
}

void World::dontDestroyOnLoad(SceneObject* object) {
    if (!object) return;
    // The mark goes on the root because a scene change looks at roots alone; marking a child
    // therefore keeps its whole tree.
    object->root()->dontDestroyOnLoad_ = true;
}

// ---- building objects from data --------------------------------------------------------------

// Turns the JSON of a scene or template into objects. Everything is built and every field set
// before the first awake, so components find their fields and children in place.
class SceneBuilder {
  public:
    // Deeper than any screen the game builds; a hostile file stops here instead of exhausting
    // the stack.
    static constexpr int kMaxObjectDepth = 128;

    SceneBuilder(World& world, std::string label) : world_(world), label_(std::move(label)) {}

    bool buildObject(const nlohmann::json& j, SceneObject* parent, const std::string& path,
                     SceneObject*& out, const std::string& suffix) {
        // The root is checked with depth_ at 0 and level 128 with 127, so 128 levels pass and the
        // 129th is refused. The count drops again after each object, so it measures nesting and
        // siblings do not add up.
        if (depth_ >= kMaxObjectDepth)
            return fail(path, "objects nested too deeply (more than " +
                                  std::to_string(kMaxObjectDepth) + " levels)");
        ++depth_;
        const bool ok = buildObjectHere(j, parent, path, out, suffix);
        --depth_;
        return ok;
    }

    bool buildObjectHere(const nlohmann::json& j, SceneObject* parent, const std::string& path,
                         SceneObject*& out, const std::string& suffix) {
        if (!j.is_object()) return fail(path, "an object must be a JSON object");
        std::string name = "Object";
        if (auto it = j.find("name"); it != j.end()) {
            if (!it->is_string()) return fail(path, "\"name\" must be a string");
            name = it->get<std::string>();
        }
        // The path for error messages, such as "Panel/Button". It leaves out the clone suffix, so
        // it matches the names in the file.
        const std::string here = path.empty() ? name : path + "/" + name;
        SceneObject* o = world_.createObjectUnawakened(name + suffix, parent);
        // Recorded and handed out before the remaining keys are read: when one of them fails,
        // discard must be able to find this half-built object.
        created_.push_back(o);
        out = o;
        FieldLoadContext ctx;
        ctx.deferred = &deferred_;
        ctx.resolve = [this](std::string_view p) { return resolve(p); };
        std::string err;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            if (key == "name") continue;
            if (key == "tag") {
                if (!it->is_string()) return fail(here, "\"tag\" must be a string");
                o->tag_ = it->get<std::string>();
            } else if (key == "active") {
                if (!it->is_boolean()) return fail(here, "\"active\" must be true or false");
                o->active_ = it->get<bool>();
                // Brings the effective state in line at once, so the children created further down
                // inherit the right one.
                o->refreshActive();
            } else if (key == "position" || key == "scale" || key == "rotation") {
                Vec3 v;
                if (!FieldCodec<Vec3>::read(*it, v, ctx, err)) return fail(here, key + ": " + err);
                (key == "position" ? o->local_.position
                 : key == "scale"  ? o->local_.scale
                                   : o->local_.rotation) = v;
            } else if (key == "components") {
                if (!it->is_array()) return fail(here, "\"components\" must be an array");
                for (const auto& cj : *it)
                    if (!buildComponent(cj, *o, here)) return false;
            } else if (key == "children") {
                // Only the type is checked here; the children are built after this loop.
                if (!it->is_array()) return fail(here, "\"children\" must be an array");
            } else {
                return fail(here, "unknown key \"" + key + "\"");
            }
        }
        // Children last: the JSON object's keys come sorted, and an object's own components are
        // created (and so started and updated) before those of its children.
        if (auto it = j.find("children"); it != j.end())
            for (const auto& ch : *it) {
                SceneObject* child = nullptr;
                if (!buildObject(ch, o, here, child, "")) return false;
            }
        return true;
    }

    bool buildComponent(const nlohmann::json& cj, SceneObject& o, const std::string& here) {
        // The order of the tests matters: contains needs an object, and the const operator[] has
        // no defined result for a missing key.
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
            return fail(here, "a component needs a \"type\" string");
        const std::string typeName = cj["type"].get<std::string>();
        const ComponentType* type = world_.registry_.find(typeName);
        if (!type) return fail(here, "unknown component type \"" + typeName + "\"");
        auto c = type->create();
        Component* raw = c.get();
        raw->updates_ = type->updates;
        // Not woken here even on an active object, since its fields are read below and references
        // are filled in later still.
        world_.attachComponent(o, std::move(c), type->name, /*awakeNow=*/false);
        FieldLoadContext ctx;
        ctx.deferred = &deferred_;
        ctx.resolve = [this](std::string_view p) { return resolve(p); };
        for (auto it = cj.begin(); it != cj.end(); ++it) {
            if (it.key() == "type") continue;
            // This switch belongs to every component and is not looked up in the type's own field
            // table. Being set before waking, false keeps the first onEnable from happening.
            if (it.key() == "enabled") {
                if (!it->is_boolean())
                    return fail(here, typeName + ".enabled must be true or false");
                raw->enabled_ = it->get<bool>();
                continue;
            }
            const FieldInfo* f = type->field(it.key());
            if (!f) return fail(here, "unknown field \"" + it.key() + "\" of " + typeName);
            std::string err;
            if (!f->load(*raw, *it, ctx, err))
                return fail(here, typeName + "." + it.key() + ": " + err);
        }
        return true;
    }

    SceneObject* resolve(std::string_view path) const {
        // Template paths start below the single root: "Score/Label" is looked up inside it, and an
        // empty path or "." is the root itself. Scene paths begin with the name of a root instead,
        // and the first root of that name decides the result.
        if (isTemplate_) {
            SceneObject* r = roots_.empty() ? nullptr : roots_.front();
            if (!r || path.empty() || path == ".") return r;
            return r->find(path);
        }
        const size_t slash = path.find('/');
        const std::string_view first = path.substr(0, slash);
        for (SceneObject* r : roots_) {
            // Roots of a scene carry their own names; a clone suffix never applies to scenes.
            if (r->name() != first) continue;
            return slash == std::string_view::npos ? r : r->find(path.substr(slash + 1));
        }
        return nullptr;
    }

    bool fail(const std::string& path, const std::string& reason) {
        // The first error is kept, as it is closest to the cause. The result reads like
        // "Menu.json: Panel/Button: unknown key", and returning false lets callers fail in one
        // statement.
        if (error_.empty())
            error_ = label_ + ": " + (path.empty() ? "(root)" : path) + ": " + reason;
        return false;
    }

    // References are resolved once the whole file is built.
    bool resolveReferences() {
        // Needs roots_ to be filled, because resolve searches from there. The first reference that
        // cannot be found fails the whole file.
        for (auto& d : deferred_) {
            std::string err;
            if (!d(err)) return fail("", "reference: " + err);
        }
        return true;
    }

    // Takes back everything the file made; nothing of it was ever woken.
    LoadResult discard() {
        // Sets the flags directly instead of calling destroy, so no onDisable runs. As nothing was
        // woken, freeDead will not call onDestroy either when it later releases these.
        for (SceneObject* o : created_) {
            o->destroyed_ = true;
            o->setActiveInHierarchy(false);
        }
        for (SceneObject* o : created_)
            for (Component* c : o->components_) c->destroyed_ = true;
        for (SceneObject* r : roots_)
            if (r->parent_) std::erase(r->parent_->children_, r);
        world_.anyDead_ = true;
        LoadResult result;
        result.error = error_;
        world_.log_.error(error_);
        return result;
    }

    LoadResult activate() {
        LoadResult result;
        // Lists the roots as built: one that is destroyed by its own awake is still in the result.
        result.roots = roots_;
        for (SceneObject* r : roots_) world_.activateTree(*r);
        return result;
    }

    LoadResult finish(bool ok) {
        // References come before waking, so awake finds them already set; one bad reference undoes
        // the whole build.
        if (ok) ok = resolveReferences();
        return ok ? activate() : discard();
    }

    World& world_;
    std::string label_;
    std::string error_;
    bool isTemplate_ = false;
    int depth_ = 0;
    // Filled by the callers after each top-level build, not by buildObject.
    std::vector<SceneObject*> roots_;
    // Holds the objects of every level, parents first, which is what discard works from.
    std::vector<SceneObject*> created_;
    std::vector<std::function<bool(std::string&)>> deferred_;
};

bool FieldCodec<Vec3>::read(const nlohmann::json& j, Vec3& out, FieldLoadContext& ctx,
                            std::string& err) {
    if (!j.is_array() || j.size() < 2 || j.size() > 3)
        return err = "expected [x, y] or [x, y, z]", false;
    // Read into a local array, so a bad element leaves the destination unchanged. [2, 3] becomes
    // (2, 3, 0).
    float v[3] = {0, 0, 0};
    for (size_t i = 0; i < j.size(); ++i)
        if (!FieldCodec<float>::read(j[i], v[i], ctx, err))
            return err = "element " + std::to_string(i) + ": " + err, false;
    out = {v[0], v[1], v[2]};
    return true;
}

bool FieldCodec<Color32>::read(const nlohmann::json& j, Color32& out, FieldLoadContext& ctx,
                               std::string& err) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        return err = "expected [r, g, b] or [r, g, b, a]", false;
    // Alpha starts at 255, so [10, 20, 30] gives an opaque colour.
    unsigned char v[4] = {255, 255, 255, 255};
    for (size_t i = 0; i < j.size(); ++i)
        if (!FieldCodec<unsigned char>::read(j[i], v[i], ctx, err))
            return err = "colour channels are integers 0..255", false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

bool FieldCodec<ObjRef>::read(const nlohmann::json& j, ObjRef& out, FieldLoadContext& ctx,
                              std::string& err) {
    if (j.is_null()) return out = {}, true;
    if (!j.is_string()) return err = "expected an object path or null", false;
    const std::string path = j.get<std::string>();
    // The target may not exist yet, so the place to write is remembered and filled by
    // resolveReferences. The component holding it must stay at the same address until then. Null
    // needs no lookup and is stored at once.
    ObjRef* dst = &out;
    // Copied because ctx is a local of the builder's function and is gone when the lambda runs.
    auto resolve = ctx.resolve;
    ctx.deferred->push_back([dst, path, resolve](std::string& e) {
        SceneObject* o = resolve(path);
        if (!o) return e = "no object at \"" + path + "\"", false;
        *dst = ObjRef(o);
        return true;
    });
    return true;
}

LoadResult World::instantiateJson(const nlohmann::json& root, const std::string& fileLabel,
                                  SceneObject* parent, bool cloneSuffix) {
    SceneBuilder b(*this, fileLabel);
    b.isTemplate_ = true;
    SceneObject* o = nullptr;
    const bool ok = b.buildObject(root, parent, "", o, cloneSuffix ? "(Clone)" : "");
    // Done even when the build failed, so that discard can unlink the root from its parent. Only
    // the root gets the suffix; its children keep their plain names.
    if (o) b.roots_.push_back(o);
    return b.finish(ok);
}

SceneObject* World::instantiate(std::string_view templatePath, SceneObject* parent) {
    // The shared pointer keeps the parsed template alive for the whole build, even if the cache
    // lets go of it.
    auto j = resources_.loadTemplate(templatePath);
    if (!j) {
        log_.error("instantiate: no object template at \"" + std::string(templatePath) + "\"");
        return nullptr;
    }
    LoadResult r = instantiateJson(*j, std::string(templatePath) + ".json", parent);
    return r.root();
}

SceneObject* World::instantiate(const SceneObject& original, SceneObject* parent) {
    if (original.isDestroyed()) return nullptr;
    // The tree as it is now, parents first: the copy may be placed inside the original itself.
    constexpr size_t kNoParent = static_cast<size_t>(-1);
    std::vector<const SceneObject*> sources;
    // Holds each source's parent as an index into sources. A with children B and C, and D below B,
    // is listed as A, B, D, C with parents none, 0, 1, 0.
    std::vector<size_t> parentOf;
    std::function<void(const SceneObject&, size_t)> collect = [&](const SceneObject& src,
                                                                  size_t up) {
        const size_t me = sources.size();
        sources.push_back(&src);
        parentOf.push_back(up);
        for (SceneObject* ch : src.children_)
            if (!ch->destroyed_) collect(*ch, me);
    };
    collect(original, kNoParent);

    std::map<const SceneObject*, SceneObject*> copies;
    std::vector<SceneObject*> made(sources.size());
    std::vector<std::pair<const Component*, Component*>> pairs;
    for (size_t i = 0; i < sources.size(); ++i) {
        const SceneObject& src = *sources[i];
        // Parents precede their children in the list, so the parent's copy has been made by now.
        // The top copy goes under the parent that was passed in.
        SceneObject* p = parentOf[i] == kNoParent ? parent : made[parentOf[i]];
        SceneObject* o = createObjectUnawakened(i == 0 ? src.name_ + "(Clone)" : src.name_, p);
        o->tag_ = src.tag_;
        o->active_ = src.active_;
        o->refreshActive();
        o->local_ = src.local_;
        copies[&src] = o;
        made[i] = o;
        for (Component* c : std::vector<Component*>(src.components_)) {
            if (c->destroyed_) continue;
            // Looked up by the object's dynamic type. An unregistered component is left out with
            // an error, and the rest is still copied.
            const ComponentType* type = registry_.find(std::type_index(typeid(*c)));
            if (!type) {
                log_.error("instantiate: component of \"" + src.name_ +
                           "\" is not registered and cannot be copied");
                continue;
            }
            auto copy = type->create();
            Component* raw = copy.get();
            raw->enabled_ = c->enabled_;
            raw->updates_ = type->updates;
            attachComponent(*o, std::move(copy), type->name, false);
            pairs.emplace_back(c, raw);
        }
    }
    SceneObject* top = made.front();
    // References into the copied tree are turned to the matching copy, while those to outside
    // objects, and null, stay as they are. A button pointing at its own label thus gets the copied
    // label.
    const CloneMap map = [&](SceneObject* o) -> SceneObject* {
        auto it = copies.find(o);
        return it == copies.end() ? o : it->second;
    };
    // Runs after every object has been made, so a field may refer to an object later in the tree
    // than its owner.
    for (auto& [src, dst] : pairs) {
        const ComponentType* type = registry_.find(dst->typeName_);
        for (const auto& f : type->fields) f.copy(*src, *dst, map);
    }
    activateTree(*top);
    return top;
}

LoadResult World::loadSceneNow(const std::string& name) {
    auto j = resources_.loadScene(name);
    if (!j) {
        LoadResult r;
        r.error = "loadScene: no scene \"" + name + "\"";
        log_.error(r.error);
        return r;
    }
    if (!j->is_object() || !j->contains("objects") || !(*j)["objects"].is_array()) {
        LoadResult r;
        r.error = "Scenes/" + name + ".json: expected {\"objects\": [...]}";
        log_.error(r.error);
        return r;
    }
    // Built (not woken) before the old scene goes, so that a broken file changes nothing.
    SceneBuilder b(*this, "Scenes/" + name + ".json");
    bool ok = true;
    for (const auto& oj : (*j)["objects"]) {
        SceneObject* o = nullptr;
        ok = b.buildObject(oj, nullptr, "", o, "");
        // Listed before the next object is read, since references resolve against these roots.
        if (o) b.roots_.push_back(o);
        if (!ok) break;
    }
    // Not done through finish, which would wake the new scene while the old one is still there.
    if (ok) ok = b.resolveReferences();
    if (!ok) return b.discard();

    // Hidden while the old scene's onDisable and onDestroy run, so that they cannot reach it;
    // held, because that code may replace the scene once more and free these roots.
    std::vector<bool> rootActive;
    std::vector<std::shared_ptr<SceneObject>> holdRoots;
    for (SceneObject* r : b.roots_) {
        // The wanted state is saved because active_ is about to be overwritten; it is put back by
        // index once the old scene is gone.
        rootActive.push_back(r->active_);
        holdRoots.push_back(r->shared_from_this());
        r->active_ = false;
        r->refreshActive();
    }
    const auto isNew = [&](const SceneObject* o) {
        return std::find(b.roots_.begin(), b.roots_.end(), o) != b.roots_.end();
    };
    // The old scene's onDisable and onDestroy, or the new one's awake, may replace the scene
    // once more; the later replacement then owns the name and the announcement.
    const uint64_t load = ++sceneLoads_;
    // Goes over a copy because destroy runs game code that may create objects; roots made that way
    // are not in the copy and outlive the change. Children need no call of their own, as they go
    // with their root.
    for (const auto& o : std::vector<std::shared_ptr<SceneObject>>(objects_))
        if (!o->parent_ && !o->dontDestroyOnLoad_ && !isNew(o.get())) destroy(o.get());
    // From the top level the old scene gets its onDestroy before the new one wakes. Called from
    // inside game code, freeing would pull objects from under the caller, so it is left to a later
    // freeDead.
    if (callDepth_ == 0) freeDead();
    // Set before the new scene wakes, so its awake already sees the new name. A differing count
    // means that another load has taken over meanwhile.
    if (sceneLoads_ == load) sceneName_ = name;
    for (size_t i = 0; i < b.roots_.size(); ++i) {
        b.roots_[i]->active_ = rootActive[i];
        b.roots_[i]->refreshActive();
    }
    LoadResult r = b.activate();
    // Roots that such a replacement has already freed go as soon as they are let go.
    std::erase_if(r.roots, [](const SceneObject* o) { return o->freeing_; });
    // Comes after waking, so the listener meets a scene whose objects are awake, though their
    // start is still to come.
    if (sceneLoaded_ && sceneLoads_ == load) sceneLoaded_(name);
    return r;
}

}  // namespace platform
