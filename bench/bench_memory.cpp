// Memory while the game plays in its window: a new game from the title through the intro and
// the opening, then stage 1 to its clear by its route, every frame drawn by the desktop renderer
// into a canvas-sized window. Reports the process's peak resident memory (target 48 MB) and,
// beside it, what the Game scene holds once it stands. By default it runs on SDL's window-less
// video driver and silent audio driver (no display needed); --display uses the real ones.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "app/Game.h"
#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "platform/ui/UiCamera.h"
#include "tools/autoplay/Route.h"

namespace {

constexpr double kPeakTargetMb = 48.0;
constexpr double kGameSceneSettleSeconds = 6.0;  // a new stage fades in from black over 5 s

// Resident memory now ("VmRSS") or at its peak so far ("VmHWM"), in MB.
double statusMb(std::string_view field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::strtod(line.c_str() + field.size() + 1, nullptr) / 1024.0;
    return -1;
}

// Draws every frame the world steps, whoever steps it: the route player steps the world
// directly, so the drawing rides on the frame's input phase.
class DrawEveryFrame : public platform::FrameSystem {
  public:
    explicit DrawEveryFrame(platform::sdl::SdlBackend& backend) : backend_(backend) {}
    void runInputPhase() override { backend_.drawNow(); }

  private:
    platform::sdl::SdlBackend& backend_;
};

bool play(autoplay::RoutePlayer& player, const std::string& name) {
    autoplay::Route route;
    std::string error;
    if (!autoplay::loadRoute(std::string(GENTOU_ROUTES_DIR) + "/" + name + ".route", route,
                             error) ||
        !player.play(route, error)) {
        std::fprintf(stderr, "bench_memory: %s\n", error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bool display = argc >= 2 && std::string_view(argv[1]) == "--display";
    if (!display) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    Game::Config c;
    c.assets = GENTOU_ASSETS_DIR;
    c.echoLog = false;
    Game game(c);
    platform::sdl::BackendOptions o;
    // The largest window the game opens by itself: the canvas pixel for pixel.
    o.windowWidth = static_cast<int>(platform::UiCamera::kCanvasWidth);
    o.windowHeight = static_cast<int>(platform::UiCamera::kCanvasHeight);
    o.spritesDir = c.assets / "Sprites";
    o.looksDir = c.assets / "Looks";
    o.fixedFrameTime = platform::headless::HeadlessRunner::kDefaultFrameTime;
    o.paceFrames = false;
    std::string error;
    std::unique_ptr<platform::sdl::SdlBackend> backend =
        platform::sdl::SdlBackend::open(game.world(), o, error);
    if (!backend) {
        std::fprintf(stderr, "bench_memory: %s\n", error.c_str());
        return 1;
    }
    game.useBackend(backend->audio(), backend->device());
    DrawEveryFrame drawer(*backend);
    game.world().addFrameSystem(&drawer);
    if (!game.start(error)) {
        std::fprintf(stderr, "bench_memory: %s\n", error.c_str());
        return 1;
    }
    platform::headless::HeadlessRunner run(game.world());
    autoplay::RoutePlayer player(game.world(), run);

    if (!play(player, "new-game")) return 1;
    run.seconds(kGameSceneSettleSeconds);
    const double gameScene = statusMb("VmRSS:");
    if (!play(player, "stg1")) return 1;
    const double peak = statusMb("VmHWM:");
    const platform::sdl::SdlBackend::TextStats text = backend->textStats();
    game.world().removeFrameSystem(&drawer);

    const bool ok = peak > 0 && peak <= kPeakTargetMb;
    std::printf("text lines: %.1f MB of composed lines kept after stage 1\n",
                static_cast<double>(text.cachedBytes) / (1024.0 * 1024.0));
    std::printf(
        "play memory: %.1f MB peak playing stage 1 in the window; %.1f MB at the Game scene's "
        "start  [target <= %.0f MB]  %s\n",
        peak, gameScene, kPeakTargetMb, ok ? "ok" : "MISSED");
    if (game.world().log().errorCount() > 0)
        std::fprintf(stderr, "bench_memory: %d errors logged while playing\n",
                     game.world().log().errorCount());
    return ok ? 0 : 1;
}
