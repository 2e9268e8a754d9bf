/*
 * Builds the world the engine tests run in: a temporary assets folder, script tables written as
 * text, and the real Game scene with its managers. The constructor provides the services and
 * registers the components before it creates the managers; a test then adds its tables and
 * settings and calls enter, which loads the scene and steps one frame. The lookups search the
 * current scene anew on each call and give null when a part is absent, so they can be used after a
 * scene change.
 */
#include "GameTestWorld.h"

#include <cstdlib>
#include <fstream>

#include "engine/EngineComponents.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiTestSupport.h"
#include "services/ServiceComponents.h"

namespace fs = std::filesystem;

namespace {
// An environment variable takes precedence over the path compiled in under the same name, so the
// tests can run against a source tree that has moved.
fs::path sourceAssets() {
    const char* dir = std::getenv("GENTOU_SOURCE_DIR");
    return fs::path(dir ? dir : GENTOU_SOURCE_DIR) / "assets";
}
}  // namespace

TestAssets::TestAssets(std::initializer_list<const char*> clips) {
    // mkdtemp writes the unique name over the X characters, so the path has to be in a string that
    // can be changed.
    std::string tmpl = (fs::temp_directory_path() / "gentou-engine-XXXXXX").string();
    root = mkdtemp(tmpl.data());
    const fs::path real = sourceAssets();
    fs::create_directories(root / "Resources" / "Audio");
    // Audio and CSV are left out because the test folder supplies its own. Audio is a real
    // directory, so the empty clips below are not written into the game's assets.
    for (const auto& entry : fs::directory_iterator(real / "Resources"))
        if (entry.path().filename() != "Audio" && entry.path().filename() != "CSV")
            fs::create_directory_symlink(entry.path(),
                                         root / "Resources" / entry.path().filename());
    fs::create_directory_symlink(real / "Scenes", root / "Scenes");
    for (const char* c : clips)
        std::ofstream(root / "Resources" / "Audio" / (std::string(c) + ".wav"));
}

TestAssets::~TestAssets() {
    std::error_code ec;
    // Removes the links without following them, so the game's own files stay. The error code keeps
    // a failed removal from throwing out of the destructor.
    fs::remove_all(root, ec);
}

// Fills gaps with empty cells: columns 0 "A" and 2 "B" become "A,,B". Cells are written without
// quotes, so a cell must not contain a comma.
std::string stageTable(std::initializer_list<TableRow> rows) {
    std::string text =
        "Text,Chara,Face,Pose,Hand,Save,Control,Effect,Sound,Speed,Chara2,Still,Bg,Music,Prompt,"
        "Person\r\n";
    for (const TableRow& row : rows) {
        // The map is sorted by column, so its last key is the last column given. An empty row
        // writes just the line end.
        const int last = row.empty() ? 0 : row.rbegin()->first;
        for (int c = 0; c <= last; ++c) {
            if (c) text += ',';
            auto it = row.find(c);
            if (it != row.end()) text += it->second;
        }
        // A line's last field is dropped by the reader; an empty last cell needs one more comma.
        if (!row.empty() && row.rbegin()->second.empty()) text += ',';
        text += "\r\n";
    }
    return text;
}

GameTestWorld::GameTestWorld() {
    w.provide<platform::AudioOutput>(&audio);
    w.provide<platform::PreferenceStore>(&store);
    w.provide<StageFactory>(&stages);
    platform::registerUiComponents(w.registry());
    registerServiceComponents(w.registry());
    registerEngineComponents(w.registry());
    for (int n = StageFactory::kFirstStage; n <= StageFactory::kLastStage; ++n)
        stages.add(n, [this](platform::SceneObject& o) -> StgBase* {
            // Runs when the scene asks for its stage, not here, so it picks up the values traits,
            // startRow and onStartStg have at that moment. It holds this, so the world object must
            // stay where it was built.
            auto* s = o.addComponent<TestStage>();
            s->traits = traits;
            s->startRow = startRow;
            s->onStartStg = onStartStg;
            ++stagesAdded;
            return s;
        });

    // The managers are the game's singletons: the newest test world owns them, so a test may
    // build a second world while the first is still alive (the first must then stay unused).
    AppManager::AppManagerInstance.reset();
    AudioManager::AudioManagerInstance.reset();
    PPManager::PPManagerInstance.reset();
    platform::SceneObject* a = w.createObject("AppManager");
    a->setTag("AppManager");
    app = a->addComponent<AppManager>();
    w.createObject("AudioManager")->addComponent<AudioManager>();
    pp = w.createObject("PPManager")->addComponent<PPManager>();
    // Scene changes stop in an empty loading scene.
    w.resources().addScene("Load", R"({"objects": []})");
    // Tables with a header and no rows, so a test that sets just a stage table still has all three
    // to load.
    w.resources().addText("CSV/common", stageTable({}));
    w.resources().addText("CSV/think", stageTable({}));
}

void GameTestWorld::setTables(int stage, const std::string& stageText) {
    w.resources().addText("CSV/stg" + std::to_string(stage), stageText);
}

void GameTestWorld::enter(int stage) {
    // Set before the scene loads, because the stage is chosen by this number while the scene
    // starts.
    app->iChallengeStgNum = stage;
    w.loadSceneNow("Game");
    run.frame();
}

GameManager* GameTestWorld::gm() const {
    platform::SceneObject* sm = w.find("SceneManager");
    return sm ? sm->getComponent<GameManager>() : nullptr;
}

TestStage* GameTestWorld::stage() const {
    platform::SceneObject* sm = w.find("SceneManager");
    return sm ? sm->getComponent<TestStage>() : nullptr;
}

TypingText* GameTestWorld::typer() const {
    GameManager* g = gm();
    return g && g->TyperManager ? g->TyperManager->getComponent<TypingText>() : nullptr;
}

platform::SceneObject* GameTestWorld::tap() const {
    GameManager* g = gm();
    return g ? g->C_TalkObj.goTap.get() : nullptr;
}

MyLib::BtnMng* GameTestWorld::tapButton() const {
    platform::SceneObject* t = tap();
    return t ? t->getComponent<MyLib::BtnMng>() : nullptr;
}

std::string GameTestWorld::shownText() const {
    GameManager* g = gm();
    platform::Label* l = g ? g->C_TalkObj.uilFullLabel.get() : nullptr;
    // Differs from an empty text, so a missing label cannot pass for a window with nothing in it.
    return l ? l->text() : std::string("(no label)");
}

int GameTestWorld::plays(const std::string& clip) const {
    int n = 0;
    // Counts starts alone; the recorder's other actions for the same clip are skipped.
    for (const auto& e : audio.eventsOf(clip))
        if (e.action == platform::headless::RecordingAudioOutput::Action::Play) ++n;
    return n;
}

bool GameTestWorld::tapTalk() {
    return platform::tapObject(w, tap(), kFrame);
}

bool GameTestWorld::untilIdle(double seconds) {
    return run.until(
        [&] {
            TypingText* t = typer();
            // A missing typewriter counts as idle, so waiting after the talk has closed returns at
            // once instead of using up the time.
            return !t || t->strMessageText.empty();
        },
        seconds);
}
