// Feeds arbitrary bytes to the scene and template loader, once as a scene file and once as a
// template, each into a fresh world that already stands on a small scene. A file the loader
// refuses must leave that world exactly as it was; one it takes must run.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/World.h"
#include "platform/ui/UiCamera.h"
#include "platform/ui/UiComponents.h"
#include "services/lib/LibComponents.h"

namespace {

using platform::LoadResult;
using platform::ObjRef;
using platform::SceneObject;
using platform::World;

void check(bool ok) {
    if (!ok) __builtin_trap();
}

constexpr float kFrame = 1.0f / 60.0f;

// What the game stands on when a file arrives: a camera, the UI root with a layer that takes
// taps, and an object kept across scenes.
constexpr std::string_view kBaseScene = R"({"objects": [
  {"name": "Camera"},
  {"name": "UI Root", "components": [{"type": "UiCamera", "viewObject": "Camera"}],
   "children": [{"name": "Layer", "components": [
     {"type": "Sprite", "depth": 3, "size": [640, 1136]},
     {"type": "BoxCollider", "size": [640, 1136]}]}]}
]})";

struct Base {
    ObjRef camera, uiRoot, layer, kept;
};

// Both registries that need nothing but the engine layer: the widget kit and the small
// behaviours that scene files put on buttons and faces.
Base standUp(World& w) {
    platform::registerUiComponents(w.registry());
    MyLib::registerLibComponents(w.registry());
    check(w.resources().addScene("Base", kBaseScene));
    check(w.loadSceneNow("Base").ok());
    SceneObject* kept = w.createObject("Kept");
    w.dontDestroyOnLoad(kept);
    w.step(kFrame);
    Base b{w.find("Camera"), w.find("UI Root"), w.find("UI Root/Layer"), kept};
    check(b.camera && b.uiRoot && b.layer && b.kept);
    w.log().clear();
    return b;
}

// Every live object with the links a failed load must not have touched.
struct Snapshot {
    struct Entry {
        SceneObject* object;
        SceneObject* parent;
        std::vector<SceneObject*> children;
        std::string name;
    };
    std::vector<Entry> entries;

    static Snapshot of(const World& w) {
        Snapshot s;
        for (SceneObject* o : w.allObjects())
            s.entries.push_back({o, o->parent(), o->children(), o->name()});
        return s;
    }
    bool operator==(const Snapshot& other) const {
        if (entries.size() != other.entries.size()) return false;
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry& a = entries[i];
            const Entry& b = other.entries[i];
            if (a.object != b.object || a.parent != b.parent || a.children != b.children ||
                a.name != b.name)
                return false;
        }
        return true;
    }
};

// Objects a file describes: the object and, when "children" is an array, all below it. Only
// counted for files the loader took, so every object in it is a JSON object.
size_t objectsIn(const nlohmann::json& object) {
    size_t n = 1;
    if (auto it = object.find("children"); it != object.end() && it->is_array())
        for (const auto& child : *it) n += objectsIn(child);
    return n;
}

size_t liveObjects(const World& w) {
    return w.allObjects().size();
}

// A world that took a file must go on: frames, a tap on the middle of the screen, more frames.
void run(World& w) {
    w.step(kFrame);
    if (auto* camera = w.findComponent<platform::UiCamera>()) camera->tapCanvas({0, 0, 0});
    for (int i = 0; i < 3; ++i) w.step(kFrame);
}

void asScene(std::string_view text) {
    World w;
    const Base base = standUp(w);
    if (!w.resources().addScene("Fuzz", text)) return;  // not JSON: never reaches the loader
    const auto json = w.resources().loadScene("Fuzz");
    check(json != nullptr);

    const Snapshot before = Snapshot::of(w);
    const LoadResult r = w.loadSceneNow("Fuzz");
    if (!r.ok()) {
        check(r.roots.empty());
        check(r.error.rfind("Scenes/Fuzz.json: ", 0) == 0);
        check(w.log().contains(r.error));
        check(w.sceneName() == "Base");
        check(Snapshot::of(w) == before);
        // What the file built half-way is freed with the frame, and nothing else goes with it.
        w.step(kFrame);
        check(Snapshot::of(w) == before);
        return;
    }

    check(w.sceneName() == "Fuzz");
    check(!base.camera && !base.uiRoot && !base.layer);
    check(base.kept && !base.kept->isDestroyed());
    size_t described = 0;
    for (const auto& o : (*json)["objects"]) described += objectsIn(o);
    check(r.roots.size() == (*json)["objects"].size());
    for (SceneObject* root : r.roots) check(root->parent() == nullptr && !root->isDestroyed());
    check(liveObjects(w) == described + 1);  // and the kept object
    run(w);
}

void asTemplate(std::string_view text, bool underUi) {
    World w;
    const Base base = standUp(w);
    if (!w.resources().addTemplate("Fuzz/T", text)) return;
    const auto json = w.resources().loadTemplate("Fuzz/T");
    check(json != nullptr);

    SceneObject* parent = underUi ? base.layer.get() : nullptr;
    const Snapshot before = Snapshot::of(w);
    const LoadResult r = w.instantiateJson(*json, "Fuzz/T.json", parent);
    if (!r.ok()) {
        check(r.roots.empty());
        check(r.error.rfind("Fuzz/T.json: ", 0) == 0);
        check(w.log().contains(r.error));
        check(Snapshot::of(w) == before);
        w.step(kFrame);
        check(Snapshot::of(w) == before);
        return;
    }

    check(r.roots.size() == 1);
    SceneObject* root = r.root();
    check(root->parent() == parent);
    const auto name = json->find("name");
    check(root->name() == (name != json->end() ? name->get<std::string>() : "Object") + "(Clone)");
    check(liveObjects(w) == before.entries.size() + objectsIn(*json));
    check(base.camera && base.uiRoot && base.layer && base.kept);
    run(w);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    asScene(text);
    // Templates go under a UI layer in the game and at the root in tests: take both in turn.
    asTemplate(text, size % 2 == 0);
    return 0;
}
