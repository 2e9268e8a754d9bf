/*
 * Carries scene changes, the quit-time save of stage progress and the vibration toggle in one
 * object that outlives scene loads. A leaving scene calls changeSceneThroughLoad, which puts its
 * target in strLoadScene and loads "Load"; there LoadManager::start reads the target back and
 * loads it. AudioManager and PPManager are looked up at each use, and when one is absent its step
 * is left out.
 */
#include "services/AppManager.h"

#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/ui/Sprite.h"
#include "services/AudioManager.h"
#include "services/PPManager.h"
#include "services/SpriteNames.h"

platform::Ref<AppManager> AppManager::AppManagerInstance;

namespace {
constexpr std::string_view kVibeOn = SpriteName::kVibeOn;
constexpr std::string_view kVibeOff = SpriteName::kVibeOff;

platform::Sprite* vibeSprite(platform::World& w) {
    platform::SceneObject* vibe = w.find("vibe");
    return vibe ? vibe->getComponent<platform::Sprite>() : nullptr;
}
}  // namespace

const platform::MessageTable& AppManager::messages() {
    // The static_cast picks the Args overload of setMoveScene, since the name alone is ambiguous.
    static const platform::MessageTable table =
        platform::MessageTable(&platform::Component::messages())
            .method("setMoveScene", static_cast<void (AppManager::*)(const platform::Args&)>(
                                        &AppManager::setMoveScene))
            .method("setVibeOn", &AppManager::setVibeOn)
            .method("chkVibe", &AppManager::chkVibe);
    return table;
}

// A second AppManager destroys its own object and returns before touching the handle, so the first
// keeps strLoadScene and the vibration state.
void AppManager::awake() {
    if (instance()) {
        world().destroy(&gameObject());
        return;
    }
    world().dontDestroyOnLoad(&gameObject());
    AppManagerInstance = this;
}

void AppManager::start() {
    if (auto* audio = AudioManager::instance()) {
        audio->SetSoundData("button", enumSoundType::SE, false, kButtonVolume, false);
        audio->SetSoundData("cancel", enumSoundType::SE, false, kButtonVolume, false);
    }
}

void AppManager::onApplicationQuit() {
    PPManager* pp = PPManager::instance();
    if (!pp) return;
    pp->setPP("ClearStgNum", pp->iClearStgNum);
    // 0 means no stage was set here, so the stored number stays instead of being overwritten with
    // 0.
    if (iChallengeStgNum != 0) pp->setPP("ChallengeStgNum", iChallengeStgNum);
}

void AppManager::setMoveScene(std::string_view scene) {
    world().loadScene(std::string(scene));
}

void AppManager::setMoveScene(const platform::Args& strArrArg) {
    if (strArrArg.empty()) {
        world().log().error("setMoveScene: no scene name in the button's arguments");
        return;
    }
    setMoveScene(std::string_view(strArrArg[0]));
}

void AppManager::changeSceneThroughLoad(std::string_view target) {
    strLoadScene = std::string(target);
    setMoveScene(std::string_view(kLoadScene));
}

// The sprite's current name, not bVibeStatus, decides the direction, and with any third sprite
// nothing changes. chkVibe therefore has to set the sprite from bVibeStatus in a newly loaded
// scene, or the first press could go the wrong way.
void AppManager::setVibeOn() {
    platform::Sprite* sprite = vibeSprite(world());
    if (!sprite) return;
    AudioManager* audio = AudioManager::instance();
    if (sprite->spriteName() == kVibeOn) {
        if (audio) audio->PlaySound("cancel");
        sprite->setSpriteName(std::string(kVibeOff));
        bVibeStatus = false;
    } else if (sprite->spriteName() == kVibeOff) {
        if (audio) audio->PlaySound("button");
        sprite->setSpriteName(std::string(kVibeOn));
        if (auto* device = world().service<platform::Device>()) device->vibrate();
        bVibeStatus = true;
    }
}

void AppManager::chkVibe() {
    if (platform::Sprite* sprite = vibeSprite(world()))
        sprite->setSpriteName(std::string(bVibeStatus ? kVibeOn : kVibeOff));
}

void LoadManager::start() {
    AppManager* app = AppManager::instance();
    if (!app) {
        world().log().error("LoadManager: no AppManager; going to the title");
        world().loadScene("Title");
        return;
    }
    world().log().info("Load Start => " + app->strLoadScene);
    // Covers "Load" being entered before changeSceneThroughLoad has stored a target.
    if (app->strLoadScene.empty()) {
        world().log().error("LoadManager: no scene to load; going to the title");
        world().loadScene("Title");
        return;
    }
    world().loadScene(app->strLoadScene);
}
