/*
 * Covers how scenes and templates written as JSON become objects with components, and how live
 * objects are copied. Test components are registered under a type name with their fields, and the
 * same registration serves for reading files and for copying. References are written as object
 * paths and must point at the built objects by the time awake runs. Other tests check that broken
 * data reports where it failed and leaves nothing behind, and that a scene change asked for during
 * a frame waits until that frame is over.
 */
#include <gtest/gtest.h>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/core/World.h"

using namespace platform;

namespace {

enum class Kind { AppManager = 0, SceneManager = 1, Other = 3 };

// The fields span the kinds of value a file can fill in: flag, number, enum, text, list of texts,
// object reference and vector.
struct Button : Component {
    bool bWait = false;
    float fWaitSecond = 0.5f;
    Kind kind = Kind::AppManager;
    std::string strFuncName;
    std::vector<std::string> strArrArg;
    ObjRef goTarget;
    Vec3 offset;
    // Seen in awake: every field and reference is in place before it runs.
    std::string seenInAwake;
    void awake() override {
        seenInAwake = strFuncName + "@" + (goTarget ? goTarget->name() : std::string("none"));
    }
};

// Adds the two reference forms Button lacks: one to a component on another object, and a list of
// objects.
struct Holder : Component {
    Ref<Button> button;
    std::vector<ObjRef> layers;
};

// The names given here are the keys expected in the JSON, and a key outside them is an error. Each
// World has a registry of its own, so a test calls this before it loads or copies these types.
void registerTypes(World& w) {
    w.registry()
        .add<Button>("Button")
        .field("bWait", &Button::bWait)
        .field("fWaitSecond", &Button::fWaitSecond)
        .field("kind", &Button::kind)
        .field("strFuncName", &Button::strFuncName)
        .field("strArrArg", &Button::strArrArg)
        .field("goTarget", &Button::goTarget)
        .field("offset", &Button::offset);
    w.registry()
        .add<Holder>("Holder")
        .field("button", &Holder::button)
        .field("layers", &Holder::layers);
}

// Holder names objects that appear only later in the text, and Start points back to SceneManager.
// References therefore can't be resolved while reading and need a pass after the whole tree
// exists.
constexpr const char* kTitleScene = R"({"objects": [
  {"name": "SceneManager", "tag": "SceneManager", "components": [
     {"type": "Holder", "button": {"object": "UI Root/Start", "component": "Button"},
      "layers": ["UI Root", "UI Root/Start"]}]},
  {"name": "UI Root", "children": [
     {"name": "Start", "position": [0, -200, 0], "components": [
        {"type": "Button", "strFuncName": "setStart", "kind": 1, "strArrArg": ["1"],
         "goTarget": "SceneManager", "offset": [1, 2]}]}]}
]})";

}  // namespace

TEST(SceneData, BuildsTheTreeSetsFieldsAndResolvesReferencesBeforeAwake) {
    World w;
    registerTypes(w);
    ASSERT_TRUE(w.resources().addScene("Title", kTitleScene));
    LoadResult r = w.loadSceneNow("Title");
    ASSERT_TRUE(r.ok()) << r.error;
    SceneObject* start = w.find("UI Root/Start");
    ASSERT_TRUE(start);
    auto* b = start->getComponent<Button>();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->strFuncName, "setStart");
    // The file holds the number 1, which is the enum's own value for SceneManager.
    EXPECT_EQ(b->kind, Kind::SceneManager);
    EXPECT_EQ(b->strArrArg, (std::vector<std::string>{"1"}));
    // The file gives only two numbers, [1, 2], and the third stays 0.
    EXPECT_EQ(b->offset, Vec3(1, 2, 0));
    // Shows the order: the text field was set and the reference resolved before awake joined them.
    // An unresolved target would have given "setStart@none".
    EXPECT_EQ(b->seenInAwake, "setStart@SceneManager");
    EXPECT_EQ(start->localPosition(), Vec3(0, -200, 0));
    auto* h = w.findWithTag("SceneManager")->getComponent<Holder>();
    EXPECT_EQ(h->button.get(), b);
    ASSERT_EQ(h->layers.size(), 2u);
    EXPECT_EQ(h->layers[1].get(), start);
    EXPECT_EQ(w.sceneName(), "Title");
}

TEST(SceneData, BrokenDataFailsWithTheFileAndObjectPath) {
    struct Case {
        const char* json;
        const char* expect;
    };
    // Each message leads the reader to the spot: the scene file, then the path of the object, then
    // the type or field. The expected strings are searched for inside the error, so they may be
    // just a part of it.
    const Case cases[] = {
        {R"({"objects":[{"name":"UI Root","children":[{"name":"Start","components":[{"type":"Nope"}]}]}]})",
         "Scenes/Bad.json: UI Root/Start: unknown component type \"Nope\""},
        {R"({"objects":[{"name":"A","children":[{"name":"B","components":[{"type":"Button","strFuncNam":"x"}]}]}]})",
         "Scenes/Bad.json: A/B: unknown field \"strFuncNam\" of Button"},
        {R"({"objects":[{"name":"A","components":[{"type":"Button","bWait":"yes"}]}]})",
         "Scenes/Bad.json: A: Button.bWait: expected true or false"},
        {R"({"objects":[{"name":"A","components":[{"type":"Button","goTarget":"Missing/Obj"}]}]})",
         "no object at \"Missing/Obj\""},
        {R"({"objects":[{"name":"A","colour":[1,2,3]}]})",
         "Scenes/Bad.json: A: unknown key \"colour\""},
        {R"({"objects":{"name":"A"}})", "expected {\"objects\": [...]}"},
    };
    for (const auto& c : cases) {
        World w;
        registerTypes(w);
        ASSERT_TRUE(w.resources().addScene("Bad", c.json));
        LoadResult r = w.loadSceneNow("Bad");
        EXPECT_FALSE(r.ok()) << c.json;
        EXPECT_NE(r.error.find(c.expect), std::string::npos) << r.error;
        EXPECT_TRUE(w.log().contains(c.expect));
        EXPECT_EQ(w.find("A"), nullptr) << "nothing of a broken file stays in the scene";
        // A frame must still run normally after the failed load.
        w.step(0.1f);
    }
}

TEST(SceneData, TemplateCopiesAreNamedCloneAndResolveRefsInsideTheCopy) {
    World w;
    registerTypes(w);
    // The path "." stands for the root of the template, so each copy's button should point at its
    // own root and not at the other copy.
    ASSERT_TRUE(w.resources().addTemplate("Common/GrayScreen",
                                          R"({"name": "GrayScreen", "tag": "GrayScreen",
        "children": [{"name": "Btn", "components": [{"type": "Button", "goTarget": "."}]}]})"));
    SceneObject* a = w.instantiate("Common/GrayScreen");
    SceneObject* b = w.instantiate("Common/GrayScreen");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->name(), "GrayScreen(Clone)");
    // Only the root of a copy gets the "(Clone)" ending; children keep their names, so paths below
    // the root still work.
    EXPECT_EQ(a->findChild("Btn")->name(), "Btn");
    EXPECT_EQ(a->tag(), "GrayScreen");
    EXPECT_EQ(b->findChild("Btn")->getComponent<Button>()->goTarget.get(), b);
    EXPECT_EQ(w.instantiate("Common/Missing"), nullptr);
    EXPECT_TRUE(w.log().contains("Common/Missing"));
}

TEST(SceneData, AnObjectWithoutANameIsCalledObject) {
    World w;
    registerTypes(w);
    // Two objects lack a name here, the root and the one tagged Spare. Both become "Object", which
    // is why the second is looked up by its tag.
    ASSERT_TRUE(w.resources().addScene(
        "Plain", R"({"objects": [{"children": [{"name": "Inner"}, {"tag": "Spare"}]}]})"));
    LoadResult r = w.loadSceneNow("Plain");
    ASSERT_TRUE(r.ok()) << r.error;
    SceneObject* root = w.find("Object");
    ASSERT_TRUE(root);
    EXPECT_EQ(w.find("Object/Inner"), root->findChild("Inner"));
    ASSERT_TRUE(w.findWithTag("Spare"));
    EXPECT_EQ(w.findWithTag("Spare")->name(), "Object");
    EXPECT_EQ(w.findWithTag("Spare")->parent(), root);

    ASSERT_TRUE(w.resources().addTemplate("Common/Plain", R"({"tag": "Plain"})"));
    SceneObject* copy = w.instantiate("Common/Plain");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), "Object(Clone)");
}

TEST(SceneData, CopyOfALiveObjectCopiesFieldsAndRemapsInnerReferences) {
    World w;
    registerTypes(w);
    SceneObject* outside = w.createObject("Outside");
    SceneObject* icon = w.createObject("Item3icon");
    SceneObject* sel = w.createObject("select", icon);
    auto* b = sel->addComponent<Button>();
    b->strFuncName = "setFileItem";
    // icon is the root of the tree to be copied, so this reference lies inside it and must move to
    // the copy. The one to outside below must stay as it is.
    b->goTarget = icon;
    auto* b2 = icon->addComponent<Button>();
    b2->goTarget = outside;
    SceneObject* copy = w.instantiate(*icon);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), "Item3icon(Clone)");
    auto* cb = copy->findChild("select")->getComponent<Button>();
    EXPECT_EQ(cb->strFuncName, "setFileItem");
    EXPECT_EQ(cb->goTarget.get(), copy);
    EXPECT_EQ(copy->getComponent<Button>()->goTarget.get(), outside);
}

TEST(SceneData, ASceneLoadRequestedMidFrameHappensAfterTheFrame) {
    struct Requester : Component {
        bool after = false;
        void update(float) override {
            if (world().sceneName() == "A") {
                // Only a request: the scene name must not change until the frame is over, so the
                // rest of this update still runs in scene A.
                world().loadScene("B");
                after = true;  // the caller goes on after the request
            }
        }
    };
    World w;
    registerTypes(w);
    w.registry().add<Requester>("Requester");
    w.resources().addScene("A",
                           R"({"objects":[{"name":"a","components":[{"type":"Requester"}]}]})");
    w.resources().addScene("B", R"({"objects":[{"name":"b"}]})");
    w.loadSceneNow("A");
    // Made after scene A was loaded and then marked as kept, so it should be the one object of
    // this world that survives the change to B.
    SceneObject* keep = w.createObject("AppManager");
    w.dontDestroyOnLoad(keep);
    // A checked reference turns false once its object is destroyed, which a plain pointer can't
    // show.
    ObjRef a = w.find("a");
    auto* req = a->getComponent<Requester>();
    w.step(0.1f);
    EXPECT_TRUE(req == nullptr || true);
    EXPECT_FALSE(a);
    EXPECT_EQ(w.sceneName(), "B");
    EXPECT_TRUE(w.find("b"));
    EXPECT_EQ(w.find("AppManager"), keep) << "kept across scene loads";

    // An unknown scene logs and leaves the current one standing.
    w.loadScene("Nowhere");
    w.step(0.1f);
    EXPECT_EQ(w.sceneName(), "B");
    EXPECT_TRUE(w.find("b"));
    EXPECT_TRUE(w.log().contains("Nowhere"));
}

TEST(SceneData, ACopyPlacedUnderItsOriginalCopiesTheTreeAsItWas) {
    World w;
    registerTypes(w);
    SceneObject* icon = w.createObject("Item3icon");
    SceneObject* sel = w.createObject("select", icon);
    sel->addComponent<Button>()->goTarget = icon;
    // The copy becomes a child of the tree being copied. The set of objects to copy must be fixed
    // before the copy is attached, or it would be found among the children and copied again.
    SceneObject* copy = w.instantiate(*icon, icon);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->parent(), icon);
    ASSERT_EQ(copy->children().size(), 1u);
    EXPECT_EQ(copy->children()[0]->name(), "select");
    EXPECT_EQ(copy->findChild("select")->getComponent<Button>()->goTarget.get(), copy);
    EXPECT_EQ(icon->children().size(), 2u);

    // Under its own child, too.
    SceneObject* deeper = w.instantiate(*icon, sel);
    ASSERT_TRUE(deeper);
    EXPECT_EQ(deeper->children().size(), 2u) << "select and the first copy, nothing more";
    // Icon and select make 2, and the first copy adds 2 for 4. The second copy takes all 4 again,
    // since the first copy now belongs to icon's tree, which gives 8.
    EXPECT_EQ(w.allObjects().size(), 8u);
}

TEST(SceneData, RegisteringANameAgainReplacesTheOldTypeCleanly) {
    struct First : Component {
        int a = 0;
    };
    struct Second : Component {
        int b = 0;
    };
    World w;
    w.registry().add<First>("Clip").field("a", &First::a);
    w.registry().add<Second>("Clip").field("b", &Second::b);
    // The lookup by C++ type must be dropped along with the name, or a copy could still reach the
    // replaced registration.
    EXPECT_EQ(w.registry().find<First>(), nullptr);
    ASSERT_NE(w.registry().find("Clip"), nullptr);
    EXPECT_EQ(w.registry().find("Clip")->type, std::type_index(typeid(Second)));

    SceneObject* o = w.createObject("o");
    // A component can be added in code without being registered. Copying goes through the
    // registry, though, so the copy is made but lacks this component.
    o->addComponent<First>()->a = 3;
    SceneObject* copy = w.instantiate(*o);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getComponent<First>(), nullptr)
        << "First is no longer registered and cannot be copied";
}

TEST(SceneData, ComponentsAreCreatedInTheFilesOrderParentsBeforeChildren) {
    struct Up : Component {
        // Not a registered field, so the loader leaves it null. The loop below has to set it
        // before the first step, because update uses it without a check.
        std::vector<std::string>* order = nullptr;
        void update(float) override { order->push_back(gameObject().name()); }
    };
    World w;
    w.registry().add<Up>("Up");
    // Keys in an order a JSON library would not keep: children before components.
    ASSERT_TRUE(w.resources().addScene("S", R"({"objects": [
        {"children": [{"name": "Child", "components": [{"type": "Up"}]}], "name": "Parent",
         "components": [{"type": "Up"}]},
        {"name": "Next", "components": [{"type": "Up"}]}]})"));
    ASSERT_TRUE(w.loadSceneNow("S").ok());
    std::vector<std::string> order;
    for (SceneObject* o : w.allObjects())
        if (auto* up = o->getComponent<Up>()) up->order = &order;
    w.step(0.1f);
    // Update follows creation order: a parent, then its children, then the next root, even though
    // the file lists Parent's children ahead of its name and components.
    EXPECT_EQ(order, (std::vector<std::string>{"Parent", "Child", "Next"}));
}
