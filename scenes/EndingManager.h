#pragma once

#include "platform/core/Object.h"

namespace MyLib {
class BtnMng;
}

// The ending scene's manager (on the object named and tagged "SceneManager"): the picture fades
// in slowly; once it has (setBgMethod) a review pop-up shows and the background becomes the way
// back to the title, and leaving marks all nine stages as cleared.
class EndingManager : public platform::Component {
  public:
    static constexpr float kEntryFadeSeconds = 4.0f;
    static constexpr float kBlockSeconds = 0.8f;
    static constexpr float kExitFadeSeconds = 3.5f;
    static constexpr float kLeaveSeconds = 3.0f;
    static constexpr float kSoundVolume = 1.0f;
    // The last stage never clears; leaving the ending raises the cleared count from 8 to 9.
    static constexpr int kLastStageBefore = 8;
    static constexpr int kAllCleared = 9;

    bool bBtnActFlg = true;
    platform::ObjRef goMiddleObj;
    platform::ObjRef goSceneFadeOut;
    platform::ObjRef goSceneFadeIn;
    platform::ObjRef goReviewPopUp;
    platform::ObjRef goAllNotActive;
    platform::Ref<MyLib::BtnMng> BgBtnMng;

    static const platform::MessageTable& messages();
    const platform::MessageTable& messageTable() const override { return messages(); }

    void awake() override;
    void start() override;

    // Arms the way back: the background's next tap calls moveTitleScene; the review pop-up shows.
    void setBgMethod();
    void moveTitleScene();
    void destroyPopUp();

    platform::Routine scGoAllNotActiveFalse();
    platform::Routine btnActOn();
};
