#pragma once

#include "engine/TalkObj.h"
#include "platform/core/Object.h"

// The Game scene's root component (on the object named and tagged "SceneManager"). It holds the
// scene's UI objects, which the scene data sets, builds the talk window record on the first frame
// and adds the stage component chosen by AppManager's stage number.
class GameManager : public platform::Component {
  public:
    platform::ObjRef goParrent;       // main button 1 (the move menu)
    platform::ObjRef goSearchButton;  // main button 2: search mode
    platform::ObjRef goFileButton;    // main button 3: the evidence file
    platform::ObjRef TyperManager;    // the object carrying TypingText
    platform::ObjRef goTalkMenu;
    platform::ObjRef goBottomObj;     // bottom layer: fades, gray screens, places, figures, pop-ups
    platform::ObjRef goMiddleObj;     // middle layer: stills and zoom views
    platform::ObjRef goAllNotActive;  // full-screen input blocker of the scene changes
    platform::ObjRef goTalkCommon;    // the talk window; cleared once taken into C_TalkObj
    platform::ObjRef goBatuButton;
    platform::ObjRef goSerchMode;
    platform::ObjRef goSerchText;
    platform::ObjRef goSearchFrame;
    platform::ObjRef goPowerGauge;      // "Exp": what the player sees
    platform::ObjRef goPowerGaugeHide;  // "Exphide": the committed value
    platform::ObjRef goMask;            // its depth marks the mode
    platform::ObjRef goSepiaMask, goSepiaMask2;
    platform::ObjRef goZmFileLabelDetail;
    platform::ObjRef goAdPanel;
    platform::ObjRef goThinkTitleText, goThinkButton;
    platform::ObjRef goThinkCheck;
    platform::ObjRef goMarker;  // the tap marker ("Circle" when none is set)
    TalkObj C_TalkObj;
    bool bZmItem = false;
    platform::ObjRef goZmItemBg;
    bool bSaibanPart = false;  // the stage is a trial

    // First frame: the talk window record, then the stage component.
    void start() override;

    void getTalkObj();
    // Adds the stage of AppManager's stage number. A number with no stage (outside 1..9, or not
    // registered) adds nothing and goes back to the title through the loading scene.
    void addStgScript();
    void setSEOnOff();
};
