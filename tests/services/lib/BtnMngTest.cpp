/*
 * Follows a click from a BtnMng to the component that handles it. A button looks up its target
 * object by kind, then sends strFuncName with strArrArg, either at once or after a wait; Receiver
 * accepts these messages through its message table and writes them to a journal shared by the
 * whole ButtonWorld. The journal's order and content show who was reached, how often and with
 * which arguments. The last tests cover MyMethod, whose helpers rebind buttons and create, place
 * and destroy objects.
 */
#include <gtest/gtest.h>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/core/World.h"
#include "services/lib/BtnMng.h"
#include "services/lib/MyMethod.h"

using namespace platform;
using MyLib::BtnMng;
using MyLib::MyMethod;
using Target = MyLib::MyDT::EnumBtnTarget;

namespace {

// Answers the names buttons send and records who got what.
struct Receiver : Component {
    // note() writes through this pointer unchecked, so it must be set before a message arrives;
    // ButtonWorld::receiver does so.
    std::vector<std::string>* journal = nullptr;
    std::string id;
    // Maps message names to handlers, on top of the table of Component. The sent name counts, not
    // the function's: "setMoveScene" runs setMoveSceneList. Two handlers take the argument list
    // and setEndTalk takes nothing, which lets the tests try both forms.
    static const MessageTable& messages() {
        static const MessageTable t = MessageTable(&Component::messages())
                                          .method("setNextTalk", &Receiver::setNextTalk)
                                          .method("setEndTalk", &Receiver::setEndTalk)
                                          .method("setMoveScene", &Receiver::setMoveSceneList);
        return t;
    }
    const MessageTable& messageTable() const override { return messages(); }
    void note(const std::string& s) { journal->push_back(id + ":" + s); }
    // Reads the first element, so the message has to be sent with at least one argument.
    void setNextTalk(const Args& a) { note("setNextTalk(" + a.at(0) + ")"); }
    void setEndTalk() { note("setEndTalk()"); }
    void setMoveSceneList(const Args& a) { note("setMoveScene(" + a.at(0) + ")"); }
};

struct ButtonWorld {
    World w;
    // Frames last 0.1 seconds, the unit in which the waiting tests below count.
    headless::HeadlessRunner run{w, 0.1f};
    std::vector<std::string> journal;

    SceneObject* receiver(const std::string& name, const std::string& tag,
                          SceneObject* parent = nullptr) {
        SceneObject* o = w.createObject(name, parent);
        o->setTag(tag);
        auto* r = o->addComponent<Receiver>();
        r->journal = &journal;
        // The object's name becomes the prefix of its journal entries, for example
        // "scene:setEndTalk()".
        r->id = name;
        return o;
    }
    BtnMng* button(const std::string& func, Target target, Args args = {},
                   SceneObject* parent = nullptr) {
        auto* b = w.createObject("Btn", parent)->addComponent<BtnMng>();
        b->strFuncName = func;
        b->BtnTarget = target;
        b->strArrArg = std::move(args);
        return b;
    }
};

}  // namespace

TEST(BtnMng, FindsItsTargetByKind) {
    struct Case {
        Target kind;
        std::string toName;
        std::string expect;  // receiver id, or "" for no delivery
    };
    const Case cases[] = {
        {Target::AppManager, "", "app"},       {Target::SceneManager, "", "scene"},
        {Target::SocialManager, "", "social"}, {Target::BgScript, "", "bg"},
        {Target::Other, "Named", "Named"},     {Target::Other, "Hidden", ""},
        {Target::Other, "Absent", ""},         {Target::Other, "", ""},
        {Target::Parrent, "", "holder"},
    };
    // All receivers exist in every case, so a button that picks the wrong target shows up as
    // another id rather than as silence.
    for (const auto& c : cases) {
        ButtonWorld t;
        t.receiver("app", "AppManager");
        t.receiver("scene", "SceneManager");
        t.receiver("social", "SocialManager");
        t.receiver("bg", "BgScript");
        t.receiver("Named", "Untagged");
        // An inactive object is not found by name, so "Hidden" ends like "Absent": with no
        // delivery.
        t.receiver("Hidden", "Untagged")->setActive(false);
        SceneObject* holder = t.receiver("holder", "Untagged");
        // The button sits under holder, which has no manager tag and can therefore only be reached
        // as the parent.
        auto* b = t.button("setEndTalk", c.kind, {}, holder);
        b->strTOName = c.toName;
        b->onClick();
        if (c.expect.empty()) {
            EXPECT_TRUE(t.journal.empty()) << c.toName;
        } else {
            EXPECT_EQ(t.journal, (std::vector<std::string>{c.expect + ":setEndTalk()"}))
                << c.expect;
        }
    }
}

TEST(BtnMng, EmptyNameDoesNothingWhateverTheTarget) {
    ButtonWorld t;
    t.receiver("scene", "SceneManager");
    auto* b = t.button("", Target::SceneManager);
    b->onClick();
    EXPECT_TRUE(t.journal.empty());
    EXPECT_FALSE(b->goTarget) << "no target is looked up";
    EXPECT_EQ(t.w.log().errorCount(), 0);
}

TEST(BtnMng, ArgumentsGoToTheListFormOfEveryReceiverAfterTwoDebugLines) {
    ButtonWorld t;
    SceneObject* sm = t.receiver("scene", "SceneManager");
    // A second receiver on the same object: one click must reach both, in the order they were
    // added.
    auto* second = sm->addComponent<Receiver>();
    second->journal = &t.journal;
    second->id = "stage";
    t.button("setNextTalk", Target::SceneManager, {"3"})->onClick();
    EXPECT_EQ(t.journal,
              (std::vector<std::string>{"scene:setNextTalk(3)", "stage:setNextTalk(3)"}));
    ASSERT_GE(t.w.log().lines().size(), 2u);
    EXPECT_EQ(t.w.log().lines()[0].text, "strFuncName => setNextTalk");
    // rfind with position 0 tests whether the line starts with this text.
    EXPECT_EQ(t.w.log().lines()[1].text.rfind("strArrArg => ", 0), 0u);
    EXPECT_EQ(t.w.log().lines()[1].text.find("3"), std::string::npos) << "type name, not elements";
}

TEST(BtnMng, ListDeliveryFallsBackToTheNoArgumentFormAndUnknownNamesLog) {
    ButtonWorld t;
    t.receiver("scene", "SceneManager");
    // setEndTalk is registered without arguments, so "12" and "0" are dropped and the call still
    // arrives.
    t.button("setEndTalk", Target::SceneManager, {"12", "0"})->onClick();
    EXPECT_EQ(t.journal, (std::vector<std::string>{"scene:setEndTalk()"}));
    t.button("noSuchName", Target::SceneManager)->onClick();
    // The error comes from the unknown name alone; the fallback above logs none.
    EXPECT_EQ(t.w.log().errorCount(), 1);
}

TEST(BtnMng, WaitingButtonDeliversAfterItsWaitOncePerTapWithoutDebugLines) {
    ButtonWorld t;
    t.receiver("scene", "SceneManager");
    auto* b = t.button("setNextTalk", Target::SceneManager, {"5"});
    b->bWait = true;
    b->onClick();
    t.run.frames(2);
    // Taps wait independently. The first, made at frame 0, is delivered in the fifth frame; this
    // one, made after frame 2, has arrived by the seventh.
    b->onClick();  // tapped again while the first waits
    t.run.frames(2);
    EXPECT_TRUE(t.journal.empty());
    t.run.frame();
    EXPECT_EQ(t.journal.size(), 1u);
    b->strArrArg = {"6"};  // read when the wait ends, not at the tap
    t.run.frames(2);
    EXPECT_EQ(t.journal,
              (std::vector<std::string>{"scene:setNextTalk(5)", "scene:setNextTalk(6)"}));
    EXPECT_FALSE(t.w.log().contains("strFuncName => "));
}

TEST(BtnMng, WaitingButtonWhoseTargetDiesDuringTheWaitDeliversNothing) {
    ButtonWorld t;
    SceneObject* named = t.receiver("PopUp", "Untagged");
    auto* b = t.button("setEndTalk", Target::Other);
    b->strTOName = "PopUp";
    b->bWait = true;
    b->onClick();
    t.w.destroy(named);
    // Ten frames, a full second, outlast the five-frame wait seen in the test above, so the
    // delivery would have been due.
    t.run.frames(10);
    EXPECT_TRUE(t.journal.empty());
    EXPECT_EQ(t.w.log().errorCount(), 0);
}

TEST(BtnMng, UnknownKindKeepsTheLastTargetAndNeverReachesADeadOne) {
    ButtonWorld t;
    SceneObject* sm = t.receiver("scene", "SceneManager");
    auto* b = t.button("setEndTalk", Target::SceneManager);
    b->onClick();
    // A value outside the handled kinds looks up no new target, so goTarget from the first click
    // is used again and the journal grows to two.
    b->BtnTarget = static_cast<Target>(9);
    b->onClick();
    EXPECT_EQ(t.journal.size(), 2u);
    t.w.destroy(sm);
    t.run.frame();
    // goTarget now refers to a destroyed object; the click must notice this and leave the journal
    // at two.
    b->onClick();
    EXPECT_EQ(t.journal.size(), 2u);
}

TEST(MyMethodSetBm, RebindsNameKindArgumentsAndWait) {
    ButtonWorld t;
    t.receiver("scene", "SceneManager");
    auto* b = t.button("old", Target::AppManager, {"x"});
    // setBm has no parameter for these two fields, so they get recognisable values to show that
    // rebinding leaves them alone.
    b->strTOName = "keep";
    b->fWaitSecond = 2.0f;
    MyMethod::setBm(&b->gameObject(), std::string("setNextTalk"), Target::SceneManager, Args{"7"},
                    false);
    EXPECT_EQ(b->strFuncName, "setNextTalk");
    EXPECT_EQ(b->BtnTarget, Target::SceneManager);
    EXPECT_EQ(b->strArrArg, (Args{"7"}));
    EXPECT_EQ(b->strTOName, "keep");
    EXPECT_EQ(b->fWaitSecond, 2.0f);

    // Without a name the call changes nothing, so bWait stays false although true is passed.
    MyMethod::setBm(&b->gameObject(), std::nullopt, Target::AppManager, Args{"9"}, true);
    EXPECT_EQ(b->strFuncName, "setNextTalk") << "an absent name leaves the button as it was";
    EXPECT_FALSE(b->bWait);

    // Absent arguments act differently from an absent name: they empty the list, so the old "7" is
    // not sent along.
    MyMethod::setBm(&b->gameObject(), std::string("setEndTalk"), Target::SceneManager, std::nullopt,
                    false);
    EXPECT_TRUE(b->strArrArg.empty());
    b->onClick();
    EXPECT_EQ(t.journal, (std::vector<std::string>{"scene:setEndTalk()"}));
    EXPECT_FALSE(t.w.log().contains("strFuncName => ")) << "no arguments, no debug lines";

    // An object without a BtnMng cannot be rebound, which is logged as an error instead of
    // crashing.
    SceneObject* plain = t.w.createObject("NoButton");
    MyMethod::setBm(plain, std::string("x"), Target::Self, std::nullopt, false);
    EXPECT_EQ(t.w.log().errorCount(), 1);
}

TEST(MyMethodPlacing, InstantiateParentAndDestroyByTag) {
    World w;
    w.resources().addTemplate(
        "Common/GrayScreen",
        R"({"name":"GrayScreen","tag":"GrayScreen","position":[0,0,-5],"scale":[3,3,1]})");
    SceneObject* layer = w.createObject("UILayerMiddle");
    // Moved and scaled on purpose, so that mixing up local and world values would show in the
    // numbers below.
    layer->setLocalPosition({10, 20, 0});
    layer->setLocalScale({2, 2, 1});

    SceneObject* g = MyMethod::setInstantiate(w, "Common/GrayScreen");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->name(), "GrayScreen(Clone)");
    // Without explicit values the scale becomes 1, not the template's 3, while the local position
    // stays at (0, 0, -5).
    MyMethod::setParrent(g, layer);
    EXPECT_EQ(g->parent(), layer);
    EXPECT_EQ(g->localScale(), Vec3::one());
    EXPECT_EQ(g->localPosition(), Vec3(0, 0, -5)) << "the template's own position comes back";

    SceneObject* h = MyMethod::setInstantiate(w, "Common/GrayScreen");
    MyMethod::setParrent(h, layer, {1, 1, 1}, {0, 0, 0});
    EXPECT_EQ(h->localPosition(), Vec3(0, 0, 0));
    // Local zero under the layer lands on the layer's own position, (10, 20, 0).
    EXPECT_TRUE(nearlyEqual(h->worldPosition(), {10, 20, 0}));

    // Copying an existing object appends to its current name, so a clone of a clone carries the
    // suffix twice.
    SceneObject* copy = MyMethod::setInstantiate(h);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), "GrayScreen(Clone)(Clone)");
    EXPECT_EQ(MyMethod::setInstantiate(w, "Common/None"), nullptr);

    MyMethod::setLocalPosition(copy, {1, 2, 3});
    MyMethod::setLocalScale(copy, {4, 5, 6});
    EXPECT_EQ(copy->localPosition(), Vec3(1, 2, 3));
    EXPECT_EQ(copy->localScale(), Vec3(4, 5, 6));

    MyMethod::setDestroyTag(w, "GrayScreen");
    // Checked without running a frame: destroyed objects drop out of the tag search at once.
    EXPECT_TRUE(w.findAllWithTag("GrayScreen").empty());
    MyMethod::setParrent(nullptr, layer);  // missing objects are a no-op
}
