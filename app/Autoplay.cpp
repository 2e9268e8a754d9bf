/*
 * Drives headless games without a player, either along recorded routes or with random taps. A run
 * builds a Session, writes the stage counters if it begins at a later stage, starts the game,
 * plays an entry route to reach the stage, and only then plays that stage's route or taps at
 * random. What a run finds is printed as it goes, the error lines in the game's log count against
 * it too, and everything comes down to 0 or 1 for the caller.
 */
#include "app/Autoplay.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <random>
#include <string_view>
#include <vector>

#include "app/HeadlessGame.h"
#include "platform/store/PreferenceStore.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/UiTestSupport.h"
#include "services/lib/BtnMng.h"
#include "stages/StageList.h"
#include "tools/autoplay/Route.h"

namespace fs = std::filesystem;

namespace autoplay {

namespace {

// Measured in game time, not wall time, so a fast headless run and a slow one give the same
// verdict.
constexpr double kStuckSeconds = 30.0;
constexpr int kTapEveryFrames = 6;
constexpr size_t kErrorsShown = 10;

// Compares the whole method name with each button on the collider's object. An object with no
// BtnMng gives false, so leavesTheStage() keeps it as a target and leadsOn() counts it as a way
// on.
bool sends(platform::BoxCollider* c, std::initializer_list<std::string_view> methods) {
    for (MyLib::BtnMng* b : c->gameObject().getComponents<MyLib::BtnMng>())
        for (std::string_view m : methods)
            if (b->strFuncName == m) return true;
    return false;
}

// Buttons that leave the stage on purpose (the stage menu's way to the title and its data
// reset): the monkey spends its taps inside the stage.
bool leavesTheStage(platform::BoxCollider* c) {
    return sends(c, {"startTitle", "resetSaveData"});
}

// The buttons that stand on every screen of a stage (the menu, the help, the video panel, and
// what they open) are no way on: a stage that offers nothing else is stuck.
bool leadsOn(platform::BoxCollider* c) {
    return !sends(c, {"popUpMenuObj", "destroyPopUpMenu", "setVibeOn", "showHelp", "setNextHelp",
                      "resetHelp", "showAdPanel"});
}

// One headless game, as gentou --headless runs it, with an in-memory store.
struct Session : HeadlessGame {
    // config() is static because it runs before the base class is built. Without keepStore the
    // store file is left out and the game keeps its store in memory, so sessions share no
    // progress.
    explicit Session(const Settings& s, bool keepStore = false)
        : HeadlessGame(config(s, keepStore)) {}
    static Game::Config config(const Settings& s, bool keepStore) {
        Game::Config c;
        if (keepStore) c.storeFile = s.storeFile;
        c.assets = s.assets;
        c.seed = s.seed;
        c.echoLog = s.verbose;
        c.verbose = s.verbose;
        return c;
    }
    bool start() {
        std::string error;
        if (!game.start(error)) {
            std::printf("autoplay: %s\n", error.c_str());
            return false;
        }
        run.frame();
        return true;
    }
    // A game already at stage n: the counters a player has when stage n is next.
    void atStage(int n) {
        // Call this before start(), so the counters are in the store when the launch scene loads.
        // For n = 3 it writes 2 cleared and 3 as the challenge; stage 1 writes nothing and begins
        // as a new game.
        if (n <= 1) return;
        game.store().setInt("ClearStgNum", n - 1);
        game.store().setInt("ChallengeStgNum", n);
    }
    bool play(const Settings& s, const std::string& name, std::string& error) {
        Route route;
        if (!loadRoute((s.routes / (name + ".route")).string(), route, error)) return false;
        return player.play(route, error);
    }
    // Gathers all the error lines before printing, so the count returned is the full one. With 13
    // errors it prints ten, then "... 3 more", and returns 13.
    int reportErrors() {
        std::vector<std::string> lines;
        for (const platform::LogLine& l : game.world().log().lines())
            if (l.level == platform::LogLevel::Error) lines.push_back(l.text);
        for (size_t i = 0; i < lines.size() && i < kErrorsShown; ++i)
            std::printf("  error: %s\n", lines[i].c_str());
        if (lines.size() > kErrorsShown)
            std::printf("  ... %zu more\n", lines.size() - kErrorsShown);
        return static_cast<int>(lines.size());
    }
};

// CPU time of the whole process, so time spent waiting does not count. Only the difference between
// two readings is of use.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

bool hasRoute(const Settings& s, const std::string& name) {
    return fs::exists(s.routes / (name + ".route"));
}

// The preamble that brings a game into stage n's Game scene.
const char* entryRoute(int n) {
    return n == 1 ? "new-game" : "enter-stage";
}

}  // namespace

// The first pass is one game through all stages and stops at its first failure, because each stage
// is reached through the one before. The second pass gives each planned game over its own game, so
// a failure there is counted and the next stage still runs. A game that does not start ends the
// run at once.
int playRoutes(const Settings& s) {
    int failures = 0;
    std::string error;
    {
        // The only session that may use the store file. The block around it destroys the game, and
        // with it the hold on the data folder, before the second pass begins.
        Session session(s, true);
        if (!session.start()) return 1;
        if (!session.play(s, entryRoute(1), error)) {
            std::printf("autoplay: %s\n", error.c_str());
            return 1;
        }
        // Every registered stage in story order, each cleared by its route and left by the way
        // into the next.
        const std::vector<StageEntry>& stages = stageList();
        for (size_t k = 0; k < stages.size(); ++k) {
            const int n = stages[k].number;
            const std::string route = stages[k].table();
            if (!hasRoute(s, route)) {
                std::printf("stage %d: no route %s.route\n", n, route.c_str());
                ++failures;
                break;
            }
            const double cpu = cpuSeconds(), game = session.game.world().time();
            // Playing the route to its end is not enough: it must also leave the game in the
            // GameResult scene.
            if (!session.play(s, route, error) ||
                session.game.world().sceneName() != "GameResult") {
                std::printf("stage %d: not cleared: %s\n", n,
                            error.empty() ? "the route ended elsewhere" : error.c_str());
                ++failures;
                break;
            }
            std::printf("stage %d: cleared in %.1f s of game time, %.0f ms of CPU\n", n,
                        session.game.world().time() - game, (cpuSeconds() - cpu) * 1000.0);
            // The last stage has no next one, so its route ends the chain.
            if (k + 1 < stages.size() && !session.play(s, "next-stage", error)) {
                std::printf("stage %d: the way to the next stage failed: %s\n", n, error.c_str());
                ++failures;
                break;
            }
        }
        // Reached after a break as well, so a failed chain still shows its errors. However many
        // lines there are, they add one failure.
        if (const int errors = session.reportErrors()) {
            std::printf("autoplay: %d errors logged on the way\n", errors);
            ++failures;
        }
    }
    for (const StageEntry& stage : stageList()) {
        const int n = stage.number;
        const std::string name = stage.table() + "-gameover";
        // A planned game over is optional, so a stage without such a route is passed over and not
        // counted as a failure.
        if (!hasRoute(s, name)) continue;
        Session session(s);
        session.atStage(n);
        if (!session.start()) return 1;
        // Drops text left by an earlier stage, which would otherwise be printed if this one merely
        // ends in the wrong scene.
        error.clear();
        const double cpu = cpuSeconds();
        if (!session.play(s, entryRoute(n), error) || !session.play(s, name, error) ||
            session.game.world().sceneName() != "GameOver") {
            std::printf("stage %d: planned game over not reached: %s\n", n, error.c_str());
            ++failures;
            continue;
        }
        std::printf("stage %d: game over reached as planned, %.0f ms of CPU\n", n,
                    (cpuSeconds() - cpu) * 1000.0);
        if (const int errors = session.reportErrors()) {
            std::printf("autoplay: %d errors logged on the way\n", errors);
            ++failures;
        }
    }
    std::printf("autoplay: %s\n", failures ? "FAILED" : "every route played");
    return failures ? 1 : 0;
}

namespace {

int monkeyIn(const Settings& s, int stage) {
    Session session(s);
    session.atStage(stage);
    if (!session.start()) return 1;
    // Into the stage the way a player gets there; the random taps begin in its Game scene.
    std::string error;
    if (!session.play(s, entryRoute(stage), error)) {
        std::printf("monkey: could not reach stage %d: %s\n", stage, error.c_str());
        return 1;
    }
    platform::World& w = session.game.world();
    // The same seed also goes to the world through the config, so one number sets both the game's
    // chances and the choice of taps.
    std::mt19937_64 random(s.seed);
    double lastTappable = w.time();
    uint64_t taps = 0;
    int stuck = 0;
    for (uint64_t frame = 0; frame < s.frames; ++frame) {
        // Passes 0, 6, 12 and so on look for something to tap; those between run one plain frame.
        if (frame % kTapEveryFrames != 0) {
            session.run.frame();
            continue;
        }
        // Gathered anew on each tapping pass, since the frames between may have changed the scene.
        std::vector<platform::BoxCollider*> targets = platform::tappableColliders(w);
        std::erase_if(targets, leavesTheStage);
        // Menu and help buttons may still be tapped, but they do not reset the clock. Once set,
        // stuck stays set: the message is printed once and the run fails even if the game later
        // moves on.
        if (std::any_of(targets.begin(), targets.end(), leadsOn))
            lastTappable = w.time();
        else if (w.time() - lastTappable >= kStuckSeconds && !stuck) {
            std::printf("monkey: stuck at frame %llu in scene %s: nothing leads on for %.0f s\n",
                        static_cast<unsigned long long>(frame), w.sceneName().c_str(),
                        kStuckSeconds);
            stuck = 1;
        }
        // Must come before the pick below, where the modulo would divide by zero.
        if (targets.empty()) {
            session.run.frame();
            continue;
        }
        platform::BoxCollider* target = targets[random() % targets.size()];
        // When the tap returns false a frame is run in its place, so game time moves on and the
        // stuck check can come due.
        if (!platform::tapObject(w, &target->gameObject(), session.run.frameTime()))
            session.run.frame();
        ++taps;
    }
    std::printf("monkey: seed %llu, stage %d, %llu frames, %llu taps, scene %s at the end\n",
                static_cast<unsigned long long>(s.seed), stage,
                static_cast<unsigned long long>(s.frames), static_cast<unsigned long long>(taps),
                w.sceneName().c_str());
    const int errors = session.reportErrors();
    if (errors) std::printf("monkey: %d errors logged\n", errors);
    return errors || stuck ? 1 : 0;
}

}  // namespace

int playMonkey(const Settings& s) {
    if (s.stage != kEveryStage) return monkeyIn(s, s.stage);
    int failures = 0;
    // Every stage is played even after one has failed; the sum only matters as zero or not.
    for (const StageEntry& stage : stageList()) failures += monkeyIn(s, stage.number);
    return failures ? 1 : 0;
}

}  // namespace autoplay
