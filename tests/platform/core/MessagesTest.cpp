/*
 * Checks how a message sent by name to an object reaches methods on its components. Each receiving
 * type has a static table of names chained to its base type's table, and the virtual
 * `messageTable` supplies the table of the actual type. The receivers write what was called into
 * `calls`, which the tests compare along with the count `sendMessage` returns and the errors
 * logged.
 */
#include <gtest/gtest.h>

#include "platform/core/World.h"

using namespace platform;

namespace {

struct Base : Component {
    std::vector<std::string> calls;
    static const MessageTable& messages() {
        // Built on the first call and kept for the whole run, so a derived table can hold a
        // pointer to it. Calling a virtual method through a member pointer runs the override, so
        // `Derived` need not register `setNextTalk` again.
        static const MessageTable table = MessageTable(&Component::messages())
                                              .method("setNextTalk", &Base::setNextTalk)
                                              .method("setEndTalk", &Base::setEndTalk)
                                              .method("hurry", &Base::hurry);
        return table;
    }
    const MessageTable& messageTable() const override { return messages(); }

    virtual void setNextTalk(const Args& a) { calls.push_back("Base.next " + a.at(0)); }
    virtual void setEndTalk() { calls.push_back("Base.end"); }
    void hurry() { calls.push_back("Base.hurry"); }
};

struct Derived : Base {
    static const MessageTable& messages() {
        // `ctrlTalk` has two overloads and the table takes the one with `Args`. Sending "7" goes
        // through `std::stoi` to the int form and records "ctrlTalk 7"; text that is no number
        // makes `std::stoi` throw.
        static const MessageTable table =
            MessageTable(&Base::messages()).method("ctrlTalk", &Derived::ctrlTalk);
        return table;
    }
    const MessageTable& messageTable() const override { return messages(); }

    void setNextTalk(const Args& a) override { calls.push_back("Derived.next " + a.at(0)); }
    // A list form for buttons and a typed form for code share one name.
    void ctrlTalk(const Args& a) { ctrlTalk(std::stoi(a.at(0))); }
    void ctrlTalk(int row) { calls.push_back("ctrlTalk " + std::to_string(row)); }
};

struct Unrelated : Component {};

}  // namespace

TEST(Messages, DerivedOverrideAnswersANameRegisteredInTheBase) {
    World w;
    SceneObject* o = w.createObject("SceneManager");
    auto* d = o->addComponent<Derived>();
    EXPECT_EQ(o->sendMessage("setNextTalk", Args{"12"}), 1);
    EXPECT_EQ(o->sendMessage("ctrlTalk", Args{"7"}), 1);
    EXPECT_EQ(d->calls, (std::vector<std::string>{"Derived.next 12", "ctrlTalk 7"}));
}

TEST(Messages, ListDeliveryFallsBackToTheNoArgumentForm) {
    World w;
    SceneObject* o = w.createObject("o");
    auto* b = o->addComponent<Base>();
    // The method takes no arguments, so both are dropped and the call still goes through.
    o->sendMessage("setEndTalk", Args{"4", "0"});
    o->sendMessage("hurry");
    EXPECT_EQ(b->calls, (std::vector<std::string>{"Base.end", "Base.hurry"}));
    // The list form is never called without arguments.
    o->sendMessage("setNextTalk");
    EXPECT_EQ(b->calls.size(), 2u);
    EXPECT_EQ(w.log().errorCount(), 1);
}

TEST(Messages, GoesToEveryComponentThatHasTheNameAndLogsWhenNobodyDoes) {
    World w;
    SceneObject* o = w.createObject("SceneManager");
    auto* a = o->addComponent<Base>();
    o->addComponent<Unrelated>();
    auto* b = o->addComponent<Derived>();
    // Two of three components answer. The one without the name is passed over without an error, as
    // the count of 1 further down confirms.
    EXPECT_EQ(o->sendMessage("setNextTalk", Args{"1"}), 2);
    EXPECT_EQ(a->calls, (std::vector<std::string>{"Base.next 1"}));
    EXPECT_EQ(b->calls, (std::vector<std::string>{"Derived.next 1"}));

    EXPECT_EQ(o->sendMessage("noSuchMethod"), 0);
    EXPECT_EQ(w.log().errorCount(), 1);
    EXPECT_TRUE(w.log().contains("noSuchMethod"));
    // Returns 0 in the same way but logs nothing, so the error count stays at 1.
    EXPECT_EQ(o->sendMessageOptional("noSuchMethod"), 0);
    EXPECT_EQ(w.log().errorCount(), 1);
}

TEST(Messages, AReceiverDestroyingTheObjectMidDeliveryIsSafe) {
    struct Killer : Component {
        static const MessageTable& messages() {
            static const MessageTable t =
                MessageTable(&Component::messages()).method("go", &Killer::go);
            return t;
        }
        const MessageTable& messageTable() const override { return messages(); }
        void go() { world().destroy(&gameObject()); }
    };
    World w;
    SceneObject* o = w.createObject("o");
    o->addComponent<Killer>();
    // Added after `Killer`, so it comes later in the delivery.
    auto* b = o->addComponent<Base>();
    Ref<Base> ref(b);
    EXPECT_EQ(o->sendMessage("go"), 1);  // Base is dead before its turn
    EXPECT_FALSE(ref);
    // Runs the frame-end clean-up after the delivery has returned; the raw pointers must not be
    // used from here on.
    w.step(0.1f);
}

TEST(Messages, TablesListTheirNamesForTheDataChecker) {
    const auto names = Derived::messages().names();
    for (const char* n : {"setNextTalk", "setEndTalk", "hurry", "ctrlTalk"})
        EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
    // Lookup goes from derived to base and not back, so `Base` does not know `ctrlTalk`.
    EXPECT_TRUE(Derived::messages().answers("hurry"));
    EXPECT_FALSE(Base::messages().answers("ctrlTalk"));
}
