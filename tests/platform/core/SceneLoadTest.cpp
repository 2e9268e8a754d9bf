/*
 * Tests replacing the current scene, above all when a component does so from inside its own code.
 * The loading component can trigger the change from each kind of callback, and a number stored in
 * the scene file or a call from the test decides which one. Its object must then count as
 * destroyed while its memory stays usable until the frame ends. The remaining tests check that a
 * failed load leaves the current scene untouched, and which objects survive a change when kept and
 * scene objects are mixed in one tree.
 */
#include <gtest/gtest.h>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/core/World.h"

using namespace platform;
using platform::headless::HeadlessRunner;

namespace {

constexpr float kFrame = 0.1f;

// Where a component replaces the scene at once from.
enum class From { Update, RoutineStep, FirstSegment, Message, DelayedCall, Awake, OnDestroy };

// Replaces the scene with "B" at once, then goes on using its own object.
struct Loader : Component {
    // Held as an int so that it can be written as a plain number in the scene JSON. The default -1
    // equals no From value, so none of the callbacks below would act on it.
    int from = -1;
    std::string after;

    static const MessageTable& messages() {
        static const MessageTable t = MessageTable(&Component::messages())
                                          .method("go", &Loader::go)
                                          .routine("scLater", &Loader::scLater)
                                          .routine("scNow", &Loader::scNow);
        return t;
    }
    const MessageTable& messageTable() const override { return messages(); }

    void go() {
        world().loadSceneNow("B");
        // Runs after the object's scene has been replaced. Reading the name needs memory that is
        // still there, while a fresh reference to the same object tells whether it counts as
        // destroyed.
        after = gameObject().name() + (ObjRef(&gameObject()) ? " live" : " gone");
    }
    Routine scLater() {
        co_await waitFrame();
        go();
    }
    Routine scNow() {
        go();
        co_return;
    }
    void awake() override {
        // This happens while scene A is still being loaded, so one load runs inside another.
        if (from == static_cast<int>(From::Awake)) go();
    }
    void update(float) override {
        // The text written by go doubles as a mark that it has run, so update replaces the scene
        // only once.
        if (from == static_cast<int>(From::Update) && after.empty()) go();
    }
    void onDestroy() override {
        // Called while another load is already removing this object, so B is requested in the
        // middle of that change.
        if (from == static_cast<int>(From::OnDestroy)) go();
    }
};

struct Journal : Component {
    // Left null unless a test sets it, in which case the destruction of the object is noted there.
    std::vector<std::string>* heard = nullptr;
    void onDestroy() override {
        if (heard) heard->push_back(gameObject().name() + ".destroy");
    }
};

void registerTypes(World& w) {
    w.registry().add<Loader>("Loader").field("from", &Loader::from);
    w.registry().add<Journal>("Journal");
}

// The enum goes in as its number: RoutineStep, for example, yields "from": 1.
std::string sceneWithLoader(From from) {
    return R"({"objects": [{"name": "a", "components": [{"type": "Loader", "from": )" +
           std::to_string(static_cast<int>(from)) + "}]}]}";
}

}  // namespace

TEST(SceneLoad, ReplacingTheSceneFromInsideGameCodeLeavesTheCallerUsable) {
    const struct {
        From from;
        const char* label;
    } cases[] = {
        {From::Update, "update"},
        {From::RoutineStep, "a routine's later step"},
        {From::FirstSegment, "a routine's first part"},
        {From::Message, "a message"},
        {From::DelayedCall, "a delayed call"},
        {From::Awake, "awake"},
        {From::OnDestroy, "onDestroy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        World w;
        HeadlessRunner run(w, kFrame);
        registerTypes(w);
        ASSERT_TRUE(w.resources().addScene("A", sceneWithLoader(c.from)));
        ASSERT_TRUE(w.resources().addScene("B", R"({"objects": [{"name": "b"}]})"));
        ASSERT_TRUE(w.resources().addScene("C", R"({"objects": [{"name": "c"}]})"));
        w.loadSceneNow("A");
        Loader* loader = nullptr;
        // In the awake case B may already have replaced A by now, so the lookup can fail and
        // loader stays null. That case takes the default branch, which doesn't use it.
        if (SceneObject* a = w.find("a")) loader = a->getComponent<Loader>();
        switch (c.from) {
            case From::RoutineStep:
                loader->startRoutine("scLater");
                break;
            case From::FirstSegment:
                loader->startRoutine("scNow");
                break;
            case From::Message:
                w.find("a")->sendMessage("go");
                break;
            case From::DelayedCall:
                // No delay, yet the call is left to the scheduler, so it comes during run.frame()
                // and not here.
                loader->invoke("go", 0.0f);
                break;
            case From::OnDestroy:
                // Asks for C so that removing A calls onDestroy, which loads B. B must win, as the
                // checks below expect the same result for every case.
                w.loadScene("C");
                break;
            default:
                break;
        }
        run.frame();
        EXPECT_EQ(w.sceneName(), "B");
        EXPECT_TRUE(w.find("b"));
        EXPECT_EQ(w.find("a"), nullptr);
        // A second frame gives every case a full frame end after the change, whatever point it
        // started from, before the objects are counted.
        run.frame();
        ASSERT_EQ(w.allObjects().size(), 1u) << "the old scene is freed by the end of the frame";
        EXPECT_EQ(w.allObjects().front()->name(), "b");
    }
}

TEST(SceneLoad, TheCallerSeesItsObjectDestroyedButStillInMemory) {
    World w;
    registerTypes(w);
    // No callback in Loader tests for the Message value, so go runs only when the message is sent.
    ASSERT_TRUE(w.resources().addScene("A", sceneWithLoader(From::Message)));
    ASSERT_TRUE(w.resources().addScene("B", R"({"objects": [{"name": "b"}]})"));
    w.loadSceneNow("A");
    SceneObject* a = w.find("a");
    auto* loader = a->getComponent<Loader>();
    a->sendMessage("go");
    // No frame has run since the change, so the loader's memory may still be read. "gone" shows
    // that its object already counts as destroyed.
    EXPECT_EQ(loader->after, "a gone");
}

TEST(SceneLoad, ABrokenSceneFileLeavesTheCurrentSceneStanding) {
    World w;
    HeadlessRunner run(w, kFrame);
    registerTypes(w);
    std::vector<std::string> loaded, heard;
    // Called with the scene's name after a load; a failed one must not show up in the list.
    w.setSceneLoadedHook([&](const std::string& name) { loaded.push_back(name); });
    ASSERT_TRUE(w.resources().addScene("Title", R"({"objects": [{"name": "SceneManager",
        "components": [{"type": "Journal"}]}]})"));
    ASSERT_TRUE(w.resources().addScene("Game", R"({"objects": [{"name": "UI Root",
        "components": [{"type": "Nope"}]}]})"));
    ASSERT_TRUE(w.loadSceneNow("Title").ok());
    // From here on, destroying the title's object would leave an entry, so an empty list later
    // proves it was not touched.
    w.find("SceneManager")->getComponent<Journal>()->heard = &heard;

    const LoadResult r = w.loadSceneNow("Game");
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find("Scenes/Game.json: UI Root: unknown component type"), std::string::npos)
        << r.error;
    // The same broken file again, this time through the deferred way, which gets two frames to
    // take effect.
    w.loadScene("Game");
    run.frames(2);
    EXPECT_EQ(w.sceneName(), "Title");
    EXPECT_TRUE(w.find("SceneManager"));
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(loaded, std::vector<std::string>{"Title"});
    EXPECT_EQ(w.allObjects().size(), 1u) << "nothing of the broken file stays";
}

TEST(SceneLoad, KeptObjectsTakeTheirChildrenAlongAndLeaveWithAParentThatIsNotKept) {
    World w;
    ASSERT_TRUE(w.resources().addScene("Title", R"({"objects": [{"name": "UI Root",
        "children": [{"name": "Panel"}]}]})"));
    ASSERT_TRUE(w.resources().addScene("Game", R"({"objects": [{"name": "SceneManager"}]})"));
    w.loadSceneNow("Title");
    SceneObject* audio = w.createObject("AudioManager");
    SceneObject* slot = w.createObject("se0", audio);
    SceneObject* app = w.createObject("AppManager");
    // Only audio is marked, not slot: a child is kept through its parent.
    w.dontDestroyOnLoad(audio);
    w.dontDestroyOnLoad(app);
    // A reference, not a pointer, so that the check after the load can tell whether the panel
    // survived.
    ObjRef panel = w.find("UI Root/Panel");
    panel->setParent(audio);            // a scene object moved under a kept one stays with it
    app->setParent(w.find("UI Root"));  // a kept object moved under a scene object goes with it

    ASSERT_TRUE(w.loadSceneNow("Game").ok());
    EXPECT_EQ(w.find("AudioManager/se0"), slot);
    EXPECT_TRUE(panel);
    // The mark alone doesn't save it: what counts is the root it hangs under at the time of the
    // load, and UI Root belonged to the old scene.
    EXPECT_EQ(w.find("AppManager"), nullptr);
    EXPECT_TRUE(w.find("SceneManager"));
}
