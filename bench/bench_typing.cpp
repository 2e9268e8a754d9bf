// What a frame of the game costs headless while a talk line types, for a line of 3,000 bytes
// and for lines of 1,000,000 bytes and 10 MB: the typewriter keeps its place, so the long lines
// must cost about what the short one does.
#include <time.h>

#include <cstdio>
#include <string>

#include "app/HeadlessGame.h"
#include "engine/GameManager.h"
#include "engine/StageFactory.h"
#include "engine/StgBase.h"
#include "engine/TypingText.h"
#include "services/AppManager.h"

namespace {

constexpr int kFrames = 600;       // frames measured from a line's first one
constexpr double kTarget = 1.5;    // a long line's frame, at most this many times a short one's
constexpr double kGameFade = 6.0;  // a new stage fades in from black over 5 s

// Plays what the bench asks of it and nothing of its own.
class BenchStage : public StgBase {};

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A stage table whose row 1 is the given line at the normal speed.
std::string talkTable(const std::string& line) {
    return "Text,Chara,Face,Pose,Hand,Save,Control,Effect,Sound,Speed,Chara2,Still,Bg,Music,"
           "Prompt,Person\r\n" +
           line + ",1,,,,,,,,,,,,,,,\r\n";
}

std::string lineOf(size_t bytes) {
    static const std::string kPhrase = "白ウサギが倒れている。@そばには割れた懐中時計。";
    std::string s;
    s.reserve(bytes + kPhrase.size());
    while (s.size() < bytes) s += kPhrase;
    return s;
}

// CPU per frame over the first kFrames frames of the line, or a negative value on failure.
double usPerFrame(const std::string& line) {
    Game::Config c;
    c.assets = GENTOU_ASSETS_DIR;
    c.echoLog = false;
    HeadlessGame h(c);
    std::string error;
    if (!h.game.start(error)) {
        std::fprintf(stderr, "bench_typing: %s\n", error.c_str());
        return -1;
    }
    platform::World& w = h.game.world();
    for (int i = 0; i < 100000 && !(w.sceneName() == "Title" && !w.pendingScene()); ++i)
        h.run.frame();
    StageFactory stages;
    stages.add<BenchStage>(1);
    w.provide<StageFactory>(&stages);
    w.resources().addText("CSV/stg1", talkTable(line));
    AppManager::instance()->iChallengeStgNum = 1;
    AppManager::instance()->changeSceneThroughLoad("Game");
    for (int i = 0; i < 100000 && (w.sceneName() != "Game" || w.pendingScene()); ++i) h.run.frame();
    const double end = w.time() + kGameFade;
    while (w.time() < end) h.run.frame();
    auto* stage = w.findComponent<BenchStage>();
    auto* gm = w.findComponent<GameManager>();
    auto* typer = gm && gm->TyperManager ? gm->TyperManager->getComponent<TypingText>() : nullptr;
    if (!stage || !typer) {
        std::fprintf(stderr, "bench_typing: the Game scene has no stage or typewriter\n");
        return -1;
    }
    stage->ctrlTalk(1);
    const double before = threadCpuMs();
    for (int i = 0; i < kFrames; ++i) h.run.frame();
    const double us = (threadCpuMs() - before) * 1e3 / kFrames;
    if (typer->strMessageText.size() < line.size() / 2 || typer->iTextQLen < 10) {
        std::fprintf(stderr, "bench_typing: the line did not start typing\n");
        return -1;
    }
    return us;
}

}  // namespace

int main() {
    const double shortLine = usPerFrame(lineOf(3000));
    const double million = usPerFrame(lineOf(1000000));
    const double tenMb = usPerFrame(lineOf(10 * 1024 * 1024));
    if (shortLine <= 0 || million <= 0 || tenMb <= 0) return 1;
    std::printf("typing short line: %.1f us CPU per frame while a 3000-byte line types\n",
                shortLine);
    bool ok = true;
    for (auto [name, us] : {std::pair{"1000000 bytes", million}, std::pair{"10 MB", tenMb}}) {
        const bool met = us <= shortLine * kTarget;
        std::printf(
            "typing long line: %.1f us CPU per frame while a %s line types, %.2fx the short "
            "line  [target <= %.1fx]  %s\n",
            us, name, us / shortLine, kTarget, met ? "ok" : "MISSED");
        ok = ok && met;
    }
    return ok ? 0 : 1;
}
