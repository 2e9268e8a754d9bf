// Start-up and running costs of the desktop game:
//   - time from process start to the first drawn frame of the title (target: 300 ms),
//   - resident memory once the Game scene stands (target: 48 MB),
//   - CPU time of the main thread per frame while a talk line types (target: 2 ms).
// The first is measured from outside: the program starts itself again and times the child
// from the moment it is spawned to the moment it reports its first title frame. By default it
// runs on SDL's window-less video driver and silent audio driver (no display needed); --display
// uses the real ones.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/Game.h"
#include "engine/GameManager.h"
#include "engine/StageFactory.h"
#include "engine/StgBase.h"
#include "engine/TypingText.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "services/AppManager.h"

extern char** environ;

namespace {

constexpr double kStartupTargetMs = 300.0;
constexpr double kMemoryTargetMb = 48.0;
constexpr double kFrameCpuTargetMs = 2.0;
constexpr int kStartupRuns = 5;
constexpr float kFrame = 1.0f / 60.0f;
constexpr double kGameFadeSeconds = 6.0;  // a new stage fades in from black over 5 s
constexpr const char* kChildFlag = "--child";
constexpr const char* kTitleReady = "title\n";

// A long line of the kind the stages type, at the normal speed.
constexpr const char* kTalkTable =
    "Text,Chara,Face,Pose,Hand,Save,Control,Effect,Sound,Speed,Chara2,Still,Bg,Music,Prompt,"
    "Person\r\n"
    "視聴覚室の床に、白ウサギが倒れている。@そばには割れた懐中時計と、乾いた紅茶の染み。@"
    "誰かが、ここで何かを隠そうとしたのだろうか……。,1,,,,,,,,,,,bg_sityoukakusitu3,,,,\r\n";

// Plays what the bench asks of it and nothing of its own.
class BenchStage : public StgBase {};

std::string assetsDir() {
    return GENTOU_ASSETS_DIR;
}

double residentMb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return -1;
}

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

const char* verdict(bool ok) {
    return ok ? "ok" : "MISSED";
}

struct GameWindow {
    std::unique_ptr<Game> game;
    std::unique_ptr<platform::sdl::SdlBackend> backend;

    bool open(std::string& error) {
        Game::Config c;
        c.assets = assetsDir();
        c.echoLog = false;
        game = std::make_unique<Game>(c);
        platform::sdl::BackendOptions o;
        o.windowWidth = static_cast<int>(platform::UiCamera::kCanvasWidth * 0.75f);
        o.windowHeight = static_cast<int>(platform::UiCamera::kCanvasHeight * 0.75f);
        o.spritesDir = c.assets / "Sprites";
        o.looksDir = c.assets / "Looks";
        o.fixedFrameTime = kFrame;
        o.paceFrames = false;
        backend = platform::sdl::SdlBackend::open(game->world(), o, error);
        if (!backend) return false;
        game->useBackend(backend->audio(), backend->device());
        return game->start(error);
    }
    ~GameWindow() { backend.reset(); }
};

// The child: report the first title frame on `fd`, then (once) the running costs.
int child(int fd, bool measureRunning) {
    GameWindow g;
    std::string error;
    if (!g.open(error)) {
        std::fprintf(stderr, "bench_startup: %s\n", error.c_str());
        return 1;
    }
    platform::World& w = g.game->world();
    while (!(w.sceneName() == "Title" && !w.pendingScene())) g.backend->frame();
    g.backend->frame();  // the first frame drawn with the title standing
    if (write(fd, kTitleReady, std::char_traits<char>::length(kTitleReady)) < 0) return 1;
    close(fd);
    if (!measureRunning) return 0;

    StageFactory stages;
    stages.add<BenchStage>(1);
    w.provide<StageFactory>(&stages);
    w.resources().addText("CSV/stg1", kTalkTable);
    AppManager::instance()->iChallengeStgNum = 1;
    AppManager::instance()->changeSceneThroughLoad("Game");
    while (w.sceneName() != "Game" || w.pendingScene()) g.backend->frame();
    const double end = w.time() + kGameFadeSeconds;
    while (w.time() < end) g.backend->frame();
    const double rss = residentMb();
    std::printf("memory: %.1f MB resident on the Game scene  [target <= %.0f MB]  %s\n", rss,
                kMemoryTargetMb, verdict(rss >= 0 && rss <= kMemoryTargetMb));

    auto* stage = w.findComponent<BenchStage>();
    auto* gm = w.findComponent<GameManager>();
    // The typewriter's object is shown only while a talk runs.
    auto* typer = gm && gm->TyperManager ? gm->TyperManager->getComponent<TypingText>() : nullptr;
    if (!stage || !typer) {
        std::fprintf(stderr, "bench_startup: the Game scene has no stage or typewriter\n");
        return 1;
    }
    stage->ctrlTalk(1);
    int frames = 0;
    const double before = threadCpuMs();
    while (!typer->strMessageText.empty()) {
        g.backend->frame();
        ++frames;
    }
    const double perFrame = (threadCpuMs() - before) / frames;
    std::printf(
        "typing: %.2f ms CPU per frame over %d frames while a line types  [target %.0f ms]  %s\n",
        perFrame, frames, kFrameCpuTargetMs, verdict(perFrame < kFrameCpuTargetMs));
    std::fflush(stdout);
    return perFrame < kFrameCpuTargetMs && rss <= kMemoryTargetMb ? 0 : 3;
}

// Spawns the child and returns the milliseconds to its first title frame (negative: failed).
double timeChild(const char* self, bool measureRunning, int& childStatus) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    std::string fdText = std::to_string(fds[1]);
    std::string flag = kChildFlag;
    std::string running = measureRunning ? "1" : "0";
    std::string program = self;
    char* argv[] = {program.data(), flag.data(), fdText.data(), running.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return -1;
    }
    char buf[16];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    const auto ready = std::chrono::steady_clock::now();
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    childStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (n <= 0) return -1;
    return std::chrono::duration<double, std::milli>(ready - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::string_view(argv[1]) == kChildFlag)
        return child(std::atoi(argv[2]), std::string_view(argv[3]) == "1");

    const bool display = argc >= 2 && std::string_view(argv[1]) == "--display";
    if (!display) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    std::vector<double> times;
    int status = 0;
    for (int i = 0; i < kStartupRuns; ++i) {
        int childStatus = 0;
        // The last run also measures the Game scene.
        const double ms = timeChild("/proc/self/exe", i == kStartupRuns - 1, childStatus);
        if (ms < 0 || (i < kStartupRuns - 1 && childStatus != 0)) {
            std::fprintf(stderr, "bench_startup: the game did not reach its title\n");
            return 1;
        }
        times.push_back(ms);
        if (i == kStartupRuns - 1) status = childStatus;
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf(
        "startup: first title frame %.0f ms after process start (median of %d, fastest %.0f, "
        "slowest "
        "%.0f)  [target %.0f ms]  %s\n",
        median, kStartupRuns, times.front(), times.back(), kStartupTargetMs,
        verdict(median <= kStartupTargetMs));
    return median <= kStartupTargetMs && status == 0 ? 0 : 1;
}
