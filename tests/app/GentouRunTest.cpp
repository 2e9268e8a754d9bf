// Runs the real `gentou` executable as a player or a test script would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/store/FileStore.h"
#include "stages/StageList.h"
#include "tests/app/GentouProcess.h"

namespace fs = std::filesystem;
using apptest::gentou;
using apptest::Outcome;
using apptest::TempDir;

// The folder given is "saves" inside a fresh temporary folder, so it does not exist when the run
// starts and the run itself has to make it. The report and the store file are both checked,
// because a run could print a good summary and still write its saves somewhere else.
TEST(Gentou, HeadlessReachesTheTitleAndKeepsTheStoreInTheDataDir) {
    TempDir data;
    const fs::path saves = data.path / "saves";
    const Outcome r = gentou({"--headless", "--frames", "120", "--data-dir", saves.string()});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("120 frames"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("scene Title"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(", 0 errors logged"), std::string::npos) << r.output;
    // The ad settings' defaults are well formed: a plain launch offers videos and warns of nothing.
    EXPECT_EQ(r.output.find("[warning]"), std::string::npos) << r.output;

    // The quit call wrote the counters, into the folder asked for.
    ASSERT_TRUE(fs::is_regular_file(saves / "prefs.json")) << r.output;
    // gentou() returns after the process has ended, so this separate store loads what really
    // reached the disk. An error count of zero shows the file was read back whole, and the key
    // shows it was not just an empty store.
    platform::Log log;
    platform::FileStore store(saves / "prefs.json", log);
    EXPECT_TRUE(store.hasKey("ClearStgNum"));
    EXPECT_EQ(log.errorCount(), 0);
}

TEST(Gentou, HeadlessNeedsNoDisplay) {
    TempDir data;
    // The display variables go for this run only.
    std::vector<std::pair<std::string, std::string>> kept;
    // The values are copied into strings before unsetenv, since a pointer from getenv need not
    // stay valid once the environment changes. A variable that was not set is not kept, so it
    // stays unset afterwards.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name)) kept.emplace_back(name, v);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    const Outcome r = gentou({"--headless", "--seconds", "1", "--data-dir", data.path.string()});
    // The child inherits this process's environment, so the variables must be gone while it runs.
    // They are put back before the checks, which keeps later tests unaffected whatever the result.
    for (const auto& [name, value] : kept) setenv(name.c_str(), value.c_str(), 1);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("1.00 s of game time"), std::string::npos) << r.output;
}

TEST(Gentou, TheWindowSavesAScreenshotAndQuitsCleanly) {
    TempDir data;
    // SDL reads its drivers from these variables, which the child inherits. With them window mode
    // runs on a machine that has no display or sound device. They stay set for the rest of the
    // test process.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const fs::path picture = data.path / "title.png";
    const Outcome r = gentou(
        {"--frames", "30", "--screenshot", picture.string(), "--data-dir", data.path.string()});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::is_regular_file(picture)) << r.output;
    // The size is only a floor that rules out an empty or stub file; what the picture shows is not
    // compared.
    EXPECT_GT(fs::file_size(picture), 1000u);
    EXPECT_NE(r.output.find("window, 30 frames"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::is_regular_file(data.path / "prefs.json"))
        << "the window's quit writes the counters too";
}

TEST(Gentou, AScreenshotIntoAMissingFolderIsRefusedBeforeTheGameStarts) {
    TempDir data;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Two levels are missing. The message has to name the direct parent, "shots/deeper", while the
    // later check on "shots" proves that not even the outer level was made.
    const fs::path picture = data.path / "shots" / "deeper" / "title.png";
    const Outcome r = gentou(
        {"--frames", "30", "--screenshot", picture.string(), "--data-dir", data.path.string()});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("the folder " + picture.parent_path().string() + " does not exist"),
              std::string::npos)
        << r.output;
    EXPECT_FALSE(fs::exists(data.path / "shots")) << "no folder is made";
    EXPECT_EQ(r.output.find("frames"), std::string::npos) << "nothing played: " << r.output;
}

TEST(Gentou, BadOptionsExitWithUsageAndHelpDoesNot) {
    // Status 2 means the command line was refused. Status 1, expected elsewhere in these tests,
    // means the options were accepted but the run failed.
    const Outcome bad = gentou({"--frames", "lots"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.output.find("usage: gentou"), std::string::npos);
    const Outcome help = gentou({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--data-dir DIR"), std::string::npos);
}

TEST(Gentou, AMissingAssetsFolderFailsWithAReason) {
    TempDir data;
    // The data folder exists and can be used, so the missing assets path is the one thing left to
    // stop this run.
    const Outcome r = gentou({"--headless", "--frames", "5", "--assets",
                              (data.path / "nothing").string(), "--data-dir", data.path.string()});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("Launch"), std::string::npos) << r.output;
}

TEST(Gentou, AutoplayPlaysEveryRouteAndReportsEachStage) {
    const Outcome r = gentou({"--autoplay", "route"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("stage 1: cleared in"), std::string::npos) << r.output;
    // A route may lead to a game over on purpose. Reaching it counts as success, so the exit
    // status is still 0.
    EXPECT_NE(r.output.find("stage 1: game over reached as planned"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("every route played"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("[warning]"), std::string::npos) << r.output;
}

TEST(Gentou, AutoplayFailsOnARouteThatCannotBePlayed) {
    TempDir routes;
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // child reads it. Its first line is a valid step and the second names a missing button, hence
    // the ":2:" in the expected message.
    std::ofstream(routes.path / "new-game.route") << "scene Title\ntap NoSuchButton\n";
    const Outcome r = gentou({"--autoplay", "route", "--routes", routes.path.string()});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("new-game.route:2: tap NoSuchButton"), std::string::npos) << r.output;
}

TEST(Gentou, TheMonkeyTapsAtRandomInsideTheStageAndFindsNothingWrong) {
    // Without --stage the monkey plays stage 1, as the expected report line shows. The fixed seed
    // keeps the taps the same from run to run.
    const Outcome r = gentou({"--autoplay", "monkey", "--seed", "3", "--frames", "3000"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("monkey: seed 3, stage 1, 3000 frames"), std::string::npos) << r.output;
    const Outcome all =
        gentou({"--autoplay", "monkey", "--stage", "all", "--seed", "3", "--frames", "600"});
    EXPECT_EQ(all.status, 0) << all.output;
    // The expected lines come from the registered stages, so a new stage is covered without a
    // change here. --frames counts for each stage separately: stage 2 must report "monkey: seed 3,
    // stage 2, 600 frames", not a share of 600.
    for (const StageEntry& stage : stageList())
        EXPECT_NE(all.output.find("monkey: seed 3, stage " + std::to_string(stage.number) +
                                  ", 600 frames"),
                  std::string::npos)
            << "every registered stage in turn\n"
            << all.output;
    const Outcome bad = gentou({"--autoplay", "monkey", "--seconds", "3"});
    EXPECT_EQ(bad.status, 2) << "the monkey counts frames";
}
