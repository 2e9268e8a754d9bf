// What the game costs headless while it plays: each stage's route replayed (CPU per stage),
// game frames per second while a stage plays, and the Game scene's start-up.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/HeadlessGame.h"
#include "platform/store/PreferenceStore.h"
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
    {
        Headless h(config());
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
        const double fps = cpu > 0 ? frames / (cpu / 1000.0) : 0;
        std::printf(
            "frames: %.0f game frames per second of CPU while the stages play  [target %.0f]  %s\n",
            fps, kFramesTarget, verdict(fps > kFramesTarget));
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
