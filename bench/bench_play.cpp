// What the game costs headless while it plays: each stage's route replayed (CPU per stage),
// game frames per second while a stage plays, and the Game scene's start-up. The game's own
// frames per second come from a second game fed the taps the route player made, at the same
// frames, with no route player asking what could be tapped; the first run's figure, route
// player included, is shown beside it.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/HeadlessGame.h"
#include "platform/store/PreferenceStore.h"
#include "platform/ui/UiCamera.h"
#include "platform/ui/UiTestSupport.h"
#include "services/AppManager.h"
#include "tools/autoplay/Route.h"

namespace fs = std::filesystem;

namespace {

constexpr double kRouteTargetMs = 1000.0;
constexpr double kFramesTarget = 20000.0;
constexpr double kGameStartTargetMs = 50.0;
constexpr int kStartupRuns = 15;
constexpr int kLastStage = 9;

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1.0e6;
}

const char* verdict(bool ok) {
    return ok ? "ok" : "MISSED";
}

using Headless = HeadlessGame;

Game::Config config() {
    Game::Config c;
    c.assets = GENTOU_ASSETS_DIR;
    c.echoLog = false;
    return c;
}

// A tap the route player made: before stepping frame `frame`, at a window point; it reached the
// object of that serial.
struct Tap {
    uint64_t frame;
    platform::Vec3 screen;
    uint64_t serial;
};

// Frames [first, last) in which a stage's route played.
struct Span {
    uint64_t first, last;
};

// Feeds the taps to a fresh game frame by frame and times the spans. False when the game went
// another way than the first time (a tap reached another object, or a camera was missing).
bool replay(const std::vector<Tap>& taps, const std::vector<Span>& spans, uint64_t end,
            uint64_t& frames, double& cpuMs) {
    Headless h(config());
    std::string error;
    if (!h.game.start(error)) return false;
    platform::World& w = h.game.world();
    size_t next = 0, span = 0;
    double c0 = 0;
    while (w.frameCount() < end) {
        const uint64_t f = w.frameCount();
        if (span < spans.size() && f == spans[span].first) c0 = threadCpuMs();
        std::shared_ptr<platform::Component> keep;  // a tap that loads a scene frees the camera
        platform::UiCamera* camera = nullptr;
        if (next < taps.size() && taps[next].frame == f) {
            camera = platform::findUiCamera(w);
            if (!camera) return false;
            keep = camera->shared_from_this();
            camera->tap(taps[next].screen);
        }
        h.run.frame();
        if (camera && camera->lastTappedSerial() != taps[next++].serial) return false;
        if (span < spans.size() && w.frameCount() == spans[span].last) {
            cpuMs += threadCpuMs() - c0;
            frames += spans[span].last - spans[span].first;
            ++span;
        }
    }
    return next == taps.size() && span == spans.size();
}

bool play(Headless& h, const std::string& name) {
    autoplay::Route route;
    std::string error;
    if (!autoplay::loadRoute(std::string(GENTOU_ROUTES_DIR) + "/" + name + ".route", route,
                             error) ||
        !h.player.play(route, error)) {
        std::fprintf(stderr, "bench_play: %s\n", error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main() {
    bool ok = true;
    std::vector<Tap> taps;
    std::vector<Span> spans;
    uint64_t end = 0;
    double withPlayer = 0;
    {
        Headless h(config());
        h.player.onTap = [&](const platform::SceneObject& target, platform::Vec3 screen) {
            taps.push_back({h.game.world().frameCount(), screen, target.serial()});
        };
        std::string error;
        if (!h.game.start(error) || !play(h, "new-game")) return 1;
        uint64_t frames = 0;
        double cpu = 0;
        for (int n = 1; n <= kLastStage; ++n) {
            const std::string name = "stg" + std::to_string(n);
            if (!fs::exists(std::string(GENTOU_ROUTES_DIR) + "/" + name + ".route")) break;
            const uint64_t f0 = h.game.world().frameCount();
            const double g0 = h.game.world().time(), c0 = threadCpuMs();
            if (!play(h, name)) return 1;
            const double ms = threadCpuMs() - c0;
            frames += h.game.world().frameCount() - f0;
            spans.push_back({f0, h.game.world().frameCount()});
            cpu += ms;
            std::printf("route %s: %.1f ms CPU for %.0f s of game time  [target %.0f ms]  %s\n",
                        name.c_str(), ms, h.game.world().time() - g0, kRouteTargetMs,
                        verdict(ms < kRouteTargetMs));
            ok = ok && ms < kRouteTargetMs;
            if (n < kLastStage &&
                fs::exists(std::string(GENTOU_ROUTES_DIR) + "/stg" + std::to_string(n + 1) +
                           ".route") &&
                !play(h, "next-stage"))
                return 1;
        }
        withPlayer = cpu > 0 ? frames / (cpu / 1000.0) : 0;
        end = h.game.world().frameCount();
    }
    {
        // After the first game is gone: the game's services are one a process.
        uint64_t gameFrames = 0;
        double gameCpu = 0;
        if (!replay(taps, spans, end, gameFrames, gameCpu)) {
            std::fprintf(stderr, "bench_play: the replayed taps took the game another way\n");
            return 1;
        }
        const double fps = gameCpu > 0 ? gameFrames / (gameCpu / 1000.0) : 0;
        std::printf(
            "frames: %.0f game frames per second of CPU while the stages play, the game alone  "
            "[target %.0f]  %s\n",
            fps, kFramesTarget, verdict(fps > kFramesTarget));
        std::printf(
            "route player: %.0f frames per second of CPU with the route player choosing "
            "the taps (%.0f%% of it its own)\n",
            withPlayer, withPlayer > 0 && fps > 0 ? 100.0 * (1.0 - withPlayer / fps) : 0.0);
        ok = ok && fps > kFramesTarget;
    }
    {
        // The Game scene loaded with stage 1 and its first frame (tables, scene, stage entry).
        Headless h(config());
        std::string error;
        if (!h.game.start(error) || !play(h, "new-game")) return 1;
        std::vector<double> times;
        for (int i = 0; i < kStartupRuns; ++i) {
            h.game.store().deleteKey("Start");
            if (AppManager* app = AppManager::instance()) app->iChallengeStgNum = 1;
            const double c0 = threadCpuMs();
            h.game.world().loadSceneNow("Game");
            h.run.frame();
            h.run.frame();
            times.push_back(threadCpuMs() - c0);
        }
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        std::printf(
            "game scene: %.2f ms CPU to load stage 1's Game scene and play its first frames "
            "(median of %d)  "
            "[target %.0f ms]  %s\n",
            median, kStartupRuns, kGameStartTargetMs, verdict(median < kGameStartTargetMs));
        ok = ok && median < kGameStartTargetMs;
    }
    return ok ? 0 : 1;
}
