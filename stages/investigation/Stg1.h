#pragma once

#include <string>

#include "stages/investigation/InvestigationStage.h"

// Stage 1: she wakes in the classroom, gathers her bag and writing things, answers one
// question and explores the corridor and the gym. Save points keep every key; its own
// setEndTalkOption does all the end-of-talk work.
class Stg1 : public InvestigationStage {
  public:
    static const platform::MessageTable& messages();
    const platform::MessageTable& messageTable() const override { return messages(); }

    // Its places.
    static constexpr int kClassroom = 1;
    static constexpr int kCorridor = 2;
    static constexpr int kGym = 3;

    // Rows the stage code names.
    static constexpr int kRowThinkEnd = 11;
    static constexpr int kRowQuestion = 43;
    static constexpr int kRowChaseRabbit = 55;
    static constexpr int kRowHearSoldier = 63;
    static constexpr int kRowCorridorFirst = 89;
    static constexpr int kRowGymFirst = 127;
    static constexpr int kRowGymEntrance = 136;
    static constexpr int kRowGameOver = 150;
    // The talks a showing plays, by item.
    static constexpr int kRowShowBag = 44;
    static constexpr int kRowShowWritingThings = 47;
    static constexpr int kRowShowSpareKey = 51;
    // The gym's character, the one figure a showing is answered by.
    static constexpr const char* kGymChara = "6";

    // The search table: the common row a spot plays (the desk's other row once the writing
    // things are held), or the stage row.
    struct SearchRow {
        const char* spot;
        int commonRow;
        int commonRowHeld;
        int stageRow;
    };
    static const std::vector<SearchRow>& searchTable();
    // The question at row 43 and its two answers.
    struct Question {
        const char* title;
        const char* chase;
        const char* listen;
    };
    static const Question& question();

    Stg1();
    StageRows routeRows() const override;

    bool bBgTapKokuban = false, bBgTapKyoutaku = false, bBgTapKeijiban = false;
    bool bBgClickTukue = false;
    bool bItemClickKaban = false;
    bool bThinkTalkStart = false;
    bool bPlace1FirstTime = false;
    bool bThinkKyousituOne = false, bThinkKyousituTwo = false, bThinkRoukaOne = false,
         bThinkTaikukanOne = false;

    void StartStg() override;
    platform::Routine scPlace2Talk(float f) override;
    platform::Routine scPlace3Talk(float f) override;
    void setPlace() override;
    void setPlace(int i) override;
    void setBgColliderAction(const Args& strArrArg) override;
    void ctrlGetItem(const std::string& str) override;
    void destroyZmItem() override;
    void setQuestionMenuOption(int i) override;
    void setQuestionAns(const Args& strArrArg) override;
    void setEndTalkOption(const Args& strArrArg) override;
    void setEndCommonOption(int i) override;
    void setEndThinkOption() override;
    void setCharaText(const std::string& str) override;
    void setUseItemCharaAction(const std::string& strItem, const std::string& strChara) override;

    void chkThinkUpdate(int place);

    // The rows a showing of the item plays (0: none).
    static int showingRow(const std::string& item);

  protected:
    bool searchSpot(const std::string& name) override;
    void fileStartingEvidence() override;

  private:
    // Its tables (Stg1Tables.cpp).
    void fillTables();
    bool classroomSearched() const { return bBgTapKokuban && bBgTapKyoutaku && bBgTapKeijiban; }
    void placeClassroomPickUps(bool onlyMissing);
};
