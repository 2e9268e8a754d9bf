/*
 * Exercises routines, which are coroutines run by the world's scheduler, and delayed calls made by
 * name. Components map names to members in a message table, and the tests start, stop or invoke
 * them by those names. A headless runner then advances the world by fixed frame times, and the
 * entries pushed to a steps list show what ran and in which order. Since starting a routine
 * already runs its first part, expectations checked before the first frame matter as much as those
 * after it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/core/World.h"

using namespace platform;
using platform::headless::HeadlessRunner;

namespace {

struct Stage : Component {
    std::vector<std::string> steps;
    static const MessageTable& messages() {
        // Built once on first use and chained to the parent's table, so names the parent knows
        // stay reachable. The strings given here are the ones startRoutine and invoke must use.
        static const MessageTable t = MessageTable(&Component::messages())
                                          .routine("scFadeIn", &Stage::scFadeIn)
                                          .routine("scMoveStg", &Stage::scMoveStg)
                                          .routine("scWait", &Stage::scWait)
                                          .routine("scFrames", &Stage::scFrames)
                                          .method("setCmButtonCont", &Stage::setCmButtonCont);
        return t;
    }
    // Being virtual, this gives a caller that holds only a base pointer the table of the actual
    // class.
    const MessageTable& messageTable() const override { return messages(); }

    // The table stores a pointer to this member, and a call through such a pointer is still a
    // virtual call. A subclass override therefore runs without an entry of its own.
    virtual Routine scFadeIn() {
        steps.push_back("fade:first");
        co_await waitSeconds(1.0f);
        steps.push_back("fade:after 1s");
        co_await waitSeconds(0.5f);
        steps.push_back("fade:done");
    }
    Routine scMoveStg(int place) {
        steps.push_back("move " + std::to_string(place));
        // With no wait in the body, this statement is what makes the function a coroutine; the
        // whole routine ends inside the starting call.
        co_return;
    }
    Routine scWait(float s) {
        co_await waitSeconds(s);
        steps.push_back("waited");
    }
    // Each pass records before it waits, so the first entry comes from the starting call and the
    // resume after the third wait only ends the loop.
    Routine scFrames() {
        for (int i = 0; i < 3; ++i) {
            steps.push_back("frame " + std::to_string(world().frameCount()));
            co_await waitFrame();
        }
    }
    void setCmButtonCont() {
        steps.push_back("invoked at " + std::to_string(world().frameCount()));
    }
};

struct Stg1 : Stage {
    static const MessageTable& messages() {
        static const MessageTable t = MessageTable(&Stage::messages());
        return t;
    }
    const MessageTable& messageTable() const override { return messages(); }
    Routine scFadeIn() override {
        steps.push_back("stg1 fade");
        co_return;
    }
};

}  // namespace

TEST(Routines, FirstSegmentRunsInsideTheStartingCall) {
    World w;
    auto* s = w.createObject("SceneManager")->addComponent<Stage>();
    s->startRoutine("scFadeIn");
    EXPECT_EQ(s->steps, (std::vector<std::string>{"fade:first"}));
    s->startRoutine("scMoveStg", 3);
    EXPECT_EQ(s->steps.back(), "move 3");
}

TEST(Routines, WaitsFollowTheGameClockFrameByFrame) {
    World w;
    HeadlessRunner run(w, 0.1f);
    auto* s = w.createObject("SceneManager")->addComponent<Stage>();
    s->startRoutine("scFadeIn");
    // Nine frames of 0.1 s leave the 1 s wait open and the tenth ends it. The 0.5 s wait starts
    // counting from there, so four more frames are too few and the fifth, frame 15 in all,
    // finishes the routine.
    run.frames(9);
    EXPECT_EQ(s->steps.size(), 1u) << "0.9 s is not yet 1 s";
    run.frame();
    EXPECT_EQ(s->steps.back(), "fade:after 1s");
    run.frames(4);
    EXPECT_EQ(s->steps.size(), 2u);
    run.frame();
    EXPECT_EQ(s->steps.back(), "fade:done");
    EXPECT_EQ(w.scheduler().runningCount(), 0u);
}

TEST(Routines, HalfSecondAtSixtyFramesEndsOnFrameThirty) {
    World w;
    HeadlessRunner run(w);  // 1/60 s, whose sum drifts in floating point
    auto* s = w.createObject("o")->addComponent<Stage>();
    s->startRoutine("scWait", 0.5f);
    // After 29 frames about 0.483 s have passed. Thirty additions of 1/60 need not give exactly
    // 0.5, so the wait has to allow for rounding or it could end a frame late.
    run.frames(29);
    EXPECT_TRUE(s->steps.empty());
    run.frame();
    EXPECT_EQ(s->steps, (std::vector<std::string>{"waited"}));
}

TEST(Routines, ZeroWaitAndFrameWaitResumeNextFrame) {
    World w;
    HeadlessRunner run(w);
    auto* s = w.createObject("o")->addComponent<Stage>();
    // A wait of zero still suspends: nothing is recorded until the next frame.
    s->startRoutine("scWait", 0.0f);
    EXPECT_TRUE(s->steps.empty());
    run.frame();
    EXPECT_EQ(s->steps.size(), 1u);
    s->steps.clear();
    // One frame has already run, so the starting call records "frame 1" at once. The next two
    // frames add 2 and 3, and the third only lets the loop end.
    s->startRoutine("scFrames");
    run.frames(3);
    EXPECT_EQ(s->steps, (std::vector<std::string>{"frame 1", "frame 2", "frame 3"}));
}

TEST(Routines, IntArgumentReachesAFloatRoutine) {
    World w;
    HeadlessRunner run(w, 0.5f);
    auto* s = w.createObject("o")->addComponent<Stage>();
    // The argument is an int while scWait takes a float, so it must be converted on the way: 1
    // becomes 1.0 s, which is two frames of 0.5 s.
    s->startRoutine("scWait", 1);
    run.frames(2);
    EXPECT_EQ(s->steps, (std::vector<std::string>{"waited"}));
}

TEST(Routines, ADerivedRoutineOfTheSameNameWins) {
    World w;
    auto* s = w.createObject("o")->addComponent<Stg1>();
    // Stg1 registers no routine itself. The name is found through Stage's table, and the virtual
    // call lands in the override.
    s->startRoutine("scFadeIn");
    EXPECT_EQ(s->steps, (std::vector<std::string>{"stg1 fade"}));
}

TEST(Routines, StopByNameByHandleAndSeveralInstances) {
    World w;
    HeadlessRunner run(w, 0.1f);
    auto* s = w.createObject("o")->addComponent<Stage>();
    s->startRoutine("scWait", 0.3f);
    // Two routines of the same name now run side by side. The handle picks out this one, so
    // stopping it leaves the first to record the single "waited" after three frames.
    RoutineHandle h = s->startRoutine("scWait", 0.3f);
    s->startRoutine("scFadeIn");
    s->stopRoutine(h);
    run.frames(3);
    EXPECT_EQ(std::count(s->steps.begin(), s->steps.end(), "waited"), 1);
    // Only 0.3 s of the 1 s wait has passed here, and the 20 further frames add 2 s, enough to
    // show that the routine does not come back.
    s->stopRoutine("scFadeIn");
    run.frames(20);
    EXPECT_EQ(std::count(s->steps.begin(), s->steps.end(), "fade:after 1s"), 0);
    EXPECT_FALSE(s->isRoutineRunning("scFadeIn"));
}

TEST(Routines, EndWhenTheObjectIsDeactivatedOrTheComponentDestroyed) {
    World w;
    HeadlessRunner run(w, 0.1f);
    SceneObject* parent = w.createObject("Layer");
    auto* s = w.createObject("o", parent)->addComponent<Stage>();
    s->startRoutine("scWait", 0.2f);
    // Turning off the parent ends routines on objects below it, and turning it on again does not
    // revive them. Five frames cover the 0.2 s wait more than twice.
    parent->setActive(false);
    parent->setActive(true);
    run.frames(5);
    EXPECT_TRUE(s->steps.empty());

    // Starting on an inactive object starts nothing.
    parent->setActive(false);
    EXPECT_FALSE(s->startRoutine("scWait", 0.1f));
    EXPECT_EQ(w.log().errorCount(), 1);
    parent->setActive(true);

    s->startRoutine("scWait", 0.2f);
    // Only the component is destroyed and its object stays; that alone must take the waiting
    // routine out of the scheduler.
    w.destroy(s);
    run.frames(5);
    EXPECT_EQ(w.scheduler().runningCount(), 0u);
}

TEST(Routines, ARoutineThatDestroysItsOwnObjectFinishesItsSegmentSafely) {
    struct Fader : Component {
        int after = 0;
        Routine scGone() {
            world().destroy(&gameObject());
            after = 1;  // the segment runs to its wait; memory lives until the frame ends
            co_await waitSeconds(0.1f);
            after = 2;
        }
    };
    World w;
    HeadlessRunner run(w, 0.1f);
    auto* f = w.createObject("BlackFadeOut(Clone)")->addComponent<Fader>();
    // The address is taken before the start because the routine destroys its object. It may be
    // read only until the next frame frees the memory, which is why the value is not looked at
    // after run.frames.
    int* after = &f->after;
    // Fader has no message table, so the routine object itself is handed over together with the
    // name it is to be known by.
    f->startRoutine(f->scGone(), "scGone");
    EXPECT_EQ(*after, 1);
    run.frames(3);
    EXPECT_EQ(w.find("BlackFadeOut(Clone)"), nullptr);
}

TEST(DelayedCalls, RunByNameAfterTheDelayAndEndWithTheirComponent) {
    World w;
    HeadlessRunner run(w, 0.1f);
    auto* s = w.createObject("o")->addComponent<Stage>();
    // Half a second at 0.1 s a frame falls due on the fifth frame, which is the count the callback
    // records.
    s->invoke("setCmButtonCont", 0.5f);
    EXPECT_TRUE(s->isInvoking("setCmButtonCont"));
    run.frames(4);
    EXPECT_TRUE(s->steps.empty());
    run.frame();
    EXPECT_EQ(s->steps, (std::vector<std::string>{"invoked at 5"}));

    s->invoke("setCmButtonCont", 0.2f);
    s->gameObject().setActive(false);  // delayed calls outlive deactivation
    run.frames(2);
    EXPECT_EQ(s->steps.size(), 2u);

    s->gameObject().setActive(true);
    s->invoke("setCmButtonCont", 0.2f);
    // Cancelled before any frame runs, so the count stays at the two earlier calls even after 0.3
    // s.
    s->cancelInvoke("setCmButtonCont");
    run.frames(3);
    EXPECT_EQ(s->steps.size(), 2u);
}

TEST(DelayedCalls, ADestroyedComponentIsNeverCalled) {
    struct Counter : Component {
        // Points at an int owned by the test, so the count can still be read after the component
        // is gone.
        int* hits = nullptr;
        static const MessageTable& messages() {
            static const MessageTable t =
                MessageTable(&Component::messages()).method("hit", &Counter::hit);
            return t;
        }
        const MessageTable& messageTable() const override { return messages(); }
        void hit() { ++*hits; }
    };
    World w;
    HeadlessRunner run(w, 0.1f);
    int hits = 0;
    auto* c = w.createObject("o")->addComponent<Counter>();
    c->hits = &hits;
    c->invoke("hit", 0.2f);
    w.destroy(&c->gameObject());
    run.frames(5);
    EXPECT_EQ(hits, 0);
}

TEST(Runner, SecondsEndsOnTheFrameAWaitOfTheSameLengthEnds) {
    for (const float frameTime : {1 / 60.f, 1 / 50.f, 1 / 30.f, 0.1f, 0.7f}) {
        for (const float seconds : {0.5f, 1.0f, 2.1f}) {
            SCOPED_TRACE(std::to_string(frameTime) + " s frames, wait " + std::to_string(seconds));
            World w;
            HeadlessRunner run(w, frameTime);
            auto* s = w.createObject("o")->addComponent<Stage>();
            s->startRoutine("scWait", seconds);
            run.seconds(seconds);
            EXPECT_EQ(s->steps, (std::vector<std::string>{"waited"}));
            const uint64_t frames = w.frameCount();
            // The small subtraction absorbs rounding: 2.1 / 0.7 should be 3, but a quotient a hair
            // above it would round up to 4. A wait that doesn't divide evenly takes the next whole
            // frame, as 1.0 / 0.7 = 1.43 gives 2.
            EXPECT_EQ(frames, static_cast<uint64_t>(std::ceil(seconds / frameTime - 1e-3)));
            // One frame short and the wait has not ended.
            World w2;
            HeadlessRunner run2(w2, frameTime);
            auto* s2 = w2.createObject("o")->addComponent<Stage>();
            s2->startRoutine("scWait", seconds);
            // For 0.5 s at 0.7 s a frame this runs zero frames, which still holds because starting
            // a wait doesn't end it.
            run2.frames(static_cast<int>(frames) - 1);
            EXPECT_TRUE(s2->steps.empty());
        }
    }
}

TEST(Routines, StoppedFromInsideItselfOrByARoutineItStartedItEndsAtItsWait) {
    struct Pair : Component {
        std::vector<std::string> steps;
        static const MessageTable& messages() {
            static const MessageTable t = MessageTable(&Component::messages())
                                              .routine("scChild", &Pair::scChild)
                                              .routine("scSelf", &Pair::scSelf);
            return t;
        }
        const MessageTable& messageTable() const override { return messages(); }
        Routine scParent() {
            steps.push_back("parent");
            startRoutine("scChild");
            steps.push_back("parent goes on");
            co_await waitFrame();
            steps.push_back("parent resumed");
        }
        Routine scChild() {
            // The parent is still inside its first part and has not reached a wait. The stop must
            // find it by name even so, and takes effect when the parent gets to its co_await.
            stopRoutine("scParent");
            co_await waitFrame();
            steps.push_back("child resumed");
        }
        Routine scSelf() {
            stopRoutine("scSelf");
            steps.push_back("self goes on");
            co_await waitFrame();
            steps.push_back("self resumed");
        }
    };
    World w;
    HeadlessRunner run(w, 0.1f);
    auto* p = w.createObject("o")->addComponent<Pair>();
    // scParent is not in the table, so it is started from its routine object; the name passed here
    // is what scChild's stop looks for.
    p->startRoutine(p->scParent(), "scParent");
    p->startRoutine("scSelf");
    run.frames(3);
    // The child runs nested between the two parent entries but records nothing until a frame
    // passes. Neither stopped routine gets beyond its wait, so "child resumed" is the only entry
    // the frames add.
    EXPECT_EQ(p->steps, (std::vector<std::string>{"parent", "parent goes on", "self goes on",
                                                  "child resumed"}));
    EXPECT_EQ(w.scheduler().runningCount(), 0u);
}
