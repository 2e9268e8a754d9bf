#pragma once

#include <string>
#include <vector>

#include "stages/investigation/InvestigationStage.h"

// Stage 3: accused in her turn, she questions the Queen in the gym and the class teacher in the
// classroom, searches the library, and the Cheshire Cat vouches for her; once everything is
// known the library calls her back, a flashback plays and the court is called to the gym.
class Stg3 : public InvestigationStage {
  public:
    static const platform::MessageTable& messages();
    const platform::MessageTable& messageTable() const override { return messages(); }

    using InvestigationStage::setPlace;

    // Its places.
    static constexpr int kClassroom = 1;
    static constexpr int kCorridor = 2;
    static constexpr int kGym = 3;
    static constexpr int kLibrary = 4;

    // Rows the stage code names.
    static constexpr int kRowOpeningEnd = 30;
    static constexpr int kRowClassroomFirst = 73;
    static constexpr int kRowLibraryFirst = 167;
    static constexpr int kRowAttendanceSheet = 244;
    static constexpr int kRowCorridorLate = 258;
    static constexpr int kRowHandbook = 268;
    static constexpr int kRowEvent = 272;
    static constexpr int kRowEventInLibrary = 281;
    static constexpr int kRowEventLibrary = 282;
    static constexpr int kRowFlashback = 304;
    static constexpr int kRowFlashbackEnd = 316;
    static constexpr int kRowComputerOn = 354;
    static constexpr int kRowToTheGym = 381;
    static constexpr int kRowCourtCalled = 383;
    // The save point inside the court's call: she is back in the gym for good.
    static constexpr int kRowCourtCalledSave = 384;
    static constexpr int kRowGameOver = 415;
    // The common rows that hand out items: stepping onto the bookshelf's memo, the end of the
    // computer's record.
    static constexpr int kCommonCrowMemo = 37;
    static constexpr int kCommonLendingRecord = 48;
    static constexpr int kCommonBag = 13;

    // The event's waits: before its talk, before the move, after the move.
    static constexpr float kEventWait = 3.0f;
    static constexpr float kEventMoveWait = 4.2f;
    static constexpr float kEventArrivalWait = 2.0f;
    // The wait of the routines started at the end of a row.
    static constexpr float kRowRoutineWait = 3.0f;

    // The search table: the common row a spot plays, another once the item is held.
    struct SearchRow {
        const char* spot;
        int commonRow;
        const char* heldItem;
        int commonRowHeld;
    };
    static const std::vector<SearchRow>& searchTable();

    Stg3();
    StageRows routeRows() const override;

    bool bPlace3Talk = false;
    bool bItem7Get = false, bItem8Get = false, bItem9Get = false, bItem10Get = false;
    bool bTalk1Chara5Talked = false, bTalk2Chara5Talked = false;
    bool bTalk1Chara10Talked = false, bTalk2Chara10Talked = false, bTalk3Chara10Talked = false;
    bool bTalk1Chara5Checked = false, bTalk2Chara5Checked = false;
    bool bTalk1Chara10Checked = false, bTalk2Chara10Checked = false, bTalk3Chara10Checked = false;
    bool bItemDetailPic4 = false, bItemDetailPic7 = false, bItemDetailPic9 = false,
         bItemDetailPic10 = false;
    bool bThinkKyousituOne = false, bThinkRoukaOne = false, bThinkRoukaTwo = false,
         bThinkTaikukanOne = false, bThinkTosyosituOne = false;

    platform::Routine scPlace1Talk(float f) override;
    platform::Routine scPlace2Talk(float f) override;
    platform::Routine scPlace3Talk(float f) override;
    platform::Routine scPlace4Talk(float f) override;
    platform::Routine scEventStart1(float f) override;
    platform::Routine scKaisouEnd(float f) override;
    void chkAddPlacePanel() override;
    void setPlace() override;
    void setPlace(int i) override;
    void setFileMenuOpt() override;
    void setItemText(const std::string& str) override;
    void setCharaText(const std::string& str) override;

    // The think flags after new matter: the corridor's first thought goes once the Cat is filed.
    void chkThinkUpdate();

  protected:
    bool searchSpot(const std::string& name) override;
    void fileStartingEvidence() override;
    void readStageFlags() override;
    bool detailPictureShown(const std::string& item) const override;
    bool arrivalKeepsButtonsGrey() const override { return bPlace3Talk || bStartEvent1; }
    void updateThinkFlags() override { chkThinkUpdate(); }

  private:
    // Its tables (Stg3Tables.cpp).
    void fillTables();
    // The figure of the place and the classroom's writing (after a move and at a resume).
    void buildPlace();
    // Outside search mode the file's gray screen lies under the place's figure.
    void setGrayScreenFileMenu();
};
