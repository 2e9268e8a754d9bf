#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/GameParts.h"
#include "platform/ads/AdSettings.h"
#include "platform/core/World.h"
#include "platform/store/FolderLock.h"
#include "platform/store/PreferenceStore.h"

namespace platform {
class AudioOutput;
class Device;
class SimulatedRewardedSdk;
}  // namespace platform

// One running game without its back end: the world with every part registered, the
// preference store, the ad settings and the simulated ad service. The back end (window or
// headless) provides the audio output and the device, then start() loads the launch scene.
class Game {
  public:
    static constexpr const char* kGameName = "gentou";
    static constexpr const char* kLaunchScene = "Launch";

    struct Config {
        std::filesystem::path assets = "assets";
        uint64_t seed = 1;
        // The store's file; none keeps the store in memory (tests). The game holds the file's
        // folder for its life: a second game over the same folder does not start.
        std::optional<std::filesystem::path> storeFile;
        bool echoLog = true;
        bool verbose = false;
    };

    explicit Game(const Config& config);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    platform::World& world() { return world_; }
    platform::PreferenceStore& store() { return *store_; }
    const GameParts& parts() const { return *parts_; }

    // The back end's outputs; both must outlive the game's frames (not its destruction).
    void useBackend(platform::AudioOutput& audio, platform::Device& device);
    // Why the data folder could not be held (in use, or cannot be written), or empty. Such a
    // game keeps its store in memory, never reads or writes the folder's store, and will not
    // start.
    const std::string& dataFolderError() const { return dataFolderError_; }
    // Loads the launch scene; false (and `error`) when it does not load or the data folder
    // could not be held.
    bool start(std::string& error);
    // Saves the store once more on the way out (the game saves as it goes; this also keeps
    // deletions no later write saved). False when the save failed (logged) or there is no data
    // folder to save into.
    bool saveStore();

  private:
    platform::World world_;
    platform::FolderLock dataFolder_;
    std::string dataFolderError_;
    std::unique_ptr<platform::PreferenceStore> store_;
    std::unique_ptr<GameParts> parts_;
    platform::AdSettings adSettings_;
    std::unique_ptr<platform::SimulatedRewardedSdk> ads_;
};
