// What a frame of the world costs as the scene grows: frames per second of CPU at 100, 1,000,
// 10,000 and 60,000 active objects, built the way the game's screens are (a UI root, panels,
// their items and the items' parts) and in the proportions of its Game scene: about two
// components an object, most of them widgets, colliders and managers with no update of their
// own; one in six with an update (tweens, animations), most of those switched off; a timed
// routine on every hundredth object. "busy" scenes give every object an updating component, for
// comparison.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/World.h"

namespace {

constexpr double kFramesTarget = 20000.0;
constexpr int kTargetObjects = 10000;
constexpr int kSizes[] = {100, 1000, 10000, 60000};
// Enough object-frames at every size for the clock to be well above its resolution.
constexpr double kObjectFrames = 3.0e7;
constexpr int kMinFrames = 200;
constexpr int kWarmUpFrames = 20;
constexpr int kRounds = 3;
constexpr float kFrame = 1.0f / 60.0f;

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1.0e6;
}

const char* verdict(bool ok) {
    return ok ? "ok" : "MISSED";
}

// Stands for a sprite or a label: no update of its own.
struct Idle : platform::Component {
    int depth = 0;
};

// Stands for a tween or a gauge: a little work on its own state every frame.
struct Ticker : platform::Component {
    float value = 0;
    void update(float dt) override {
        value += dt;
        if (value > 1.0f) value -= 1.0f;
    }
};

// Stands for a stage's timed routines.
struct Waiter : platform::Component {
    int rounds = 0;
    platform::Routine loop() {
        for (;;) {
            co_await platform::waitSeconds(0.25f);
            ++rounds;
        }
    }
    void start() override { startRoutine(loop(), "loop"); }
};

void dress(platform::World& w, platform::SceneObject* o, int index, bool busy) {
    w.addComponent<Idle>(*o)->depth = index % 50;
    if (index % 2 == 0) w.addComponent<Idle>(*o);
    if (busy)
        w.addComponent<Ticker>(*o);
    else if (index % 3 == 0)
        w.addComponent<Ticker>(*o)->setEnabled(index % 9 == 0);
    if (index % 100 == 0) w.addComponent<Waiter>(*o);
}

// A UI root holding panels of ten: a panel, three items, two parts an item.
int build(platform::World& w, int objects, bool busy) {
    platform::SceneObject* root = w.createObject("UI Root");
    dress(w, root, 0, busy);
    int made = 1;
    while (made < objects) {
        platform::SceneObject* panel = w.createObject("Panel", root);
        dress(w, panel, made++, busy);
        for (int i = 0; i < 3 && made < objects; ++i) {
            platform::SceneObject* item = w.createObject("Item", panel);
            dress(w, item, made++, busy);
            for (int j = 0; j < 2 && made < objects; ++j)
                dress(w, w.createObject("Part", item), made++, busy);
        }
    }
    return made;
}

struct Result {
    double fps = 0;
    double nsPerObject = 0;
};

Result measure(int objects, bool busy) {
    platform::World w;
    const int made = build(w, objects, busy);
    for (int i = 0; i < kWarmUpFrames; ++i) w.step(kFrame);
    const int frames = std::max(kMinFrames, static_cast<int>(kObjectFrames / made));
    // The best of a few rounds: other work on the machine only ever adds time.
    double ms = 0;
    for (int round = 0; round < kRounds; ++round) {
        const double c0 = threadCpuMs();
        for (int i = 0; i < frames; ++i) w.step(kFrame);
        const double t = threadCpuMs() - c0;
        if (round == 0 || t < ms) ms = t;
    }
    Result r;
    r.fps = ms > 0 ? frames / (ms / 1000.0) : 0;
    r.nsPerObject = ms * 1.0e6 / (static_cast<double>(frames) * made);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    // One size only, for a profiler: bench_world 10000 [busy].
    if (argc > 1) {
        const int n = std::atoi(argv[1]);
        const Result r = measure(n, argc > 2);
        std::printf("world %d: %.0f frames per second, %.1f ns an object\n", n, r.fps,
                    r.nsPerObject);
        return 0;
    }
    bool ok = true;
    double smallest = 0, largest = 0;
    for (int n : kSizes) {
        const Result r = measure(n, false);
        if (n == kSizes[0]) smallest = r.nsPerObject;
        largest = r.nsPerObject;
        const bool target = n == kTargetObjects;
        const bool met = r.fps > kFramesTarget;
        std::printf(
            "world %d: %.0f frames per second of CPU with %d active objects, %.1f ns an "
            "object",
            n, r.fps, n, r.nsPerObject);
        if (target) std::printf("  [target %.0f]  %s", kFramesTarget, verdict(met));
        std::printf("\n");
        if (target) ok = ok && met;
    }
    // Shown, not judged: what is left of the growth is the caches (the largest scene's
    // components spread over more memory than they hold), not work the world does per object.
    const double ratio = smallest > 0 ? largest / smallest : 0;
    std::printf("world scaling: an object costs %.2fx as much at %d objects as at %d\n", ratio,
                kSizes[3], kSizes[0]);
    for (int n : kSizes) {
        const Result r = measure(n, true);
        std::printf(
            "world busy %d: %.0f frames per second of CPU with %d active objects that all "
            "update, %.1f ns an object\n",
            n, r.fps, n, r.nsPerObject);
    }
    return ok ? 0 : 1;
}
