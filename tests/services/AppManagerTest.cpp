/*
 * Loads a small launch scene with AppManager, AudioManager and PPManager into a headless world and
 * checks button sounds, the vibration toggle, scene changes and what is written on quit. AppWorld
 * provides the recorders and the store first, then loads the scene and runs one frame, because the
 * managers look for their services and register sounds at start-up. The tests then act through the
 * AppManager instance and read the results from the recorders, the log, the store and the scene
 * name. The managers outlive scene loads, which the scene change and duplicate tests rely on.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/backend/headless/RecordingAudioOutput.h"
#include "platform/backend/headless/RecordingDevice.h"
#include "platform/core/World.h"
#include "platform/store/MemoryStore.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiComponents.h"
#include "services/AppManager.h"
#include "services/AudioManager.h"
#include "services/PPManager.h"
#include "services/ServiceComponents.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Assets with the two button sounds, so plays are recorded.
struct SoundAssets {
    // The process id keeps test programs that run at the same time apart. Within one process the
    // path is the same each time, so two of these must not be alive together.
    fs::path root = fs::temp_directory_path() / ("gentou-app-" + std::to_string(::getpid()));
    SoundAssets() {
        fs::create_directories(root / "Resources/Audio");
        // Four bytes hold no samples, but the files exist under the names the manager asks for,
        // and plays of them are recorded.
        for (const char* n : {"button", "cancel"})
            std::ofstream(root / "Resources/Audio" / (std::string(n) + ".wav")) << "RIFF";
    }
    ~SoundAssets() { fs::remove_all(root); }
};

// The launch scene's managers in a headless world.
struct AppWorld {
    // Declared before the world, so the folder exists when the world gets its root and is deleted
    // only after the world is gone.
    SoundAssets assets;
    World w{WorldConfig{assets.root, 1}};
    headless::HeadlessRunner run{w};
    MemoryStore store;
    headless::RecordingAudioOutput audio{w};
    headless::RecordingDevice device{w.log()};
    AppManager* app = nullptr;
    PPManager* pp = nullptr;

    // Services and component types go in before the scene loads, since the scene's JSON names
    // types that must already be registered.
    AppWorld() {
        w.provide<PreferenceStore>(&store);
        w.provide<AudioOutput>(&audio);
        w.provide<Device>(&device);
        registerUiComponents(w.registry());
        registerServiceComponents(w.registry());
        w.resources().addScene("Boot", R"({"objects": [
            {"name": "AppManager", "tag": "AppManager", "components": [{"type": "AppManager"}]},
            {"name": "AudioManager", "components": [{"type": "AudioManager"}]},
            {"name": "PPManager", "components": [{"type": "PPManager"}]},
            {"name": "vibe", "components": [{"type": "Sprite", "spriteName": "vibe_on"}]}]})");
        w.resources().addScene("Load", R"({"objects": [
            {"name": "SceneManager", "tag": "SceneManager", "components": [{"type": "LoadManager"}]}]})");
        w.resources().addScene("GameResult", R"({"objects": [{"name": "ResultRoot"}]})");
        w.loadSceneNow("Boot");
        app = AppManager::instance();
        pp = PPManager::instance();
        run.frame();  // first frame: the button sounds are registered
    }
    // Counts Play events only; the recorder also lists other actions, such as stops, for the same
    // clip.
    int plays(const char* clip) const {
        int n = 0;
        for (const auto& e : audio.eventsOf(clip))
            if (e.action == headless::RecordingAudioOutput::Action::Play) ++n;
        return n;
    }
};

}  // namespace

TEST(AppManager, RegistersTheButtonSoundsOnItsFirstFrame) {
    AppWorld t;
    ASSERT_TRUE(t.app);
    for (const char* name : {"button", "cancel"}) {
        const SoundClass* slot = AudioManager::instance()->findSlot(name);
        ASSERT_TRUE(slot) << name;
        EXPECT_EQ(slot->enSoundType, enumSoundType::SE);
        ASSERT_TRUE(slot->ASource);
        // The slot has an audio source only because SoundAssets made a file for this name.
        EXPECT_FLOAT_EQ(slot->ASource->volume(), AppManager::kButtonVolume);
    }
}

TEST(AppManager, VibrationToggleBothWays) {
    AppWorld t;
    auto* sprite = t.w.find("vibe")->getComponent<Sprite>();
    // The sprite's name decides the direction: from vibe_on the call switches off, plays the
    // cancel sound and doesn't vibrate.
    t.app->setVibeOn();
    EXPECT_EQ(sprite->spriteName(), "vibe_off");
    EXPECT_FALSE(t.app->bVibeStatus);
    EXPECT_EQ(t.plays("cancel"), 1);
    EXPECT_EQ(t.device.vibrations(), 0);

    t.app->setVibeOn();
    EXPECT_EQ(sprite->spriteName(), "vibe_on");
    EXPECT_TRUE(t.app->bVibeStatus);
    EXPECT_EQ(t.plays("button"), 1);
    EXPECT_EQ(t.device.vibrations(), 1);

    // Any other sprite: nothing at all.
    sprite->setSpriteName("vibe_broken");
    // With an unknown sprite name the call matches neither direction, so the flag stays true and
    // the total stays at the one button and one cancel play from before.
    t.app->setVibeOn();
    EXPECT_TRUE(t.app->bVibeStatus);
    EXPECT_EQ(t.plays("button") + t.plays("cancel"), 2);

    // chkVibe writes the sprite from the flag.
    t.app->bVibeStatus = false;
    t.app->chkVibe();
    EXPECT_EQ(sprite->spriteName(), "vibe_off");
}

TEST(AppManager, SceneChangePassesThroughLoadWhichLogsTheTarget) {
    AppWorld t;
    // The target is stored first and the Load scene requested; the change itself happens in the
    // next frame.
    t.app->changeSceneThroughLoad("GameResult");
    EXPECT_EQ(t.app->strLoadScene, "GameResult");
    t.run.frame();
    EXPECT_EQ(t.w.sceneName(), "Load");
    t.run.frame();  // LoadManager's first frame asks for the target
    EXPECT_TRUE(t.w.log().contains("Load Start => GameResult"));
    EXPECT_EQ(t.w.sceneName(), "GameResult");
    EXPECT_EQ(AppManager::instance(), t.app) << "kept across both loads";
    EXPECT_TRUE(t.w.find("AudioManager"));
}

TEST(AppManager, ButtonFormLoadsTheNamedSceneDirectly) {
    AppWorld t;
    // Sent as a message, the way a button calls it, with the scene name as the only argument.
    t.w.find("AppManager")->sendMessage("setMoveScene", Args{"GameResult"});
    t.run.frame();
    EXPECT_EQ(t.w.sceneName(), "GameResult");
    EXPECT_FALSE(t.w.log().contains("Load Start"));
    // Without an argument there is no scene to load, and that is logged as the single error.
    t.w.find("AppManager")->sendMessage("setMoveScene", Args{});
    EXPECT_EQ(t.w.log().errorCount(), 1);
}

TEST(AppManager, QuitWritesTheCountersAndSkipsAZeroStage) {
    {
        AppWorld t;
        t.pp->iClearStgNum = 4;
        t.app->iChallengeStgNum = 0;
        // The stored 7 stands for an earlier run: if the zero were written on quit, it would be
        // lost.
        t.store.setInt("ChallengeStgNum", 7);
        t.w.applicationQuit();
        EXPECT_EQ(t.store.getInt("ClearStgNum"), 4);
        EXPECT_EQ(t.store.getInt("ChallengeStgNum"), 7) << "stage 0 is not written";
    }
    {
        // The block above has ended, so its world and its sound folder are gone before this one
        // makes the same folder again.
        AppWorld t;
        t.app->iChallengeStgNum = 5;
        t.w.applicationQuit();
        EXPECT_EQ(t.store.getInt("ChallengeStgNum"), 5);
    }
}

TEST(AppManager, ADuplicateFromReloadingTheFirstSceneDestroysItself) {
    AppWorld t;
    t.w.loadSceneNow("Boot");  // the managers of the reloaded scene are duplicates
    // The frame gives the duplicates time to be removed before the tagged objects are counted.
    t.run.frame();
    EXPECT_EQ(AppManager::instance(), t.app);
    EXPECT_EQ(t.w.findAllWithTag("AppManager").size(), 1u);
}

TEST(LoadManager, WithoutATargetGoesToTheTitle) {
    AppWorld t;
    t.w.resources().addScene("Title", R"({"objects": [{"name": "TitleRoot"}]})");
    t.app->strLoadScene.clear();
    t.app->setMoveScene(std::string_view("Load"));
    // The first frame enters Load; in the second LoadManager finds no target, logs one error and
    // asks for Title.
    t.run.frames(2);
    EXPECT_EQ(t.w.sceneName(), "Title");
    EXPECT_EQ(t.w.log().errorCount(), 1);
}
