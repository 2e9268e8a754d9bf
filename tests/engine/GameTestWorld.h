#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>

#include "TestStage.h"
#include "engine/GameManager.h"
#include "engine/ScriptColumns.h"
#include "engine/StageFactory.h"
#include "engine/TypingText.h"
#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/backend/headless/RecordingAudioOutput.h"
#include "platform/core/World.h"
#include "platform/store/MemoryStore.h"
#include "services/AppManager.h"
#include "services/AudioManager.h"
#include "services/PPManager.h"
#include "services/lib/BtnMng.h"

// An assets folder for one test: the game's own Resources (but its script tables: each test
// brings its own) and Scenes, linked, not copied, and empty clip files for the sounds a test
// listens for (the headless output never decodes them).
struct TestAssets {
    std::filesystem::path root;
    explicit TestAssets(std::initializer_list<const char*> clips);
    ~TestAssets();
};

// One stage-table row: column (ScriptColumn::kColText ...) to cell. Columns left out between two
// given ones are empty strings; columns after the last given one are absent.
using TableRow = std::map<int, std::string>;
// A stage table with the 16-column header, CR LF line ends, rows 1.. as given.
std::string stageTable(std::initializer_list<TableRow> rows);

// The real Game scene with the persistent managers beside it, an in-memory store, a recording
// audio output and a stage factory that adds TestStage for every stage number. Each test builds
// its own; nothing is shared but the game's manager singletons, which the newest world takes.
struct GameTestWorld {
    // 1/32 s is exact in binary, so typing steps of 0.1 s land on whole frames (every 4th).
    static constexpr float kFrame = 1.0f / 32.0f;

    TestAssets assets{"button", "cancel", "get", "idou", "tansaku"};
    platform::World w{platform::WorldConfig{assets.root, 1}};
    platform::headless::RecordingAudioOutput audio{w};
    platform::MemoryStore store;
    StageFactory stages;
    platform::headless::HeadlessRunner run{w, kFrame};
    platform::Ref<AppManager> app;
    platform::Ref<PPManager> pp;
    // Row StartStg shows (0: none) and what else it does; set before enter().
    int startRow = 0;
    std::function<void(TestStage&)> onStartStg;
    // The rules every stage the factory adds starts with; set before enter().
    StageTraits traits;
    // Stages the factory has added so far.
    int stagesAdded = 0;

    GameTestWorld();

    // The three tables the stage loads ("CSV/stg"+n is set for the given stage number).
    void setTables(int stage, const std::string& stageText);
    // Loads the Game scene with the stage number and steps its first frame.
    void enter(int stage);

    GameManager* gm() const;
    TestStage* stage() const;
    TypingText* typer() const;
    platform::SceneObject* tap() const;
    MyLib::BtnMng* tapButton() const;
    std::string shownText() const;
    // Play events of the clip so far.
    int plays(const std::string& clip) const;
    // Taps the talk window's tap area through the UI camera (one frame). False if nothing
    // reached it (hidden, covered).
    bool tapTalk();
    // Steps until the typewriter is idle (at most `seconds`).
    bool untilIdle(double seconds = 10.0);
};
