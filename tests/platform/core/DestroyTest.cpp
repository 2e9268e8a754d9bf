/*
 * Checks what becomes of objects, components and routines between a call to `destroy` and the
 * frame step that frees them. Small probe components and local guards act at awkward moments, such
 * as inside `onDestroy`, a destructor or a stopped routine's clean-up. The tests assert what must
 * hold straight after the call, then step a frame or two and look at what remains in the world.
 */
#include <gtest/gtest.h>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/core/World.h"

using namespace platform;
using platform::headless::HeadlessRunner;

namespace {

constexpr float kFrame = 0.1f;

// Destroys the object it points at when its own onDestroy runs.
struct Chain : Component {
    ObjRef next;
    std::vector<std::string>* heard = nullptr;
    void onDestroy() override {
        // The name is noted before the next link is destroyed, so `heard` follows the chain
        // however soon the next `onDestroy` comes.
        heard->push_back(gameObject().name());
        if (next) world().destroy(next.get());
    }
};

// A helper whose destructor looks at its object, as clean-up code may.
struct NameOnExit : Component {
    std::string* seen = nullptr;
    ~NameOnExit() override {
        // Reaching `gameObject()` here needs the object to outlive its components; freeing the
        // object first would make this read dead memory.
        if (seen) *seen = gameObject().name();
    }
};

struct Plain : Component {};

// Removes a temporary object when the routine that made it ends, however it ends.
struct TempGuard {
    World* world;
    ObjRef temp;
    // As a local of a coroutine this runs when the routine finishes and also when its frame is
    // freed while suspended. If the object is already destroyed, `temp` reads empty and nothing is
    // destroyed twice.
    ~TempGuard() {
        if (temp) world->destroy(temp.get());
    }
};

struct Spawner : Component {
    static const MessageTable& messages() {
        // Only `scIdle` is in the table, so it can be started by name; the tests pass the other
        // two routines as `Routine` values.
        static const MessageTable t =
            MessageTable(&Component::messages()).routine("scIdle", &Spawner::scIdle);
        return t;
    }
    const MessageTable& messageTable() const override { return messages(); }

    Routine scIdle() { co_await waitSeconds(10.0f); }
    // Holds a temporary object with a component for as long as it runs.
    Routine scHoldTemp() {
        SceneObject* temp = world().createObject("Temp");
        temp->addComponent<Plain>();
        TempGuard guard{&world(), temp};
        co_await waitSeconds(10.0f);
    }
    // Its clean-up starts another routine.
    Routine scRestartOnExit() {
        struct Restart {
            Spawner* owner;
            ~Restart() { owner->startRoutine("scIdle"); }
        } restart{this};
        co_await waitSeconds(10.0f);
    }
};

}  // namespace

TEST(Destroy, ObjectsDestroyedFromOnDestroyGetTheirOwnOnDestroy) {
    World w;
    std::vector<std::string> heard;
    std::vector<Chain*> chain;
    for (const char* name : {"GrayScreen(Clone)", "Mask", "Btn"}) {
        chain.push_back(w.createObject(name)->addComponent<Chain>());
        chain.back()->heard = &heard;
    }
    chain[0]->next = &chain[1]->gameObject();
    chain[1]->next = &chain[2]->gameObject();

    w.destroy(&chain[0]->gameObject());
    // The test destroys only the first object; the other two are destroyed while this step is
    // cleaning up, yet must get their `onDestroy` in the same step.
    w.step(kFrame);
    EXPECT_EQ(heard, (std::vector<std::string>{"GrayScreen(Clone)", "Mask", "Btn"}));
    w.step(kFrame);
    EXPECT_TRUE(w.allObjects().empty());
}

TEST(Destroy, ComponentsAreFreedBeforeTheirObject) {
    // Declared outside the inner scope because a destructor writes to it while the world goes
    // down.
    std::string seen;
    {
        World w;
        SceneObject* o = w.createObject("Chara4(Clone)");
        o->addComponent<NameOnExit>()->seen = &seen;
        w.destroy(o);
        w.step(kFrame);
        EXPECT_EQ(seen, "Chara4(Clone)");

        // Emptied so that the last check cannot pass on the name left by the first object.
        seen.clear();
        w.createObject("AppManager")->addComponent<NameOnExit>()->seen = &seen;
    }
    EXPECT_EQ(seen, "AppManager") << "the same order when the world itself goes";
}

TEST(Destroy, AComponentAddedToADestroyedObjectDiesWithIt) {
    struct AddsOnDisable : Component {
        Ref<Plain> added;
        // Starts true so that the test also fails if `onDisable` is not run at all.
        bool sawItselfLive = true;
        void onDisable() override {
            sawItselfLive =
                static_cast<bool>(ObjRef(&gameObject())) || world().find("Talk") != nullptr;
            added = gameObject().addComponent<Plain>();
        }
    };
    World w;
    HeadlessRunner run(w, kFrame);
    SceneObject* o = w.createObject("Label");
    w.destroy(o);
    Ref<Plain> late(o->addComponent<Plain>());
    EXPECT_FALSE(late);
    EXPECT_TRUE(w.log().contains("destroyed"));

    // The same from the object's own onDisable while it is being destroyed.
    SceneObject* talk = w.createObject("Talk");
    auto* c = talk->addComponent<AddsOnDisable>();
    Ref<AddsOnDisable> cref(c);
    w.destroy(talk);
    // `c` may still be read here because the memory goes only when a frame runs; `cref` would
    // already be empty.
    EXPECT_FALSE(c->sawItselfLive) << "the object reads as destroyed from the moment of the call";
    EXPECT_FALSE(c->added);
    run.frames(2);
    EXPECT_FALSE(late);
    EXPECT_TRUE(w.allObjects().empty());
}

TEST(Destroy, ADestroyedObjectCannotBecomeAParent) {
    World w;
    HeadlessRunner run(w, kFrame);
    SceneObject* layer = w.createObject("BottomObj");
    SceneObject* bg = w.createObject("Bg");
    w.destroy(layer);
    // The call must be refused and logged. Had it worked, `bg` would have gone down with `layer`.
    bg->setParent(layer);
    EXPECT_EQ(bg->parent(), nullptr);
    EXPECT_TRUE(w.log().contains("destroyed"));
    run.frames(2);
    EXPECT_EQ(w.find("Bg"), bg);
    EXPECT_TRUE(bg->activeInHierarchy());
}

TEST(Destroy, ARoutineWhoseCleanUpDestroysAnObjectIsFreedSafely) {
    World w;
    HeadlessRunner run(w, kFrame);
    auto* s = w.createObject("SceneManager")->addComponent<Spawner>();
    // Freed first, kept, then the one whose clean-up reaches into the scheduler.
    const RoutineHandle first = s->startRoutine("scIdle");
    s->startRoutine("scIdle");
    const RoutineHandle holder = s->startRoutine(s->scHoldTemp(), "scHoldTemp");
    ASSERT_TRUE(w.find("Temp"));
    s->stopRoutine(first);
    s->stopRoutine(holder);
    run.frame();
    EXPECT_EQ(w.find("Temp"), nullptr);
    // The one still running is the middle `scIdle`: a frame of 0.1 s is far short of its 10 s
    // wait.
    EXPECT_EQ(w.scheduler().runningCount(), 1u);
    run.frame();
    EXPECT_EQ(w.allObjects().size(), 1u);
}

TEST(Destroy, AWorldGoesWithItsRoutinesSuspended) {
    // Held by pointer so that the test picks the moment of teardown, with both routines still
    // waiting.
    auto w = std::make_unique<World>();
    HeadlessRunner run(*w, kFrame);
    auto* s = w->createObject("SceneManager")->addComponent<Spawner>();
    s->startRoutine(s->scHoldTemp(), "scHoldTemp");
    s->startRoutine(s->scRestartOnExit(), "scRestartOnExit");
    run.frames(2);
    ASSERT_EQ(w->scheduler().runningCount(), 2u);
    w.reset();  // the clean-ups run while the world is being taken down; nothing is left behind
}
