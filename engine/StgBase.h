#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Depths.h"
#include "engine/StageTraits.h"
#include "platform/core/Object.h"
#include "platform/core/TextAsset.h"
#include "services/lib/MyCSV.h"

namespace platform {
class Sprite;
class Label;
class AlphaTween;
class PositionTween;
}  // namespace platform

class AdsManager;
class GameManager;
class ItemManager;
class TypingText;

// The base of the nine stage classes. It holds the state the stage engine and the stages share,
// runs the engine (talks, presentation, menus, modes, power gauge, save points, exits) and calls
// the stage's behaviour through the virtual operations below, in their fixed order.
//
// Strings that may be "none" are empty when none. Cells read from a script table are passed on
// as MyLib::Cell, so an absent cell stays absent.
//
// A stage overrides an operation by declaring it with the same name and parameters; a stage
// that overrides one of two overloads (setPlace(), setPlace(int)) adds `using StgBase::setPlace;`.
// A timed routine started by name runs the stage's routine of that name when the stage has one.
class StgBase : public platform::Component {
  public:
    using Args = platform::Args;
    using Cell = MyLib::Cell;
    using Routine = platform::Routine;

    static const platform::MessageTable& messages();
    const platform::MessageTable& messageTable() const override { return messages(); }

    // The stage's own rules (set by its constructor).
    StageTraits traits;

    // ---- scene links -----------------------------------------------------------------------
    platform::Ref<GameManager> GC_GameManager;
    platform::Ref<ItemManager> GC_ItemManager;
    platform::Ref<TypingText> ttTypingText;
    platform::ObjRef goTmp;
    platform::ObjRef goCamera;

    // ---- script tables and talk state ------------------------------------------------------
    std::optional<platform::TextAsset> taStgCsvFile;
    MyLib::CsvGrid strStgLoadText;
    std::optional<platform::TextAsset> taCommonCsvFile;
    MyLib::CsvGrid strCommonLoadText;
    std::optional<platform::TextAsset> taThinkCsvFile;
    MyLib::CsvGrid strThinkLoadText;
    bool bChangeSpeed = true;
    bool bDead = false;
    bool bGameOverTextStart = false;
    std::string strLoadTalkFlg;
    bool bBornChara = false;
    std::string strBornCharaName;
    bool bThinkCommentActive = false;
    bool bZmItemSelect = false;
    platform::ObjRef goCharaComment;
    std::string strNowBGM;

    // ---- stage progress and resume ---------------------------------------------------------
    int iFirstStartFlg = 0;
    int iNowBg = 0;
    std::string strThinkStatus;
    bool bFirstShowPlace1 = false, bFirstShowPlace2 = false, bFirstShowPlace3 = false,
         bFirstShowPlace4 = false, bFirstShowPlace5 = false, bFirstShowPlace6 = false,
         bFirstShowPlace7 = false;
    bool bSecondShowPlace2 = false;
    bool bPlaceButton2 = false, bPlaceButton3 = false, bPlaceButton4 = false, bPlaceButton5 = false,
         bPlaceButton6 = false, bPlaceButton7 = false;
    bool bAddPlacePanel = false;
    bool bNowStgPanelDisplay = true;
    bool bStartEvent1 = false;
    bool bHelpShow = false;

    // ---- presentation ----------------------------------------------------------------------
    platform::ObjRef goChara;
    std::string strCharaNameTmp;
    std::string strCharaName;
    platform::ObjRef goFullBody, goFaceCommon, goPoseCommon, goHandCommon;
    // The first figure of a pair row (speaker and column 10 both name a portrait): left on
    // screen, no longer tracked; a later pair row showing the same figure replaces it.
    platform::ObjRef goCharaPartner;
    std::string strPoseName, strFaceName, strHandeName;
    platform::ObjRef goStill;
    std::string strStillNameTmp;
    platform::ObjRef goBlackScreenStill;
    platform::ObjRef goBg;
    std::string strBgNameTmp;
    std::string strBgNo;
    platform::ObjRef goBlackScreen;
    platform::ObjRef goGrayScreen;
    platform::ObjRef goFlashScreen;
    platform::ObjRef goGoodAndMiss;
    platform::ObjRef goSceneFadeOut;
    platform::ObjRef goSceneFadeIn;
    platform::ObjRef goSceneFadeInOut, goSceneFadeInDes;

    // ---- evidence file and zoom view -------------------------------------------------------
    static constexpr int kMaxFileBox = 24;
    std::vector<std::string> listItem;
    std::vector<std::string> listChara;
    int iMaxFileBox = kMaxFileBox;
    int iClickCount = 1;
    bool bFileMenuActive = false;
    bool bItemMenuActive = true;
    bool bPersonMenuActive = false;
    bool bFirstFileMenu = false;
    bool bPersonFirstForTeiji = false;
    bool bItemSelect = false, bCharaSelect = false;
    std::string strItemSelectNum, strCharaSelectNum;
    std::string strFileNum;
    bool bZmCharaSelect = false;
    bool bTeijiMode = false;
    bool bItemListContains = false, bCharaListContains = false;
    bool bFileUseFlg = false;
    bool bFileMenuClear = false;
    bool bUsingItem = false, bUsingChara = false;
    platform::ObjRef goItem, goCharaIcon;
    platform::Ref<platform::PositionTween> twpItem, twpChara;
    platform::ObjRef goSelectItem, goSelectItemBefore, goSelectChara, goSelectCharaBefore;
    platform::ObjRef goItemBoxSelect, goCharaBoxSelect;
    platform::ObjRef goDownCursor, goUpCursor;
    platform::ObjRef goPersonButton, goPersonNonActButton, goItemButton, goItemNonActButton;
    platform::ObjRef goItemOne, goItemTwo, goItemThree, goItemFour, goItemFive;
    platform::ObjRef goZmFileLabelTitle, goZmFileLabelTitle2;

    // ---- menus and modes -------------------------------------------------------------------
    bool bSearchMode = false;
    std::string strThinkStartCharaName;
    platform::Ref<platform::PositionTween> twpThinkTitleText, twpThinkButton, twpThinkCheck;
    platform::Ref<platform::AlphaTween> twaTalkTag, twaTalkTitle1, twaTalkTitle2, twaTalkTitle3,
        twaTalkTitle4, twaReset, twaArisu;
    std::string strCharaNumTmp;
    platform::ObjRef goTalkButton1, goTalkButton2, goTalkButton3, goTalkButton4;
    platform::Ref<platform::Sprite> uisTalkCheck1, uisTalkCheck2, uisTalkCheck3, uisTalkCheck4;
    platform::ObjRef goPlace;
    platform::ObjRef goQuestionMenu;
    platform::ObjRef goQuestionText, goQuestionText1, goQuestionText2, goQuestionText3,
        goQuestionText4;
    platform::ObjRef goQuestionAns1, goQuestionAns2, goQuestionAns3, goQuestionAns4;
    platform::ObjRef goWrongModeTap, goWrongModeBg;
    platform::Ref<platform::Label> uilWrongModeTitle;
    platform::Ref<platform::Sprite> uisWrongModeOkButton;
    bool bTriggerPoint = false;
    bool bFirstWrongMode = false;

    // ---- power gauge, video offer, help ----------------------------------------------------
    float fDownPower = 0;
    bool bAdOrvidVideo = false;
    bool bAdOrvidVideoPossible = true;
    int iShowAdCounter = 0;
    platform::ObjRef adOrvidVideo;
    platform::ObjRef goPopUpObj;
    platform::ObjRef goHelp, goHelpReset;
    int iHelpCounter = 1;
    // The main buttons took taps when the help opened (a routine's grey survives the help).
    bool bButtonsBeforeHelp = true;
    // A stage's routine has greyed the main buttons and waits to play its talk: nothing that
    // closes meanwhile (a menu, the help, a card) gives them back; the talk's start ends it.
    bool bHoldButtons = false;
    // Greys the main buttons until the next talk starts (or, for a move, until the stage's
    // arrival routine lets go of them).
    void holdButtonsUntilTalk();

    // ---- life cycle (stage start-up and resume) ---------------------------------------------
    // Creation step: counters written back, scene links, "Start" read, black cover placed.
    void awake() override;
    // First-frame step: tables, shared sounds, save points cleared or state restored, StartStg,
    // fade from black, "Start" = 1, "Power" saved.
    void start() override;

    // ---- the virtual operations, in their fixed order ----------------------------------------
    // 1. The stage's own entry, from the first-frame step: music, file, place, first talk or
    // resume.
    virtual void StartStg();
    // 2. Button of a place in the move menu: sound, music, place from argument 0, "scMoveStg".
    virtual void moveStg(const Args& strArrArg);
    // 3. The stage's arrival routine after a move; the base only waits.
    virtual Routine scMoveStg(float f);
    // 4-11. First-visit talks of places 1..7 (and the second one of place 2); the base only waits.
    virtual Routine scPlace1Talk(float f);
    virtual Routine scPlace2Talk(float f);
    virtual Routine scPlace2TalkSecond(float f);
    virtual Routine scPlace3Talk(float f);
    virtual Routine scPlace4Talk(float f);
    virtual Routine scPlace5Talk(float f);
    virtual Routine scPlace6Talk(float f);
    virtual Routine scPlace7Talk(float f);
    // 12-13. The stage's events, started by its chkEventStart hooks; the base only waits.
    virtual Routine scEventStart1(float f);
    virtual Routine scEventStart2(float f);
    // 14. End of stage 3's flashback; the base only waits.
    virtual Routine scKaisouEnd(float f);
    // 15. Nothing starts it; the base only waits.
    virtual Routine scFileMask(float f);
    // 16. The move menu opened: the stage previews its move cost and lays out page 1.
    virtual void setMoveMenuPlace();
    // 17. No caller.
    virtual void setMoveMenuOption();
    // 18. A place background was shown: the stage commits the move cost and checks the power.
    virtual void movePlaceOpt();
    // 19. Page 1 of the move menu shown again: the stage places the current-place marker.
    virtual void setNowPlacePanel();
    // 20. The stage decides whether the move menu has a second page.
    virtual void chkAddPlacePanel();
    // 21. From setMask when traits.fileTapMask asks the stage: may an item be used now.
    virtual void chkItemUsePossible();
    // 22. Page 2 of the move menu shown: the stage places the marker there.
    virtual void setNowPlacePanelOpt();
    // 23. Page 2 shown: the stage may grey places that are not open yet.
    virtual void setNextMoveMenuOpt();
    // 24. Page 1 shown again: the stage turns on the unlocked place buttons.
    virtual void setPlaceButton();
    // 25. The stage rebuilds its current place.
    virtual void setPlace();
    // 26. Button of a search spot; argument 0 is the spot's name.
    virtual void setBgColliderAction(const Args& strArrArg);
    // 27. The file was asked for and the mask raised: the stage lays out the file.
    virtual void setFileMenuOpt();
    // 28. The file was closed: the stage undoes what setFileMenuOpt did beyond the file.
    virtual void resetToFileMenuOpt();
    // 29. The stage files an item or entry by key.
    virtual void ctrlGetItem(const std::string& str);
    // 30. Button of an item spot; argument 0 is the item key.
    virtual void ctrlGetItemTalk(const Args& strArrArg);
    // 31. The stage removes a picked-up item from the place.
    virtual void destroyViewItem(const std::string& str);
    // 32. Close button of the zoom view.
    virtual void destroyZmItem();
    // 33. Search mode was switched on: the stage shows its spots.
    virtual void setSearchModeOpt();
    // 34-37. The three main buttons dimmed or white; the stages call these, none overrides them.
    virtual void setButtonColorGray();
    virtual void setButtonColorDefult();
    virtual void setTwoButtonColorGray();
    virtual void setTwoButtonColorDefult();
    // 38-44. Trial scene changes, started by name by the trial stages; the base only waits.
    virtual Routine scFadePackToTalk(float f);
    virtual Routine scFadePackToTalk2(float f);
    virtual Routine scFadePackToTalk3(float f);
    virtual Routine scFadePackToTalk4(float f);
    virtual Routine scFadePackToTalk5(float f);
    virtual Routine scFadePackToTalk6(float f);
    virtual Routine scFadePackToTalk7(float f);
    // 45-46. Wait, destroy the fade, release unused assets (nothing starts them in play).
    virtual Routine scFadeOut(float f);
    virtual Routine scFadeIn(float f);
    // 47. Before the next stage-table row n is shown.
    virtual void setNextTalkOption(int i);
    // 48. Before the next common-table row n is shown.
    virtual void setNextCommonOption(int i);
    // 49-50. After a talk: the stage may start an event.
    virtual void chkEventStart1();
    virtual void chkEventStart2();
    // 51. A question row opened the question menu: the stage writes its question and answers.
    virtual void setQuestionMenuOption(int i);
    // 52. Button of an answer; argument 0 is "1".."4".
    virtual void setQuestionAns(const Args& strArrArg);
    // 53. A stage talk ended with [row, "0"]: the stage routes what follows.
    virtual void setEndTalkOption(const Args& strArrArg);
    // 54. A common talk ended at the row.
    virtual void setEndCommonOption(int i);
    // 55. A think talk ended.
    virtual void setEndThinkOption();
    // 56. A speaker with a file entry spoke: the stage may file "Chara"+n.
    virtual void ctrlGetChara(const std::string& str);
    // 57-62. Presentation of a row's columns (speaker, face, pose, hand, still, background).
    virtual void setTalkCharaSetting(Cell strTalkNo, Cell strMakeCharaNum);
    virtual void setFace(Cell strFaceNum);
    virtual void setPose(Cell strPoseNum);
    virtual void setHand(Cell strHandNum);
    virtual void setStill(Cell strStillName);
    virtual void setBg(Cell strBgName);
    // 63. Colour and name of a narration row (stages 8 and 9 override it).
    virtual void setFontColor(int iTalkNo, const MyLib::CsvGrid& strLoadText);
    // 64. The effect word of column 7.
    virtual void setEffect(Cell strEffectName);
    // 65-70. Presentation resets at the end of talks.
    virtual void resetStill();
    virtual void resetBg();
    virtual void resetChara();
    virtual void resetFace();
    virtual void resetBody();
    virtual void resetHand();
    // 71. Column 5 of a shown row and its row number: the stage keeps its save points.
    virtual void setTalkSave(Cell str, int i);
    // 72. Button that closes the talk menu.
    virtual void resetTalkMenu();
    // 73. The talk menu of a character opened.
    virtual void setTalkMenuOpt(const std::string& str);
    // 74. Back to search mode: the stage may show a character's speech bubble.
    virtual void setTalkFukidasi(const std::string& str);
    // 75. The stage marks heard topics in the talk menu.
    virtual void resetTalkChecked(const std::string& str);
    // 76. The stage's own part of closing the talk menu.
    virtual void resetTalkMenuOpt();
    // 77-79. An item or character card opened or switched: the stage writes its texts.
    virtual void setItemText(const std::string& str);
    virtual void setCharaText(const std::string& str);
    virtual void setPicDetail(const std::string& str);
    // 80-81. Buttons of the card's detail picture.
    virtual void showPicDetail();
    virtual void resetPicDetail();
    // 82. Button of the think button.
    virtual void setThinkComment();
    // 83. Button of a topic; argument 0 is "1".."4".
    virtual void setCharaAction(const Args& strArrArg);
    // 84-85. An item or a character entry was shown to a character.
    virtual void setUseItemCharaAction(const std::string& strItem, const std::string& strChara);
    virtual void setUseCharaItemAction(const std::string& strCharaItem,
                                       const std::string& strChara);
    // 86. No caller.
    virtual void destroyViewChara(const std::string& str);
    // 87. A resume restores the saved place n.
    virtual void setPlace(int i);
    // 88. Button of the hidden contradiction spot in wrong mode.
    virtual void setWrongModeTrue();
    // 89-90. OK button of wrong mode, and the stage's part of it.
    virtual void setWrongModeAns();
    virtual void setWrongModeAnsOpt();
    // 91. No caller.
    virtual void loadBgOpt();
    // 92. From the stage's StartStg: resume at the last save point.
    virtual void loadTalk();
    // 93. A new stage: the stage deletes its save-point keys.
    virtual void resetTalkSave();
    // 94. Stage clear.
    virtual void setEndStg();
    // 95. To the ending scene.
    virtual void startEnding();
    // 96. The power is out: the stage plays its game-over rows ("2" from the engine).
    virtual void setGameOver(const std::string& str);
    // 97-99. Leave the scene after the seconds: fade to black, sounds off, next scene.
    virtual Routine scEndStg(float f);
    virtual Routine scEndingStart(float f);
    virtual Routine scGameOver(float f);
    // 100. The question menu opened: the stage may show its check panel.
    virtual void chkQuestionCheckPanel();
    // 101. After a file page or tab change and in present steps: the stage dims used entries.
    virtual void chkItemSelected();
    // 102. The talk menu closed: the stage resets its topic buttons.
    virtual void resetTalkButton();
    // 103. Effect "kizuti": tap area off, flash, tap area on.
    virtual Routine scKidutiAct(float f);
    // 104. Effect "FadeInTapLock": tap area off for 3 s.
    virtual Routine scFadeInTapLock(float f);
    // 105. After a first tap on a file icon: the mask as traits.fileTapMask says.
    virtual void setMask();
    // 106-110. Parts of the stages' end-of-talk chain.
    virtual void setEndTalkGetItem(const Args& strArrArg);
    virtual void setEndTalkSpecialProcessing(const Args& strArrArg);
    virtual void setEndTalkAfterChara();
    virtual void setEndTalkButtonCtrl(const Args& strArrArg);
    virtual void setInitEndTalk();
    // 111. A stage 5 routine's event at place 5.
    virtual void setPlace5Event();
    // 112. No caller.
    virtual void setAutoType(int i);
    // 113. Name of the picture of the entry "Chara3" (with traits.laterChara3Picture).
    virtual std::string setForSangatuTaiou();
    // 114-115. The file's buttons dimmed when a card opens, white again when it closes.
    virtual void setFileButtonColor();
    virtual void resetFileButtonColor();

    // The sprites of the power gauge the player sees and of the hidden one that holds the
    // committed value (nullptr when the scene has none).
    platform::Sprite* powerGauge() const;
    platform::Sprite* hiddenPowerGauge() const;

    // ---- placing templates ---------------------------------------------------------------------
    // Places the template under the bottom or middle layer, stores it in `ref` and returns it.
    platform::SceneObject* setBottomObj(std::string_view path, platform::ObjRef& ref);
    platform::SceneObject* setBottomObj(std::string_view path);
    platform::SceneObject* setMiddleObj(std::string_view path, platform::ObjRef& ref);
    platform::SceneObject* setMiddleObj(std::string_view path);

    // ---- talk engine over the stage table
    // --------------------------------------------------------
    void ctrlTalk(int row, bool b1 = false, bool b2 = false);
    void ctrlTalk(const Args& strArrArg);
    void setNextTalk(const Args& strArrArg);
    void setEndTalk(const Args& strArrArg);
    void setEndTalkNonSE();
    void setInitTalk();
    void setTypeingText(int row, MyLib::CsvGrid& grid);
    void setTypeSpeed(Cell word);

    // ---- common and think talks
    // ------------------------------------------------------------------
    void ctrlCommon(int row);
    void setNextCommon(const Args& strArrArg);
    void setEndCommon(const Args& strArrArg);
    void ctrlThink(int row);
    void setNextThink(const Args& strArrArg);
    void setEndThink(const Args& strArrArg);

    // ---- speaker presentation
    // --------------------------------------------------------------------
    void resetCharaObj();

    // ---- overlays: fades, gray screen, flashes
    // ---------------------------------------------------
    void setFadeIn();
    void startFadeIn();
    void setFadeOut();
    void startFadeOut();
    void startFadeOutSlow();
    void setGrayScreen();
    void startGrayScreen();
    void setFlashScreen(std::string_view flash);
    void startFlashScreen();

    // ---- sound and music
    // -------------------------------------------------------------------------
    void setSeAudio(Cell name);
    void setBGM(Cell name);
    // The sound effects every stage shares, registered by the first-frame step after the old
    // effect slots are freed.
    void registerSharedSounds();

    // ---- start-up and resume
    // ---------------------------------------------------------------------
    void setFadeOutStart();
    void setCsvData();
    void loadItem();
    void loadChara();
    void loadPg();
    void loadPlaceButton();
    void loadFirstPlace();
    void loadSecondPlace();
    void loadBg();

    // ---- operations the talk engine's control words lead to
    // ------------------- A "Question" row: the talk window gives way to the question menu.
    void setQuestionMenu(int row);
    // The evidence file opens (file button; a "Teiji" row).
    void setFileMenu();
    // The file's characters tab (its button; a "Teiji" row with column 15 "1").
    void setPersonActive();
    // A "Mujyun" row that is not typing: the contradiction picture replaces the talk.
    void setWrongModeStart();
    // A "GameOver" row: 4 s, fade to black, 1 s, sounds freed, the game-over scene.
    Routine scStartGameOver();
    // The full-screen input blocker of the scene changes.
    void setAllNotActive(bool bShow);
    // Every cost ends here with the power gauge's value: the video offer, or the game over at 0.
    void chkPower(float f);

    // ---- question menu and wrong mode ----------------------------------------------------------
    // (setQuestionMenu and setWrongModeStart above are where the talk engine enters them.)
    // Button of the wrong-mode picture off the contradiction: fDownPower -0.05 (a miss), the OK
    // button takes taps and reads "Button_OK", the main buttons dim.
    void setWrongMode();
    // Button of the picture and the stages' setWrongModeTrue: the OK button and the title hide,
    // and a touch in the upper half of the screen moves the marker there.
    void setWrongModePos();
    // Finds the OK button (tag "Tap") and the title (tag "WrongPointTitle") once.
    void setWrongUseObj();
    // Button in scene data: removes the OK button, its sprite, the title's label and the picture.
    void InitWrongUseObj();
    // The tap marker: GameManager.goMarker, else the object "Circle" (kept there, its sprite
    // shown); nullptr (logged) when the scene has none.
    static platform::SceneObject* findMarker(GameManager& g);
    // Puts the marker at the world point and shows it.
    static void placeMarker(platform::SceneObject& marker, platform::Vec3 worldPosition);

    // ---- power gauge and rewarded-video offer -------------------------------------------------
    // (chkPower above is the check every cost ends in.)
    // A resumed stage's StartStg: at a saved power that rounds to 0, with a video ready and the
    // gauge not already dead, both gauges empty and the offer is made.
    void chkAdOrvidVideo();
    // The offer's routine: 3 s after the gray screen, the pop-up.
    Routine scAdOrvidVideo();
    // The resumed stage's pop-up, once the replayed row's first line has been typed.
    void showAdOrvidVideoFirstLoad();
    // The pop-up's buttons while a line types ("Button_CM_off", no close), retried every 0.5 s.
    void setCmButtonCont();
    // The pop-up's video button (and the ad panel): shows a ready video; its reward refills.
    void callOrvidAdVideo();
    // The pop-up's close button: the offer declined; at empty hidden power the game over.
    void destroyOrvidAdVideo();
    // The completion pop-up's button.
    void destroyOrvidAdVideoComp();
    // The ad panel: a video with the smaller refill, the panel fades, the zero offer is re-armed
    // after ten uses.
    void showAdPanel();
    Routine scAdClose();
    // From the move menu and the file: the ad panel hides while a cost is previewed.
    void showAdPanelCont();

    // ---- stage exits ----------------------------------------------------------------------------
    // (setEndStg, startEnding, the routines 97-99 and scStartGameOver above.)
    // Button: back to the title after 1 s on black; "Start" stays, so the stage resumes later.
    void startTitle();
    Routine scStartTitle();
    // Button: every saved key and both cached counters wiped, then the title at once.
    void resetSaveData();
    // Debug button: to the result scene at once, once the line being typed has finished.
    void startEndStg();
    // Debug button: the stage counted as cleared, the result scene at once, sounds kept.
    void startClear();

    // ---- help and pop-up menu -------------------------------------------------------------------
    // Button: the stage's pop-up menu with the vibration toggle; one at a time.
    void popUpMenuObj();
    // The pop-up's close button.
    void destroyPopUpMenu();
    // Button (and stage 1 after its first talk): the help's first page over a gray screen.
    void showHelp();
    // "HelpNext": argument 0 is the page step; the last page shows the close button.
    void setNextHelp(const Args& strArrArg);
    // "HelpReset": the help closes; the next one starts at page 1.
    void resetHelp();

    // ---- move menu and places
    // -------------------------------------------------------------------- The move button: the
    // mask rises to the menu's depth, the stage previews its cost and lays out page 1
    // (setMoveMenuPlace), and the ad panel hides while the gauges differ.
    void setMoveMenu();
    // The page cursors of the menu: page 2 with the places 5 to 7, and back to page 1.
    void setNextMoveMenu();
    void setBackMoveMenu();
    // The menu's close button: the pages and the gray screen go, the preview is given back.
    void resetToMoveMenu();
    // The place background "Bg_still/Bg"+two digits (a negative number shows nothing), then the
    // stage's movePlaceOpt.
    void setObjBg(int iBgNo);
    // Forgets the pick-up objects of the place (the stage removes them by their tag).
    void setInitItem();
    // What setMoveMenuPlace took from the power gauge; closing the menu gives back exactly this.
    float fMoveMenuPreview = 0;
    static constexpr int kMaskDepthMove = Depth::kMoveMask;

    // ---- evidence file
    // ----------------------------------------------------------------------------- Tabs and pages
    // (their buttons in the file template) and the close button.
    void setItemActive();
    void setNextFileMenu();
    void setBackFileMenu();
    void resetToFileMenu();
    // Lay out page 1 or page 2 of a tab; setItem and setChara place one icon in a slot 0..11.
    void setFirstItemBox();
    void setFirstCharaBox();
    void setSecondItemBox();
    void setSecondCharaBox();
    void setItem(const std::string& iconName, int iconNum);
    void setChara(const std::string& iconName, int iconNum);
    // The page cursors "DownCursor" and "UpCursor" (also the move menu's): sprite and tap together.
    void setDownButton();
    void resetDownButton();
    void setUpButton();
    void resetUpButton();
    static constexpr int kIconSlots = 12;

    // ---- card view
    // ----------------------------------------------------------------------------------- The
    // buttons of the item and character icons; argument 0 is the entry's key.
    void selectItem(const Args& StrArrArg);
    void selectChara(const Args& StrArrArg);

    // ---- search mode and talk menu
    // --------------------------------------------------------------- The search button: panel and
    // frame up, the think button slides in, the figure steps aside.
    void setSearchMode();
    void setSearchAnim();
    // The search panel's back button.
    void resetToSearchMenu();
    // The button on a character of the place; argument 0 is the character's number ("4").
    void setTalkMenu(const Args& StrArrArg);
    void setTalkAnim();
    static constexpr int kMaskDepthSearch = Depth::kSearchMask;

    // The stage number this component plays (AppManager's iChallengeStgNum; 0 without one). It
    // names the stage's table; the stage's rules are in `traits`.
    int stageNumber() const;

    // The mask's depth marks the mode; these are the ones the talk engine and the exits use.
    static constexpr int kMaskDepthIdle = Depth::kIdleMask;
    static constexpr int kMaskDepthTalk = Depth::kTalkMask;
    static constexpr int kMaskDepthFile = Depth::kFileMask;

  protected:
    GameManager* gm() const;

    // Helpers the engine's files share. Each is a no-op (with a logged error where the scene
    // lacks what it needs) when its object or manager is missing.
    void playSound(const std::string& name) const;
    void setMaskDepth(int depth) const;
    void setMaskCollider(bool on) const;
    // A line is being typed right now (the typewriter's bAnimeStatus; false with no typewriter).
    bool isTyping() const;
    // The talk window is on screen (a stage, common or think talk runs).
    bool talkOnScreen() const;
    // Argument `index` of a button's list as a decimal integer; none when it is missing or not
    // a whole number (button arguments are scene data).
    static std::optional<int> argNumber(const Args& strArrArg, size_t index);

    // Each part of the engine adds the names it answers to the stage's message table.
    static void addTalkMessages(platform::MessageTable& table);
    static void addPresentationMessages(platform::MessageTable& table);
    static void addModeMessages(platform::MessageTable& table);
    static void addMenuMessages(platform::MessageTable& table);

    // The stage clear with its own wait before the fade (StgBase's is 5 s; stages 6 and 7 call
    // this from their setEndStg with 3 s and 6 s). It runs once per stage run however often a
    // "StgEnd" row is reached.
    void setEndStgAfter(float fTime);

  private:
    // The stage talk's window set-up (StgBaseTalk.cpp): the row is in the table, the window
    // and the talk mask are up, the typewriter is found.
    bool stageRowExists(int row) const;
    void openTalkWindow(GameManager& g);
    bool findTypewriter(GameManager& g);

    // Counters raised and "Start" deleted, once per stage run (setEndStg, startClear).
    void saveStageClear();
    // The offer: gray screen at once, the pop-up 3 s later; one at a time.
    void offerOrvidAdVideo();
    void showOfferGrayScreen();
    // Shows a ready video with the outcome handler set; true when a showing started.
    bool startOrvidAdVideo();
    void onOrvidAdVideoWatched(AdsManager& ads);

    bool bStgClearSaved = false;
    bool bStgEndStarted = false;

    // The menus' helpers.
    // The evidence file's parts, looked up again once the file they came from has gone.
    platform::SceneObject* fileObject(platform::ObjRef& cache, const char* name);
    void laySecondPage(const std::vector<std::string>& list,
                       void (StgBase::*place)(const std::string&, int), const char* what);
    void placeIcon(const std::string& key, int slot, bool item);
    void selectEntry(const Args& args, bool item);
    void openCard(const std::string& key, bool item);
    // A tap that shows an entry takes the file off the screen before the stage's hook runs.
    void closeFileForShowing();
};
