/*
 * Builds a game in order of need: the world, the store, the game's parts, then the ad settings and
 * the ad service that takes them. The world gets pointers to services that Game goes on owning. A
 * data folder that cannot be held is only recorded by the constructor; start() and saveStore() are
 * what refuse.
 */
#include "app/Game.h"

#include <cstdlib>

#include "platform/ads/SimulatedRewardedSdk.h"
#include "platform/ads/WidgetAdPresenter.h"
#include "platform/audio/AudioOutput.h"
#include "platform/device/Device.h"
#include "platform/store/FileStore.h"
#include "platform/store/MemoryStore.h"

Game::Game(const Config& config) : world_(platform::WorldConfig{config.assets, config.seed}) {
    world_.log().setEcho(config.echoLog, config.verbose);
    // Without a store file no lock is tried. When the lock is not held, a memory store steps in,
    // so store() still has an object to return.
    if (config.storeFile && dataFolder_.take(config.storeFile->parent_path(), dataFolderError_) ==
                                platform::FolderLock::Result::Held)
        store_ = std::make_unique<platform::FileStore>(*config.storeFile, world_.log());
    else
        store_ = std::make_unique<platform::MemoryStore>();
    world_.provide<platform::PreferenceStore>(store_.get());
    parts_ = std::make_unique<GameParts>(world_);

    adSettings_ = platform::AdSettings::fromEnvironment(std::getenv, world_.log());
    world_.provide<platform::AdSettings>(&adSettings_);
    ads_ = std::make_unique<platform::SimulatedRewardedSdk>(
        world_, adSettings_, std::make_unique<platform::WidgetAdPresenter>(world_));
    world_.provide<platform::RewardedVideoSdk>(ads_.get());
}

// The ad service leaves the world's frame systems before the world goes.
Game::~Game() {
    ads_.reset();
}

void Game::useBackend(platform::AudioOutput& audio, platform::Device& device) {
    world_.provide<platform::AudioOutput>(&audio);
    world_.provide<platform::Device>(&device);
}

bool Game::start(std::string& error) {
    if (!dataFolderError_.empty()) {
        error = dataFolderError_;
        return false;
    }
    const platform::LoadResult r = world_.loadSceneNow(kLaunchScene);
    if (!r.ok()) {
        error = "cannot load the launch scene: " + r.error;
        return false;
    }
    return true;
}

bool Game::saveStore() {
    // The error is tested first, so a game without its folder reports failure and saves nothing.
    return dataFolderError_.empty() && store_->save();
}
