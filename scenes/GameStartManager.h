#pragma once

#include "platform/core/Object.h"
#include "services/SpriteNames.h"

namespace platform {
class Sprite;
}

// The intro card scene's manager (on the object named and tagged "SceneManager"): the title
// card of the stage about to be played with a jingle; its button leads on to the stage, or to
// the opening before stage 1 of a new game.
class GameStartManager : public platform::Component {
  public:
    static constexpr float kBlockSeconds = 1.0f;  // input is free once the card has faded in
    static constexpr float kLeaveSeconds = 1.0f;
    static constexpr float kJingleFadeSeconds = 1.0f;
    static constexpr float kJingleVolume = 0.3f;
    static constexpr float kSoundVolume = 1.0f;
    static constexpr const char* kCardPrefix = SpriteName::kStageCardPrefix;

    platform::ObjRef goBtoomObj;
    platform::ObjRef goMiddleObj;  // a second layer the scene data may use
    platform::ObjRef goAllNotActive;
    platform::ObjRef goSceneFadeOut;
    platform::Ref<platform::Sprite> uisStageTitle;

    static const platform::MessageTable& messages();
    const platform::MessageTable& messageTable() const override { return messages(); }

    void awake() override;
    void start() override;

    void moveNextGame();
    void changeStageTitleSprite();

    platform::Routine scSceneFadeOut();
    platform::Routine scMoveNextGame();
};
