#pragma once

#include <optional>
#include <string>

#include "platform/core/Object.h"
#include "services/SpriteNames.h"

// The title scene's manager (on the object named and tagged "SceneManager"): the start button
// that continues or begins the game, the stage select with its locks, the title menu and the
// three help pages. It leaves for the intro card or the Game scene through the loading scene.
class TitleManager : public platform::Component {
  public:
    static constexpr int kStageButtons = 9;
    static constexpr int kHelpPages = SpriteName::kHelpPages;
    static constexpr float kDefaultBtnWait = 0.21f;  // the pop-up openers' debounce
    static constexpr float kLeaveDelay = 1.0f;       // the start sound and the button's pop
    static constexpr float kSelectFadeSeconds = 1.0f;
    static constexpr float kStartFadeSeconds = 2.0f;
    static constexpr float kStartFadeWait = 1.9f;
    static constexpr float kMusicFadeSeconds = 1.0f;
    static constexpr int kHelpGrayDepth = 1300;
    static constexpr float kMusicVolume = 0.3f;
    static constexpr float kSoundVolume = 1.0f;

    // What the start button leads to.
    struct GameStartChoice {
        int stage = 1;
        const char* scene = "GameStart";
        bool wipe = false;  // the store is wiped and the two counters written back
    };
    // The start button's decision from the cleared count c, the saved stage s and the key
    // "Start". A saved stage below 1 names no stage. A stage begun new always starts from a
    // wiped store, and progress saved for another stage than the one chosen is not resumed.
    static GameStartChoice chooseGameStart(int clearStgNum, int challengeStgNum,
                                           bool stageInProgress);
    // Stage buttons 1..n are unlocked for the cleared count c: c + 1, at most 9; a count
    // outside 0..9 unlocks none.
    static int unlockedStageCount(int clearStgNum);

    platform::ObjRef goTitleLogo;
    platform::ObjRef goParticle;
    platform::ObjRef goSetParrent;
    platform::ObjRef goSetHelpParrent;
    platform::ObjRef goAllNotActive;
    platform::ObjRef goBtnStart;
    platform::ObjRef goPanel01;
    platform::ObjRef goPopUpObj;
    platform::ObjRef goPopUpContinue;
    platform::ObjRef goPopUpContinueBtn;
    platform::ObjRef goStg1Btn, goStg2Btn, goStg3Btn, goStg4Btn, goStg5Btn, goStg6Btn, goStg7Btn,
        goStg8Btn, goStg9Btn;
    platform::ObjRef goSceneFadeOut;
    platform::ObjRef goHelp;
    platform::ObjRef goHelpReset;
    platform::ObjRef goGrayScreen;
    bool bBtnActFlg = true;
    float fBtnWait = kDefaultBtnWait;
    int iHelpCounter = 1;

    static const platform::MessageTable& messages();
    const platform::MessageTable& messageTable() const override { return messages(); }

    void start() override;

    void setGameStart();
    void popUpContinueObj();
    void setStartStg(const platform::Args& strArrArg);
    void popUpMenuObj();
    void destroyPopUpMenu();
    void showHelp();
    void setNextHelp(const platform::Args& strArrArg);
    void resetHelp();

    platform::Routine btnActOn();
    platform::Routine scSelectStg(int stage);
    platform::Routine scGameStart();

    // The field holding stage k's button (1..9), nullptr outside.
    platform::ObjRef* stageButton(int k);

  private:
    // The debounce of the two openers, and the rule that a pop-up blocks what lies under it.
    bool openerAccepts();
    platform::SceneObject* openPopUp(const char* templatePath);
    void setLocks();
    void placeExitFade(std::optional<float> seconds);
    void releaseScene();
};
