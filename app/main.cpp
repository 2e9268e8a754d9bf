// gentou: the game executable. Reads the options, builds the game, then drives it with the
// desktop window or, with --headless, with the fixed-step headless back end.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Autoplay.h"
#include "app/Game.h"
#include "app/HeadlessGame.h"
#include "app/Options.h"
#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "platform/store/DataDir.h"
#include "platform/ui/UiCamera.h"

namespace {

// The autoplayer's results of 0 and 1 are returned from main as they are, so they must keep
// agreeing with the first two values.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Ordinary play always names a store file, in the default data folder if no other is given.
// echoLog keeps its default of true.
Game::Config gameConfig(const Options& o) {
    Game::Config c;
    c.assets = o.assets;
    c.seed = o.seed;
    c.storeFile =
        o.dataDir.value_or(platform::defaultDataDir(Game::kGameName)) / platform::kPrefsFileName;
    c.verbose = o.verbose;
    return c;
}

// frames is what the caller counted since the start, while the time and the error count are the
// world's own totals.
void printSummary(Game& game, const char* backEnd, uint64_t frames) {
    platform::World& w = game.world();
    std::printf("gentou: %s, %llu frames, %.2f s of game time, scene %s, %d errors logged\n",
                backEnd, static_cast<unsigned long long>(frames), w.time(),
                w.sceneName().empty() ? "(none)" : w.sceneName().c_str(), w.log().errorCount());
}

// The store's own error lines have said why; a run whose progress is not on disk did not succeed.
int lastSaveFailed() {
    std::fprintf(stderr,
                 "gentou: the last save failed; progress since the last good save is lost\n");
    return kExitFailed;
}

int runHeadless(const Options& o) {
    HeadlessGame h(gameConfig(o));
    Game& game = h.game;
    platform::headless::HeadlessRunner& runner = h.run;
    std::string error;
    if (!game.start(error)) {
        std::fprintf(stderr, "gentou: %s\n", error.c_str());
        return kExitFailed;
    }
    // Taken after start(), so frames that ran during loading are left out of the summary.
    const uint64_t before = game.world().frameCount();
    if (o.seconds)
        runner.seconds(*o.seconds);
    else
        runner.frames(static_cast<int>(
            std::min<uint64_t>(o.frames.value_or(Options::kDefaultHeadlessFrames), INT32_MAX)));
    // Quitting comes before the save, so anything the game stores as it quits is included. The
    // summary comes last, so errors logged by the save are in its count.
    game.world().applicationQuit();
    const bool saved = game.saveStore();
    printSummary(game, "headless", game.world().frameCount() - before);
    return saved ? kExitOk : lastSaveFailed();
}

int runWindow(const Options& o) {
    if (o.screenshot) {
        // Refused before anything plays: a mistyped folder would otherwise cost the whole run.
        const std::filesystem::path folder = o.screenshot->parent_path();
        std::error_code ec;
        // An empty folder means the current directory and passes. With ec given, a folder that
        // cannot be examined counts as missing and does not throw.
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
            std::fprintf(stderr, "gentou: --screenshot %s: the folder %s does not exist\n",
                         o.screenshot->c_str(), folder.c_str());
            return kExitFailed;
        }
    }
    // Declared before the back end and so destroyed after it, because the back end works on this
    // game's world.
    Game game(gameConfig(o));
    // Before the window opens: a game that cannot keep its progress does not begin.
    if (!game.dataFolderError().empty()) {
        std::fprintf(stderr, "gentou: %s\n", game.dataFolderError().c_str());
        return kExitFailed;
    }
    platform::sdl::BackendOptions b;
    b.windowWidth = o.windowWidth;
    b.windowHeight = o.windowHeight;
    b.fullscreen = o.fullscreen;
    b.spritesDir = o.assets / "Sprites";
    b.looksDir = o.assets / "Looks";
    b.showNames = o.showNames;
    if (o.screenshot) {
        // A picture for a test or a reviewer: the same frames on every run, as fast as it goes.
        b.fixedFrameTime = platform::headless::HeadlessRunner::kDefaultFrameTime;
        b.paceFrames = false;
        // Without --window the picture takes the canvas size and not one that fits the screen, so
        // it does not vary from machine to machine.
        if (!o.windowWidth) {
            b.windowWidth = static_cast<int>(platform::UiCamera::kCanvasWidth);
            b.windowHeight = static_cast<int>(platform::UiCamera::kCanvasHeight);
        }
    }
    std::string error;
    std::unique_ptr<platform::sdl::SdlBackend> backend =
        platform::sdl::SdlBackend::open(game.world(), b, error);
    if (!backend) {
        std::fprintf(stderr, "gentou: %s\n", error.c_str());
        return kExitFailed;
    }
    // The back end needs the world to open, and the game needs the back end's audio and device
    // before its first scene loads, which fixes this order.
    game.useBackend(backend->audio(), backend->device());
    if (!game.start(error)) {
        std::fprintf(stderr, "gentou: %s\n", error.c_str());
        return kExitFailed;
    }
    const uint64_t before = game.world().frameCount();
    if (o.seconds) {
        // The limit counts from the time already on the clock: at 0.5 s, --seconds 10 ends at 10.5
        // s. It is tested between frames, so the last one may run slightly past it.
        const double end = game.world().time() + *o.seconds;
        while (!backend->hasQuit() && game.world().time() < end) backend->frame();
    } else {
        // No limit: until the player closes the window.
        backend->run(o.frames.value_or(o.screenshot ? Options::kDefaultScreenshotFrames : 0));
    }
    int status = kExitOk;
    // If the player closed the window first, no picture is taken and that is no failure. A picture
    // that cannot be saved only sets the status, so the game still quits and saves below.
    if (o.screenshot && !backend->hasQuit()) {
        if (backend->saveScreenshot(*o.screenshot))
            std::printf("gentou: screenshot %s\n", o.screenshot->c_str());
        else
            status = kExitFailed;
    }
    backend->quit();
    const bool saved = game.saveStore();
    printSummary(game, "window", game.world().frameCount() - before);
    return saved ? status : lastSaveFailed();
}

}  // namespace

int main(int argc, char** argv) {
    // A bad line prints its error and the usage to stderr and exits with 2, while a requested
    // --help goes to stdout with 0.
    const ParsedOptions parsed = parseOptions(argc, argv, GENTOU_ASSETS_DIR);
    if (!parsed.ok()) {
        std::fprintf(stderr, "gentou: %s\n%s", parsed.error.c_str(), usageText());
        return kExitUsage;
    }
    const Options& o = parsed.options;
    if (o.help) {
        std::fputs(usageText(), stdout);
        return kExitOk;
    }
    // Tested before headless, which parseOptions also sets for an autoplay run.
    if (!o.autoplay.empty()) {
        autoplay::Settings a;
        a.assets = o.assets;
        a.routes = o.routes.value_or(GENTOU_ROUTES_DIR);
        a.seed = o.seed;
        // Only the monkey reads this count; parseOptions refuses --frames together with routes.
        a.frames = o.frames.value_or(Options::kDefaultMonkeyFrames);
        // The two constants belong to separate types, and mapping one to the other lets either
        // change its value.
        a.stage = o.stage == Options::kEveryStage ? autoplay::kEveryStage : o.stage;
        a.verbose = o.verbose;
        // Only a --data-dir given by hand is passed on, so a plain autoplay run leaves the
        // player's default saved game alone.
        if (o.dataDir) a.storeFile = *o.dataDir / platform::kPrefsFileName;
        return o.autoplay == "route" ? autoplay::playRoutes(a) : autoplay::playMonkey(a);
    }
    return o.headless ? runHeadless(o) : runWindow(o);
}
