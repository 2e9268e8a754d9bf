// The game killed at any moment of a stage keeps a store that loads, and a new start resumes at
// a save point the stage had written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/HeadlessGame.h"
#include "engine/StgBase.h"
#include "platform/store/FileStore.h"
#include "stages/investigation/Stg1.h"
#include "stages/trial/Stg2.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

fs::path sourceDir() {
    const char* dir = std::getenv("GENTOU_SOURCE_DIR");
    return fs::path(dir ? dir : GENTOU_SOURCE_DIR);
}

// Starts `gentou --autoplay route` over the folder, kills it after the delay, waits for it.
// True when it was killed (rather than finished first).
bool killDuring(const fs::path& data, std::chrono::microseconds delay) {
    std::vector<std::string> owned{GENTOU_BINARY, "--autoplay", "route", "--data-dir",
                                   data.string()};
    std::vector<char*> argv;
    for (std::string& a : owned) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    std::this_thread::sleep_for(delay);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status);
}

// The save points of the stage the Game scene plays, and the row its resume went back to.
bool resumedRow(StgBase* stage, std::vector<int>& savePoints, int& row) {
    if (auto* s1 = dynamic_cast<Stg1*>(stage)) {
        savePoints = s1->iMaxSavePoint;
        row = s1->iTalkSaveLastNum;
        return true;
    }
    if (auto* s2 = dynamic_cast<Stg2*>(stage)) {
        savePoints = s2->iMaxSavePoint;
        row = s2->iTalkSaveLastNum;
        return true;
    }
    return false;
}

}  // namespace

TEST(KillResume, AKilledStageResumesAtASavePointItWrote) {
    int resumed = 0;
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE("kill " + std::to_string(i));
        std::string tmpl = (fs::temp_directory_path() / "gentou-kill-XXXXXX").string();
        const fs::path dir = mkdtemp(tmpl.data());
        const fs::path file = dir / "prefs.json";
        // Spread over the start, the opening, stage 1 and the way into stage 2 (slower builds
        // reach less of it).
        killDuring(dir, std::chrono::microseconds(2000 + i * 6000));

        Game::Config c;
        c.assets = sourceDir() / "assets";
        c.storeFile = file;
        c.echoLog = false;
        HeadlessGame h(c);
        Game& game = h.game;
        platform::headless::HeadlessRunner& run = h.run;
        autoplay::RoutePlayer& player = h.player;
        std::string error;
        ASSERT_TRUE(game.start(error)) << error;
        EXPECT_EQ(game.world().log().errorCount(), 0) << "the store loads whole";
        const bool inStage = game.store().hasKey("Start");
        run.frame();
        if (inStage) {
            ASSERT_TRUE(player.untilScene("Title"));
            ASSERT_TRUE(player.tapWhenTappable("UI Root/Panel01/StartButton"));
            ASSERT_TRUE(player.untilScene("Game"));
            run.frame();
            platform::SceneObject* sm = game.world().find("SceneManager");
            auto* stage = sm ? sm->getComponent<StgBase>() : nullptr;
            std::vector<int> savePoints;
            int row = -1;
            ASSERT_TRUE(resumedRow(stage, savePoints, row))
                << "scene " << game.world().sceneName() << ", stage "
                << game.store().getInt("ChallengeStgNum") << ", cleared "
                << game.store().getInt("ClearStgNum");
            EXPECT_EQ(stage->iFirstStartFlg, 1);
            EXPECT_NE(std::find(savePoints.begin(), savePoints.end(), row), savePoints.end())
                << row;
            EXPECT_EQ(game.store().getInt("Talk" + std::to_string(row)), row);
            run.seconds(2);
            ++resumed;
        }
        EXPECT_EQ(game.world().log().errorCount(), 0);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    RecordProperty("resumed", resumed);
}
