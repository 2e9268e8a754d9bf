/*
 * Prepares the Game scene on its first frame: the talk window's parts are looked up once into
 * C_TalkObj, then a stage component is attached to this same object. A missing window part is
 * logged and its entry stays null, while a stage that can't be added sends the player back to the
 * title.
 */
#include "engine/GameManager.h"

#include <string>

#include "engine/StageFactory.h"
#include "platform/core/World.h"
#include "services/AppManager.h"

namespace {
constexpr const char* kTitleScene = "Title";
}  // namespace

// The talk record is filled first, so it is ready before the stage component exists.
void GameManager::start() {
    getTalkObj();
    addStgScript();
}

void GameManager::getTalkObj() {
    C_TalkObj.goParrent = goTalkCommon;
    platform::SceneObject* window = goTalkCommon.get();
    if (!window) {
        world().log().error("GameManager: goTalkCommon is not set; the scene has no talk window");
        return;
    }
    auto child = [&](const char* name) -> platform::SceneObject* {
        platform::SceneObject* c = window->findChild(name);
        if (!c)
            world().log().error("GameManager: the talk window \"" + window->name() +
                                "\" has no child \"" + name + "\"");
        return c;
    };
    // A null object passes through without a log, because child has already reported it.
    auto label = [&](platform::SceneObject* o, const char* name) -> platform::Label* {
        platform::Label* l = o ? o->getComponent<platform::Label>() : nullptr;
        if (o && !l)
            world().log().error(std::string("GameManager: the talk window's \"") + name +
                                "\" has no Label");
        return l;
    };
    C_TalkObj.goWindow = child("Window");
    C_TalkObj.goTap = child("Tap");
    C_TalkObj.goFullLabel = child("FullLabel");
    C_TalkObj.uilFullLabel = label(C_TalkObj.goFullLabel.get(), "FullLabel");
    C_TalkObj.goTalkCharaText = child("TalkCharaText");
    C_TalkObj.uilTalkCharaText = label(C_TalkObj.goTalkCharaText.get(), "TalkCharaText");
    // The window is now held by C_TalkObj.goParrent alone. A second call would copy the emptied
    // reference over it and log an error.
    goTalkCommon.reset();
}

void GameManager::addStgScript() {
    AppManager* app = AppManager::instance();
    // Without an AppManager the number is 0, which lies outside the stages' 1..9 and so ends at
    // the title.
    const int stage = app ? app->iChallengeStgNum : 0;
    const StageFactory* factory = world().service<StageFactory>();
    if (factory && factory->addTo(stage, gameObject())) return;

    // Loading "Game" again would repeat this forever; the title is the one safe way on.
    world().log().error("GameManager: no stage class for stage number " + std::to_string(stage) +
                        (factory ? "" : " (no stage factory provided)") + "; back to the title");
    if (app)
        app->changeSceneThroughLoad(kTitleScene);
    else
        world().loadScene(kTitleScene);
}

void GameManager::setSEOnOff() {}
