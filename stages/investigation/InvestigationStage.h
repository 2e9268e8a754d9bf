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
    // The music's first track starts only on a resume (a new start waits for the table's).
    bool startMusicOnResumeOnly = false;
    // The mask at entry, once the place stands.
    enum class EntryMask {
        ColliderOn,          // the collider on
        ColliderByPortrait,  // the collider on while a talk shows or no figure stands, else off
        DepthByPortrait,     // talk depth while a talk shows or no figure stands, else idle
    };
    EntryMask entryMask = EntryMask::ColliderOn;
    // Choosing a topic plays "get".
    bool topicSound = false;
};

// A character who answers by topic: the menu's titles, and per topic the row it plays, its
// heard flag (saved as "Talk"+k+"Chara"+n) and the flag that its mark is shown in the open menu.
struct Topic {
    std::string title;
    int row = 0;
    bool* talked = nullptr;
    bool* checked = nullptr;
    // What choosing it does besides the talk (a place opening), or nothing.
    std::function<void()> chosen;
};
struct TopicCharacter {
    std::string chara;  // the number the portrait's button sends: "5"
    std::vector<Topic> topics;
    // The speech bubble shows while this holds (none: while a topic is still to be heard).
    std::function<bool()> bubble;
};

// Who stands at a place after a talk ends, when nothing stands there: the first entry of the
// place whose condition holds.
struct Resident {
    int place = 0;
    std::string portrait;  // "Chara5"
    std::function<bool()> when;
};

// An item handed out once at a row: stepping onto it, or at the end of its talk.
struct RowItem {
    int row = 0;
    std::string item;
    bool* given = nullptr;
};

// The event's conditions: items held, entries filed and flags set; then its routine starts.
struct EventRule {
    std::vector<std::string> items;
    std::vector<std::string> charas;
    std::vector<const bool*> flags;
    const char* routine = "scEventStart1";
    float delay = 3.0f;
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
    // Characters who answer by topic.
    std::vector<TopicCharacter> topicTable;
    // Who stands at a place after a talk.
    std::vector<Resident> residents;
    // Items handed out as a talk steps onto a stage row or a common row, and at the end of a
    // common talk.
    std::vector<RowItem> nextTalkItems, nextCommonItems, endCommonItems;
    // What stepping onto a stage row also does (a sprite switched on), and what the end of a
    // stage talk does besides its routine (flags and keys).
    std::map<int, std::function<void()>> nextTalkActions, endTalkActions;
    // A pick-up's button (ctrlGetItemTalk) with its item key plays this common row.
    std::map<std::string, int, std::less<>> pickUpTalks;
    // The event, when the stage has one.
    std::optional<EventRule> event;
    // Rows after whose end the main buttons stay grey and the mask up: a routine goes on.
    std::vector<int> endTalkGreyRows;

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
    void setNextTalkOption(int i) override;
    void setNextCommonOption(int i) override;
    void setEndCommonOption(int i) override;
    void setEndThinkOption() override;
    void ctrlGetItemTalk(const Args& strArrArg) override;
    void chkEventStart1() override;
    // Topics.
    void setTalkMenuOpt(const std::string& str) override;
    void setTalkFukidasi(const std::string& str) override;
    void resetTalkChecked(const std::string& str) override;
    void resetTalkMenuOpt() override;
    void setCharaAction(const Args& strArrArg) override;
    void resetTalkButton() override;

    // ---- helpers every stage has ------------------------------------------------------------
    // The think mark: shown in search mode exactly when thinkMarkShown(place) holds.
    void setThinkCheckPanel(int place);
    // The number after "Step" in strThinkStatus (0 when there is none).
    int thinkStep() const;
    void setThinkStep(int step);
    // Opens a place button (flag and "PlaceButton"+n).
    void openPlace(int place);
    // The talk menu's marks and titles for character n.
    void setChkPanel(const std::string& chara);
    void setTalkTitle(const std::string& chara);
    // The topic table's entry for a character number or a portrait name ("Chara5(Clone)").
    const TopicCharacter* topicCharacter(std::string_view chara) const;
    const TopicCharacter* topicCharacterOfPortrait(std::string_view name) const;
    // The entry's mask, once the place stands.
    void setEntryMask();
    // Whether the event's conditions hold (not whether it has begun).
    bool eventConditionsHold() const;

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
    // An arrival leaves the main buttons grey (a routine moves the player on).
    virtual bool arrivalKeepsButtonsGrey() const { return false; }
    // The stage's think flags after new matter (run after a stage talk and a pick-up's talk).
    virtual void updateThinkFlags() {}
    // A routine's talk: held once the game-over talk has begun (the game ends there); false
    // when held.
    bool routineTalk(int row);
    // Reads the topics' heard flags and the event's flag from the store.
    void readTopicAndEventFlags();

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
