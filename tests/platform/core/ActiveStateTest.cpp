// The world keeps each object's activeInHierarchy and a list of components waiting to start
// instead of working them out every frame; these tests hold both to the plain rules.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/World.h"

using namespace platform;

namespace {

constexpr float kFrame = 0.1f;

// Records start and update calls; runs an action from its start or update when given one.
struct Probe : Component {
    std::vector<std::string>* out = nullptr;
    std::string id;
    std::function<void()> onStart;
    std::function<void()> onUpdate;
    void start() override {
        if (out) out->push_back(id + ".start");
        if (onStart) onStart();
    }
    void update(float) override {
        if (out) out->push_back(id + ".update");
        if (onUpdate) onUpdate();
    }
};

Probe* probe(SceneObject& o, std::vector<std::string>& out, std::string id) {
    auto* p = o.addComponent<Probe>();
    p->out = &out;
    p->id = std::move(id);
    return p;
}

// The definition: the object and every parent active and alive.
bool plainActive(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->parent())
        if (!p->activeSelf() || p->isDestroyed()) return false;
    return true;
}

void expectKeptStateMatches(World& w, const std::string& after) {
    for (SceneObject* o : w.allObjects()) {
        ASSERT_EQ(o->activeInHierarchy(), plainActive(*o)) << o->name() << " after " << after;
        for (Component* c : o->components())
            ASSERT_EQ(c->isActiveAndEnabled(), !c->isDestroyed() && c->enabled() && plainActive(*o))
                << o->name() << " after " << after;
    }
}

}  // namespace

TEST(ActiveState, FollowsEveryChangeOfActivityParentAndLife) {
    World w;
    ASSERT_TRUE(w.resources().addTemplate(
        "Prefabs/Panel",
        R"({"name": "Panel", "active": false, "children": [{"name": "Item", "children": [{"name": "Part"}]}]})"));
    ASSERT_TRUE(w.resources().addScene(
        "Room", R"({"objects": [{"name": "Hidden", "active": false, "children": [{"name": "In"}]},
                                 {"name": "Shown", "children": [{"name": "In"}]}]})"));
    // A tree five deep and a second root to move things between.
    SceneObject* root = w.createObject("root");
    SceneObject* other = w.createObject("other");
    w.dontDestroyOnLoad(root);
    w.dontDestroyOnLoad(other);
    SceneObject* up = root;
    for (int i = 0; i < 5; ++i) {
        up = w.createObject("level" + std::to_string(i), up);
        up->addComponent<Probe>();
    }
    // Pseudo-random changes, checked one by one against the definition.
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (int round = 0; round < 400; ++round) {
        std::vector<SceneObject*> live = w.allObjects();
        if (live.empty()) {  // everything went with a scene load or a destroyed ancestor
            w.createObject("fresh")->addComponent<Probe>();
            continue;
        }
        SceneObject* a = live[next(static_cast<uint32_t>(live.size()))];
        SceneObject* b = live[next(static_cast<uint32_t>(live.size()))];
        std::string what;
        switch (next(9)) {
            case 0:
            case 1:
                a->setActive(!a->activeSelf());
                what = "setActive on " + a->name();
                break;
            case 2:
                a->setParent(b);
                what = "setParent " + a->name() + " under " + b->name();
                break;
            case 3:
                a->setParent(nullptr);
                what = "setParent " + a->name() + " to the root";
                break;
            case 4:
                w.createObject("made", a)->addComponent<Probe>();
                what = "createObject under " + a->name();
                break;
            case 5:
                w.instantiate("Prefabs/Panel", a);
                what = "instantiate under " + a->name();
                break;
            case 6:
                w.instantiate(*a, b);
                what = "copy " + a->name() + " under " + b->name();
                break;
            case 7:
                if (a != root && a != other) w.destroy(a);
                what = "destroy " + a->name();
                break;
            case 8:
                what = "enable on " + a->name() + ", perhaps a scene load";
                if (Component* c = a->getComponent<Probe>()) c->setEnabled(!c->enabled());
                if (next(4) == 0) w.loadSceneNow("Room");  // may free `a`
                break;
        }
        expectKeptStateMatches(w, what);
        if (round % 10 == 0) w.step(kFrame);
        expectKeptStateMatches(w, "a frame");
    }
}

TEST(StartList, WaitsOutInactivityAnywhereAboveAndStartsInCreationOrder) {
    World w;
    std::vector<std::string> log;
    SceneObject* top = w.createObject("top");
    SceneObject* mid = w.createObject("mid", top);
    SceneObject* deep = w.createObject("deep", w.createObject("between", mid));
    SceneObject* late = w.createObject("late");
    probe(*deep, log, "deep");
    probe(*late, log, "late");
    mid->setActive(false);  // deep is now inactive two levels down
    w.step(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"late.start", "late.update"}));

    // Moved under an inactive parent before its first frame: no start until it comes back.
    log.clear();
    SceneObject* moved = w.createObject("moved");
    probe(*moved, log, "moved");
    moved->setParent(mid);
    w.step(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"late.update"}));

    // Both come back at once: the older starts first, whatever the order they became ready in.
    log.clear();
    moved->setParent(nullptr);
    mid->setActive(true);
    w.step(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"deep.start", "moved.start", "deep.update",
                                             "late.update", "moved.update"}));
}

TEST(StartList, DisabledUntilLaterStartsOnTheFrameAfterItIsEnabled) {
    World w;
    std::vector<std::string> log;
    SceneObject* o = w.createObject("o");
    Probe* p = probe(*o, log, "p");
    p->setEnabled(false);
    w.step(kFrame);
    w.step(kFrame);
    EXPECT_TRUE(log.empty());
    p->setEnabled(true);
    p->setEnabled(false);
    w.step(kFrame);
    EXPECT_TRUE(log.empty()) << "enabled and disabled again between frames";
    p->setEnabled(true);
    w.step(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"p.start", "p.update"}));
}

TEST(StartList, ChangesMadeByAStartFollowTheWalkInCreationOrder) {
    World w;
    std::vector<std::string> log;
    SceneObject* o = w.createObject("o");
    Probe* older = probe(*o, log, "older");
    older->setEnabled(false);
    Probe* first = probe(*o, log, "first");
    Probe* doomed = probe(*o, log, "doomed");
    Probe* younger = probe(*o, log, "younger");
    younger->setEnabled(false);
    first->onStart = [&] {
        older->setEnabled(true);    // behind the walk: waits for the next frame
        younger->setEnabled(true);  // ahead of it: starts in this one
        w.destroy(doomed);          // never starts
        probe(*o, log, "added");    // added during the starts: starts in this pass
    };
    w.step(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"first.start", "younger.start", "added.start",
                                             "first.update", "younger.update", "added.update"}));
    log.clear();
    w.step(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"older.start", "older.update", "first.update",
                                             "younger.update", "added.update"}));
}

TEST(StartList, ComponentsAddedDuringTheUpdatesStartNextFrame) {
    World w;
    std::vector<std::string> log;
    SceneObject* o = w.createObject("o");
    Probe* maker = probe(*o, log, "maker");
    bool made = false;
    maker->onUpdate = [&] {
        if (made) return;
        made = true;
        probe(*w.createObject("child", o), log, "made");
    };
    w.step(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"maker.start", "maker.update"}));
    log.clear();
    w.step(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"made.start", "maker.update", "made.update"}));
}

TEST(StartList, AComponentDestroyedWhileWaitingIsFreedAndNeverStarts) {
    World w;
    std::vector<std::string> log;
    SceneObject* o = w.createObject("o");
    SceneObject* gone = w.createObject("gone", o);
    probe(*gone, log, "gone");
    o->setActive(false);
    w.destroy(gone);
    w.step(kFrame);  // freed here while still on the list
    o->setActive(true);
    probe(*o, log, "kept");
    w.step(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"kept.start", "kept.update"}));
}
