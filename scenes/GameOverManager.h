#pragma once

#include "platform/core/Object.h"

// The game-over scene's manager (on the object named and tagged "SceneManager"): sad music and
// one tap back to the title, which wipes the lost stage's progress but keeps the two counters.
class GameOverManager : public platform::Component {
  public:
    static constexpr float kDefaultBtnWait = 0.21f;
    static constexpr float kEntryFadeSeconds = 0.8f;
    static constexpr float kBlockSeconds = 0.8f;
    static constexpr float kLeaveSeconds = 1.0f;
    static constexpr float kMusicFadeSeconds = 1.0f;
    static constexpr float kMusicVolume = 0.3f;
    static constexpr float kSoundVolume = 1.0f;

    bool bBtnActFlg = true;
    float fBtnWait = kDefaultBtnWait;
    platform::ObjRef goMiddleObj;
    platform::ObjRef goSceneFadeOut;
    platform::ObjRef goAllNotActive;

    static const platform::MessageTable& messages();
    const platform::MessageTable& messageTable() const override { return messages(); }

    void awake() override;
    void start() override;

    void moveTitleScene();

    platform::Routine scGoAllNotActiveFalse();
    platform::Routine btnActOn();
};
