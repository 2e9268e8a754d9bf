#pragma once

#include "platform/core/Object.h"
#include "services/SpriteNames.h"

namespace platform {
class Sprite;
}

// The result scene's manager (on the object named and tagged "SceneManager"): after a stage
// clear it shows the card of the stage just cleared with a jingle, then leads on to the next
// stage's intro card or back to the title.
class GameResultManager : public platform::Component {
  public:
    static constexpr float kBlockSeconds = 1.0f;
    static constexpr float kLeaveSeconds = 1.0f;
    static constexpr float kJingleVolume = 0.3f;
    static constexpr float kSoundVolume = 1.0f;
    static constexpr const char* kCardPrefix = SpriteName::kStageCardPrefix;

    platform::ObjRef goBtoomObj;
    platform::ObjRef goMiddleObj;
    platform::ObjRef goAllNotActive;
    platform::ObjRef goSceneFadeOut;
    platform::Ref<platform::Sprite> uisStageTitle;
    platform::ObjRef GC_GameResultManager;

    static const platform::MessageTable& messages();
    const platform::MessageTable& messageTable() const override { return messages(); }

    void awake() override;
    void start() override;

    void moveNextGame();
    void moveTitleScene();
    void openAdWall();
    void changeStageTitleSprite();

    platform::Routine scSceneFadeOut();
    platform::Routine scMoveNextGame();
    platform::Routine scMoveTitleScene();

  private:
    // Blocks input and plays the button sound: the first step of both ways out.
    void beginLeaving(const char* routine);
    void placeExitFade();
};
