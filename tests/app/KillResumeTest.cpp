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
#include "stages/common/StageFrame.h"
#include "tests/app/GentouProcess.h"

namespace fs = std::filesystem;
using apptest::sourceDir;

namespace {

// Starts `gentou --autoplay route` over the folder, kills it after the delay, waits for it.
// True when it was killed (rather than finished first).
bool killDuring(const fs::path& data, std::chrono::microseconds delay) {
    const pid_t pid = apptest::spawnGentou({"--autoplay", "route", "--data-dir", data.string()});
    if (pid < 0) return false;
    std::this_thread::sleep_for(delay);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status);
}

}  // namespace

TEST(KillResume, AKilledStageResumesAtASavePointItWrote) {
    int resumed = 0;
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE("kill " + std::to_string(i));
        const apptest::TempDir data;
        const fs::path& dir = data.path;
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
            // Every stage keeps its save points and the row its resume went back to in its
            // frame.
            auto* stage = sm ? sm->getComponent<StageFrame>() : nullptr;
            ASSERT_NE(stage, nullptr) << "scene " << game.world().sceneName() << ", stage "
                                      << game.store().getInt("ChallengeStgNum") << ", cleared "
                                      << game.store().getInt("ClearStgNum");
            EXPECT_EQ(stage->iFirstStartFlg, 1);
            const std::vector<int>& savePoints = stage->iMaxSavePoint;
            const int row = stage->iTalkSaveLastNum;
            EXPECT_NE(std::find(savePoints.begin(), savePoints.end(), row), savePoints.end())
                << row;
            EXPECT_EQ(game.store().getInt("Talk" + std::to_string(row)), row);
            run.seconds(2);
            ++resumed;
        }
        EXPECT_EQ(game.world().log().errorCount(), 0);
    }
    RecordProperty("resumed", resumed);
}
