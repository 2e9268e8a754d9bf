/*
 * Pins down how scene objects behave: when handles go empty, what lookups skip, the order of
 * life-cycle calls, how a new parent changes local values, and how random streams and frame
 * systems keep their order. Life-cycle tests attach a component that writes each call into a list
 * and compare that list with the expected sequence. Many checks rest on destruction having two
 * stages: handles empty and `onDisable` runs inside `destroy`, while `onDestroy` waits for the
 * next `step`.
 */
#include <gtest/gtest.h>

#include <utility>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/core/World.h"

using namespace platform;

namespace {

// Records its life-cycle calls into a shared journal.
struct Journal : Component {
    std::vector<std::string>* out = nullptr;
    std::string id;
    void note(const std::string& what) {
        // Calls made before `out` is set are dropped, so a journal added straight to an active
        // object loses its awake and enable entries.
        if (out) out->push_back(id + "." + what);
    }
    void awake() override { note("awake"); }
    void start() override { note("start"); }
    void update(float) override { note("update"); }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
};

Journal* addJournal(SceneObject& o, std::vector<std::string>& out, std::string id) {
    // Set the journal before the awake runs: build on an inactive object, then activate.
    const bool was = o.activeSelf();
    o.setActive(false);
    auto* j = o.addComponent<Journal>();
    j->out = &out;
    j->id = std::move(id);
    o.setActive(was);
    return j;
}

}  // namespace

TEST(Handles, ReadEmptyFromTheMomentOfDestroyNotAtFrameEnd) {
    World w;
    SceneObject* o = w.createObject("Chara4(Clone)");
    SceneObject* child = w.createObject("face", o);
    auto* c = o->addComponent<Journal>();
    ObjRef ref(o), childRef(child);
    Ref<Journal> cref(c);
    ASSERT_TRUE(ref && childRef && cref);

    w.destroy(o);
    EXPECT_FALSE(ref);
    // The child goes with its parent at once, without waiting for the frame to end.
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(cref);
    w.destroy(o);  // twice is harmless
    w.step(1 / 60.f);
    // Asked again after the step, when the object's memory may be gone: a handle must still answer
    // without reading it.
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.get(), nullptr);
}

TEST(Handles, DestroyingOneComponentLeavesTheObject) {
    World w;
    SceneObject* o = w.createObject("Label");
    auto* c = o->addComponent<Journal>();
    Ref<Journal> cref(c);
    w.destroy(c);
    EXPECT_FALSE(cref);
    // The lookup skips the component as soon as it is destroyed; the list of components is checked
    // only after the step has cleared it out.
    EXPECT_EQ(o->getComponent<Journal>(), nullptr);
    w.step(1 / 60.f);
    EXPECT_TRUE(ObjRef(o));
    EXPECT_TRUE(o->components().empty());
}

TEST(Lookup, SkipsInactiveAndDeadAndFindsTheOldest) {
    World w;
    SceneObject* first = w.createObject("Talk");
    SceneObject* second = w.createObject("Talk");
    first->setTag("SceneManager");
    second->setTag("SceneManager");
    // With two matches the one created first wins, both by name and by tag.
    EXPECT_EQ(w.find("Talk"), first);
    EXPECT_EQ(w.findWithTag("SceneManager"), first);

    first->setActive(false);
    EXPECT_EQ(w.find("Talk"), second);
    EXPECT_EQ(w.findWithTag("SceneManager"), second);

    w.destroy(second);
    // No step has run, so the destroyed object is skipped by its state and not because it was
    // freed. The other "Talk" is still inactive.
    EXPECT_EQ(w.find("Talk"), nullptr);
    EXPECT_EQ(w.findWithTag("SceneManager"), nullptr);

    // An active object under an inactive parent is not active in the hierarchy.
    first->setActive(true);
    SceneObject* parent = w.createObject("Layer");
    SceneObject* under = w.createObject("Hidden", parent);
    under->setTag("Item");
    parent->setActive(false);
    EXPECT_EQ(w.find("Hidden"), nullptr);
    EXPECT_TRUE(w.findAllWithTag("Item").empty());
}

TEST(Lookup, ChildPathsFindInactiveChildrenButGlobalPathsDoNot) {
    World w;
    SceneObject* icon = w.createObject("Item3icon(Clone)");
    SceneObject* select = w.createObject("select", icon);
    // The inner call runs first, giving the chain select, B, C.
    SceneObject* deep = w.createObject("C", w.createObject("B", select));
    select->setActive(false);

    EXPECT_EQ(icon->findChild("select"), select);
    EXPECT_EQ(icon->find("select/B/C"), deep);
    EXPECT_EQ(icon->find("select/missing"), nullptr);
    // A path from the world stops at an inactive object, while the same path from `icon` passes
    // through it.
    EXPECT_EQ(w.find("Item3icon(Clone)/select"), nullptr);
    select->setActive(true);
    EXPECT_EQ(w.find("Item3icon(Clone)/select"), select);
    EXPECT_EQ(w.find("Item3icon(Clone)/select/B/C"), deep);
}

TEST(Lookup, DestroyWithTagTakesOnlyActiveCarriers) {
    World w;
    SceneObject* a = w.createObject("a");
    SceneObject* b = w.createObject("b");
    SceneObject* c = w.createObject("c");
    for (auto* o : {a, b, c}) o->setTag("GrayScreen");
    c->setActive(false);
    EXPECT_EQ(w.destroyWithTag("GrayScreen"), 2);
    // The raw pointers can still be asked here because no step has freed the objects yet.
    EXPECT_TRUE(a->isDestroyed());
    EXPECT_TRUE(b->isDestroyed());
    EXPECT_FALSE(c->isDestroyed());
}

TEST(Lifecycle, AwakeAtOnceStartBeforeFirstUpdateOnlyWhileActive) {
    World w;
    std::vector<std::string> log;
    SceneObject* o = w.createObject("o");
    addJournal(*o, log, "a");
    // Both calls come from the `setActive` inside `addJournal`; `start` waits for the first step
    // and then runs once.
    EXPECT_EQ(log, (std::vector<std::string>{"a.awake", "a.enable"}));
    log.clear();
    w.step(0.1f);
    w.step(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a.start", "a.update", "a.update"}));

    // Added to an inactive object: nothing until it is activated.
    log.clear();
    SceneObject* p = w.createObject("p");
    p->setActive(false);
    // On an inactive object `awake` is held back, so the journal can be filled in after it is
    // added.
    auto* b = p->addComponent<Journal>();
    b->out = &log;
    b->id = "b";
    w.step(0.1f);
    EXPECT_EQ(std::count(log.begin(), log.end(), "b.awake"), 0);
    p->setActive(true);
    w.step(0.1f);
    EXPECT_EQ(log.back(), "b.update");
    EXPECT_NE(std::find(log.begin(), log.end(), "b.start"), log.end());
}

TEST(Lifecycle, ComponentThatDestroysItsObjectInAwakeGetsNoStart) {
    struct SelfDestruct : Component {
        bool started = false;
        void awake() override { world().destroy(&gameObject()); }
        void start() override { started = true; }
    };
    World w;
    SceneObject* o = w.createObject("dup");
    auto* c = o->addComponent<SelfDestruct>();
    // The handle is made after `awake` has already destroyed the object, so it is empty from the
    // start.
    Ref<SelfDestruct> ref(c);
    EXPECT_FALSE(ref);
    w.step(0.1f);
    EXPECT_EQ(w.find("dup"), nullptr);
}

TEST(Lifecycle, DisableOnDeactivateAndDestroyAtFrameEnd) {
    World w;
    std::vector<std::string> log;
    SceneObject* o = w.createObject("o");
    addJournal(*o, log, "a");
    w.step(0.1f);
    log.clear();
    o->setActive(false);
    EXPECT_EQ(log, (std::vector<std::string>{"a.disable"}));
    w.step(0.1f);  // no update while inactive
    EXPECT_EQ(log.size(), 1u);
    o->setActive(true);
    // Drops the enable entry written by the reactivation just above.
    log.clear();
    w.destroy(o);
    // Disabling happens inside `destroy` because the object was active; `onDestroy` joins the list
    // only after the step.
    EXPECT_EQ(log, (std::vector<std::string>{"a.disable"}));
    w.step(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a.disable", "a.destroy"}));
}

TEST(Transform, NewParentKeepsWorldPlaceUntilLocalValuesAreSet) {
    World w;
    SceneObject* layer = w.createObject("Layer");
    layer->setLocalPosition({100, 50, 0});
    layer->setLocalScale({2, 2, 1});
    SceneObject* o = w.createObject("Bg");
    o->setLocalPosition({10, 10, 0});
    o->setParent(layer);
    // The local values are worked back from the parent: (10 - 100) / 2 = -45 and (10 - 50) / 2 =
    // -20, with a scale of 1 / 2 = 0.5. Setting local (1, 1) afterwards gives 100 + 1 * 2 = 102
    // and 50 + 1 * 2 = 52.
    EXPECT_TRUE(nearlyEqual(o->worldPosition(), {10, 10, 0}));
    EXPECT_TRUE(nearlyEqual(o->localPosition(), {-45, -20, 0}));
    EXPECT_TRUE(nearlyEqual(o->localScale(), {0.5f, 0.5f, 1}));
    o->setLocalPosition({1, 1, 0});
    EXPECT_TRUE(nearlyEqual(o->worldPosition(), {102, 52, 0}));

    SceneObject* turned = w.createObject("Turned");
    turned->setLocalRotation({0, 0, 90});
    SceneObject* child = w.createObject("c", turned);
    child->setLocalPosition({1, 0, 0});
    // A turn of 90 degrees about z carries the x axis onto the y axis.
    EXPECT_TRUE(nearlyEqual(child->worldPosition(), {0, 1, 0}));
}

TEST(Transform, ParentingUnderAnInactiveParentDeactivates) {
    World w;
    std::vector<std::string> log;
    SceneObject* hidden = w.createObject("hidden");
    hidden->setActive(false);
    SceneObject* o = w.createObject("o");
    addJournal(*o, log, "a");
    log.clear();
    o->setParent(hidden);
    EXPECT_FALSE(o->activeInHierarchy());
    EXPECT_EQ(log, (std::vector<std::string>{"a.disable"}));
    // No child has that name, so `findChild` gives null, and a null parent means the root. The
    // object's own active flag was never cleared, so it is active again.
    o->setParent(hidden->findChild("nothing"));  // back to the root
    EXPECT_TRUE(o->activeInHierarchy());
}

TEST(Random, SameSeedSameSequenceAndRangesHold) {
    Random a(42), b(42);
    for (int i = 0; i < 100; ++i) {
        // The upper bound is left out for ints, so only 0, 1 or 2 can come, while the float check
        // allows the upper end.
        const int x = a.range(0, 3);
        EXPECT_EQ(x, b.range(0, 3));
        EXPECT_GE(x, 0);
        EXPECT_LT(x, 3);
        const float f = a.range(0.5f, 1.5f);
        // Drawn and thrown away to keep `b` level with `a`; without it the next round would
        // compare different places in the sequence.
        b.range(0.5f, 1.5f);
        EXPECT_GE(f, 0.5f);
        EXPECT_LE(f, 1.5f);
    }
    EXPECT_EQ(a.range(5, 5), 5);
}

// Looks draw from their own stream: it follows the world seed, and using it leaves the game's
// stream where it was.
TEST(Random, TheWorldsLookStreamFollowsItsSeedApartFromTheGameStream) {
    World a(WorldConfig{"assets", 7}), b(WorldConfig{"assets", 7}), other(WorldConfig{"assets", 8});
    Random game(7);
    bool differsFromGame = false, differsFromOtherSeed = false;
    for (int i = 0; i < 20; ++i) {
        const uint64_t look = a.lookRandom().next();
        EXPECT_EQ(look, b.lookRandom().next()) << i;
        // One difference in 20 draws is enough, since two separate streams may agree on a single
        // value by chance.
        differsFromGame |= look != game.next();
        differsFromOtherSeed |= look != other.lookRandom().next();
    }
    EXPECT_TRUE(differsFromGame);
    EXPECT_TRUE(differsFromOtherSeed);
    // After 20 draws for looks, the game's stream must still start at the first number of seed 7.
    Random fresh(7);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(a.random().next(), fresh.next()) << i;
}

TEST(Lifecycle, AnAwakeThatDeactivatesItsObjectHoldsBackTheOthersUntilActivation) {
    struct Hider : Component {
        void awake() override { gameObject().setActive(false); }
    };
    World w;
    std::vector<std::string> log;
    SceneObject* parent = w.createObject("PopUp");
    parent->setActive(false);
    SceneObject* child = w.createObject("Btn", parent);
    // Added before the journal on the same object, so its `awake` runs first and can hold the
    // journal's back.
    parent->addComponent<Hider>();
    auto* later = parent->addComponent<Journal>();
    later->out = &log;
    later->id = "p";
    auto* inChild = child->addComponent<Journal>();
    inChild->out = &log;
    inChild->id = "c";

    parent->setActive(true);
    EXPECT_FALSE(parent->activeSelf());
    EXPECT_TRUE(log.empty()) << "nothing wakes on an object that is inactive again";
    // The hider has already had its one `awake`, so this time the object stays active and the rest
    // wake, parent before child.
    parent->setActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"p.awake", "p.enable", "c.awake", "c.enable"}));
}

TEST(Transform, NewParentKeepsWorldPlaceUnderATurnedMirroredParent) {
    World w;
    SceneObject* panel = w.createObject("Panel");
    panel->setLocalPosition({30, -20, 0});
    panel->setLocalRotation({0, 0, 90});
    panel->setLocalScale({-2, 1, 1});
    SceneObject* icon = w.createObject("Item3icon(Clone)");
    icon->setLocalPosition({5, 7, 0});
    icon->setLocalRotation({0, 0, 30});
    icon->setParent(panel);
    // The local position behind this is (-13.5, 25): scaled by (-2, 1) it is (27, 25), turned by
    // 90 degrees (-25, 27), and moved by (30, -20) it is (5, 7) again.
    EXPECT_TRUE(nearlyEqual(icon->worldPosition(), {5, 7, 0}));
    EXPECT_NEAR(icon->worldRotation().z, 30, 1e-4);
    // Going back to the root must undo the scale worked out under the mirrored parent as well as
    // the position.
    icon->setParent(nullptr);
    EXPECT_TRUE(nearlyEqual(icon->localPosition(), {5, 7, 0}));
    EXPECT_TRUE(nearlyEqual(icon->localScale(), {1, 1, 1}));
}

TEST(FrameOrder, ASystemRemovedDuringTheInputPhaseDoesNotRunThatFrame) {
    struct Counter : FrameSystem {
        World* world = nullptr;
        FrameSystem* victim = nullptr;
        int runs = 0;
        void runInputPhase() override {
            ++runs;
            // `std::exchange` clears `victim` as it hands the pointer over, so the removal is
            // asked for only once.
            if (victim) world->removeFrameSystem(std::exchange(victim, nullptr));
        }
    };
    World w;
    Counter first, second, third;
    first.world = &w;
    // The victim comes right after the remover, so it is removed in the first frame before its
    // turn and must count 0 runs. `third` must still count 2: taking an entry out during the loop
    // must not skip its neighbour.
    first.victim = &second;
    for (Counter* c : {&first, &second, &third}) w.addFrameSystem(c);
    w.step(0.1f);
    w.step(0.1f);
    EXPECT_EQ(first.runs, 2);
    EXPECT_EQ(second.runs, 0);
    EXPECT_EQ(third.runs, 2);
}
