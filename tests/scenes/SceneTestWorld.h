#pragma once

#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/backend/headless/RecordingAudioOutput.h"
#include "platform/backend/headless/RecordingDevice.h"
#include "platform/core/World.h"
#include "platform/store/MemoryStore.h"
#include "services/AppManager.h"
#include "services/AudioManager.h"
#include "services/PPManager.h"
#include "services/SocialManager.h"

// An assets folder for one test: the game's own Scenes and Resources, linked rather than
// copied, and empty clips for the sounds the scene flow plays (the headless output never
// decodes them), so plays and fades are recorded.
struct SceneAssets {
    std::filesystem::path root;
    SceneAssets();
    ~SceneAssets();
    SceneAssets(const SceneAssets&) = delete;
    SceneAssets& operator=(const SceneAssets&) = delete;
};

// A headless world with the persistent managers of the launch scene (application, sound, save
// data, links), an in-memory store, recording audio and device, and every component type the
// scene flow's data names. Each test builds its own.
struct SceneTestWorld {
    // 1/32 s is exact in binary: a 0.1 s typing interval lands on every 4th frame and 1 s on
    // the 32nd.
    static constexpr float kFrame = 1.0f / 32.0f;

    SceneAssets assets;
    platform::World w{platform::WorldConfig{assets.root, 1}};
    platform::headless::RecordingAudioOutput audio{w};
    platform::headless::RecordingDevice device{w.log()};
    platform::MemoryStore store;
    SocialLinks links;
    platform::headless::HeadlessRunner run{w, kFrame};
    platform::Ref<AppManager> app;
    platform::Ref<PPManager> pp;

    // Values put in the store before the managers start (PPManager reads the counters then).
    explicit SceneTestWorld(const std::vector<std::pair<std::string, int>>& saved = {});

    // Loads a scene at once and steps its first frame.
    void enter(const std::string& scene);
    // Stops every scene change in an empty loading scene, so a test sees where it would go.
    void stopAtLoad();
    // Steps until the scene is loaded (at most `seconds`), then through its first frame.
    bool until(const std::string& scene, double seconds = 20.0);
    // Taps the object at the path through the UI camera (one frame); false when it did not
    // reach that object.
    bool tap(const std::string& path);

    // The store as key = value text, sorted by key ("ClearStgNum=1").
    std::vector<std::string> storeKeys() const;
    int plays(const std::string& clip) const;
    bool playing(const std::string& clip) const;
    platform::SceneObject* find(const std::string& path) const { return w.find(path); }
};

// A store's contents written the way storeKeys() reports them.
std::vector<std::string> keys(const std::vector<std::pair<std::string, int>>& values);
