// One game per data folder, and a data folder that cannot be written stops the game at start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/Game.h"
#include "platform/store/FileStore.h"
#include "platform/store/FolderLock.h"
#include "tests/app/GentouProcess.h"

namespace fs = std::filesystem;
using apptest::gentou;
using apptest::Outcome;
using apptest::readBytes;
using apptest::sourceDir;
using apptest::spawnGentou;
using apptest::TempDir;

namespace {

// What a save or a stray file would change: the store's bytes and inode, the folder's names.
struct Snapshot {
    std::string bytes, names;
    ino_t inode = 0;
    explicit Snapshot(const fs::path& dir) {
        bytes = readBytes(dir / "prefs.json");
        struct stat st {};
        if (stat((dir / "prefs.json").c_str(), &st) == 0) inode = st.st_ino;
        for (const auto& e : fs::directory_iterator(dir))
            names += e.path().filename().string() + " ";
    }
    bool operator==(const Snapshot&) const = default;
};

// Kills the process at the end of the scope unless it was waited for already.
struct Reaper {
    pid_t pid;
    ~Reaper() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
};

void writeProgress(const fs::path& dir, int cleared, int next) {
    platform::Log log;
    platform::FileStore store(dir / "prefs.json", log);
    store.setInt("ClearStgNum", cleared);
    store.setInt("ChallengeStgNum", next);
    ASSERT_TRUE(store.save());
}

}  // namespace

TEST(DataFolder, ASecondGameOverTheFolderSaysItIsInUseAndLeavesTheStoreAlone) {
    TempDir data;
    writeProgress(data.path, 2, 3);
    const std::string dir = data.path.string();

    // The first game sits on the title until it is killed.
    const pid_t first =
        spawnGentou({"--headless", "--frames", "4000000000", "--data-dir", dir}, -1);
    ASSERT_GT(first, 0);
    Reaper reaper{first};
    const fs::path lockFile = data.path / std::string(platform::kLockFileName);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (readBytes(lockFile) != std::to_string(first) + "\n" &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(readBytes(lockFile), std::to_string(first) + "\n")
        << "the first game took the folder";
    // Let it reach the title, then hold it still so that only the second game could change files.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(first, SIGSTOP);
    const Snapshot before(data.path);

    const std::vector<std::vector<std::string>> seconds = {
        {"--headless", "--frames", "5", "--data-dir", dir},
        {"--autoplay", "route", "--data-dir", dir},
    };
    for (const auto& args : seconds) {
        SCOPED_TRACE(args.front());
        const Outcome r = gentou(args);
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find("data folder '" + dir + "' is in use"), std::string::npos)
            << r.output;
        EXPECT_NE(r.output.find("pid " + std::to_string(first)), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("frames,"), std::string::npos) << "it did not play\n" << r.output;
        EXPECT_TRUE(Snapshot(data.path) == before) << "the second game changed nothing";
    }

    // The lock dies with the process that held it.
    kill(first, SIGKILL);
    ASSERT_EQ(waitpid(first, nullptr, 0), first);
    reaper.pid = 0;
    const Outcome after = gentou({"--headless", "--frames", "5", "--data-dir", dir});
    EXPECT_EQ(after.status, 0) << after.output;
    platform::Log log;
    platform::FileStore store(data.path / "prefs.json", log);
    EXPECT_EQ(store.getInt("ClearStgNum"), 2) << "no progress lost";
    EXPECT_EQ(store.getInt("ChallengeStgNum"), 3);
}

TEST(DataFolder, ASecondGameInOneProcessDoesNotStartOrReadTheStore) {
    TempDir data;
    writeProgress(data.path, 2, 3);
    Game::Config c;
    c.assets = sourceDir() / "assets";
    c.storeFile = data.path / "prefs.json";
    c.echoLog = false;
    Game first(c);
    EXPECT_TRUE(first.dataFolderError().empty()) << first.dataFolderError();
    EXPECT_EQ(first.store().getInt("ClearStgNum"), 2);
    const Snapshot before(data.path);
    {
        Game second(c);
        std::string error;
        EXPECT_FALSE(second.start(error));
        EXPECT_NE(error.find("in use"), std::string::npos) << error;
        EXPECT_EQ(error, second.dataFolderError());
        EXPECT_TRUE(second.store().keys().empty()) << "the folder's store was not read";
        second.store().setInt("ClearStgNum", 0);
        EXPECT_FALSE(second.saveStore()) << "a save with no folder is no success";
    }
    EXPECT_TRUE(Snapshot(data.path) == before);
    EXPECT_TRUE(first.saveStore());
}

TEST(DataFolder, AFolderThatCannotBeWrittenStopsEveryModeAtStartWithTheReason) {
    TempDir data;
    const fs::path file = data.path / "file";
    std::ofstream(file) << "not a folder";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Paths that not even root can make into a folder.
    const struct {
        fs::path dir;
        const char* reason;
    } folders[] = {
        {file / "saves", "Not a directory"},
        {file, "Not a directory"},
    };
    const std::vector<std::vector<std::string>> modes = {
        {"--headless", "--frames", "5"},
        {"--frames", "5"},  // the window: refused before it opens
        {"--autoplay", "route"},
    };
    for (const auto& f : folders) {
        for (std::vector<std::string> args : modes) {
            SCOPED_TRACE(f.dir.string() + " " + args.front());
            args.insert(args.end(), {"--data-dir", f.dir.string()});
            const Outcome r = gentou(args);
            EXPECT_EQ(r.status, 1) << r.output;
            EXPECT_NE(r.output.find("data folder '" + f.dir.string() + "'"), std::string::npos)
                << r.output;
            EXPECT_NE(r.output.find(f.reason), std::string::npos) << r.output;
            EXPECT_EQ(r.output.find("frames,"), std::string::npos) << "it did not play on";
        }
    }
    EXPECT_EQ(readBytes(file), "not a folder");
}

TEST(DataFolder, ARunWhoseLastSaveFailsExitsWithAnError) {
    TempDir data;
    // A store that cannot be read and cannot be moved aside is never saved over, so every save
    // of this run fails (for root too).
    fs::create_directories(data.path / "prefs.json" / "keep");
    std::ofstream(data.path / "prefs.json.corrupt") << "older";
    for (int n = 1; n < 1000; ++n)
        std::ofstream(data.path / ("prefs.json.corrupt." + std::to_string(n))) << "older";
    const Outcome r = gentou({"--headless", "--frames", "60", "--data-dir", data.path.string()});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("gentou: the last save failed"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::is_directory(data.path / "prefs.json" / "keep"));
}
