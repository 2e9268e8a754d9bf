#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stages/common/StageFrame.h"

// What tells the six investigations apart where they share a mechanism. Each stage class fills
// one in its constructor; the frame reads it.
struct InvestigationFeatures {
    // Save points keep only the latest "Talk"+row key (false: every key reached stays).
    bool keepOneSavePoint = true;
    // A save point also writes the hidden gauge as "Power", rounded to two decimals.
    bool powerAtSavePoint = true;
    // What a move costs: previewed when the menu opens, committed on arrival (0: free).
    float moveCost = 0.05f;
    // First-visit flags are set when the routine starts (false: inside the routine).
    bool firstVisitFlagAtStart = true;
    // The place a new stage starts at.
    int startPlace = 1;
    // The last place whose current-place marker page 2 of the move menu shows.
    int lastPanelPlace = 6;
};

// One think comment: at this step and place (0: any place) the think button plays the think row
// and marks the comment seen ("Think"+place name+comment).
struct ThinkEntry {
    int step = 0;
    int place = 0;
    int row = 0;
    std::string placeName;
    int comment = 0;
    bool* seen = nullptr;
};

// A place whose first visit plays a talk: the routine is started when the player arrives there
// with the flag unset and the condition (if any) holding. The first entry that holds wins.
struct FirstVisit {
    int place = 0;
    bool* visited = nullptr;
    const char* routine = "";
    std::function<bool()> when;
};

// The frame the six investigation stages share, between StgBase and each stage: entry and
// resume, save points, the end-of-talk chain, the move cost, arrival and first visits, search,
// think, the evidence hooks and game over. A stage gives its data (save points, think table,
// first visits, cards, music) and overrides only where it departs from the family.
class InvestigationStage : public StageFrame {
  public:
    static const platform::MessageTable& messages();
    const platform::MessageTable& messageTable() const override { return messages(); }

    using StageFrame::setPlace;

    // ---- the stage's data (set by the stage's constructor) ------------------------------------
    InvestigationFeatures features;
    std::vector<ThinkEntry> thinkTable;
    std::vector<FirstVisit> firstVisits;
    // The end of a stage talk (the five-step chain): rows that hand out an item once (its flag
    // says it was handed out), and rows that start a routine by name with its delay.
    struct EndTalkItem {
        int row = 0;
        std::string item;
        bool* given = nullptr;
    };
    std::vector<EndTalkItem> endTalkItems;
    // Place buttons open from the stage's start.
    std::vector<int> startPlaceButtons;

    // Every row this stage's code plays (the frame's and the think rows here; the stage adds
    // its own).
    StageRows routeRows() const override;

    // ---- scene objects looked up on first need ----------------------------------------------
    platform::ObjRef goThinkCheck;

    // ---- hooks with the family's behaviour --------------------------------------------------
    void StartStg() override;
    platform::Routine scMoveStg(float fTime) override;
    void setMoveMenuPlace() override;
    void movePlaceOpt() override;
    void setNowPlacePanel() override;
    void chkAddPlacePanel() override;
    void setNowPlacePanelOpt() override;
    void setPlaceButton() override;
    void setBgColliderAction(const Args& strArrArg) override;
    // Opening and closing the evidence file: in search mode the think button, its title and the
    // caption give way to the file and come back after it (stages 5 and later hide and show the
    // whole search panel instead, in their own hooks).
    void setFileMenuOpt() override;
    void resetToFileMenuOpt() override;
    void ctrlGetItem(const std::string& str) override;
    void setSearchModeOpt() override;
    void setEndTalkOption(const Args& strArrArg) override;
    void ctrlGetChara(const std::string& str) override;
    void setTalkSave(Cell str, int i) override;
    void setThinkComment() override;
    void resetTalkSave() override;
    void setGameOver(const std::string& str) override;
    void setEndTalkGetItem(const Args& strArrArg) override;
    void setEndTalkSpecialProcessing(const Args& strArrArg) override;
    void setEndTalkAfterChara() override;
    void setEndTalkButtonCtrl(const Args& strArrArg) override;
    void setInitEndTalk() override;

    // ---- helpers every stage has ------------------------------------------------------------
    // The think mark: shown in search mode exactly when thinkMarkShown(place) holds.
    void setThinkCheckPanel(int place);
    // The number after "Step" in strThinkStatus (0 when there is none).
    int thinkStep() const;
    void setThinkStep(int step);
    // Opens a place button (flag and "PlaceButton"+n).
    void openPlace(int place);

    // The place's name in think keys ("Kyousitu"), empty for a number that is no place.
    static std::string_view thinkPlaceName(int place);

  protected:
    // ---- what a stage adds to the family's shapes -------------------------------------------
    // The search table: plays what the spot does; false for a name the stage does not know.
    virtual bool searchSpot(const std::string& name);
    // The think mark's test for a place.
    virtual bool thinkMarkShown(int place) const;
    // The stage's flag keys read at entry (think flags are read by the frame).
    virtual void readStageFlags() {}
    // A new stage's starting evidence.
    virtual void fileStartingEvidence() {}
    // The five-step chain's last step (events, think updates).
    virtual void endTalkTail() {}
    // Rows after whose end the main buttons go grey again (a routine will restore them).
    virtual bool endTalkKeepsButtonsGrey(int row) const;
    // Closing a card: with the search frame shown the gray screen goes even over the file; the
    // think mark comes back when the file is closed.
    bool zoomCloseTakesGrayScreen() const override;
    void afterZoomClosed() override;

    // Steps of StartStg the stages put together in their own order.
    void readThinkFlags();
    void beginNewStage();

    // Back to search mode's idle state after a tap that played nothing (a spot, a think pair or
    // a showing the stage's tables do not list), so the player is never left with grey buttons
    // and no talk.
    void backToSearchIdle(const std::string& what);

    // A talk (stage, common or think) is on screen.
    bool talkWindowShown() const;
    void showSearchControls(bool on);
    // A figure of the place: placed under the bottom layer as goChara.
    void placeChara(const std::string& name);
};
