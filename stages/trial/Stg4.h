#pragma once

#include <string>

#include "stages/trial/TrialStage.h"

// Stage 4, the second trial: Alice accused. Where she was, the lending record, the contradiction
// in the Dormouse's drawing, whether the Cheshire Cat defends her, the crow memo and its pun; then
// the court closes and she wakes in the classroom.
class Stg4 : public TrialStage {
  public:
    static const platform::MessageTable& messages();
    const platform::MessageTable& messageTable() const override { return messages(); }

    using TrialStage::setPlace;

    // Rows the stage code names.
    static constexpr int kRowFirstWrongEvidence = 98;
    static constexpr int kRowLendingRecord = 120;
    static constexpr int kRowContradiction = 131;
    static constexpr int kRowWrongPoint = 207;
    static constexpr int kRowCourtChange = 246;
    static constexpr int kRowAfterCourtChange = 253;
    static constexpr int kRowSecondWrongEvidence = 310;
    static constexpr int kRowCrowMemo = 325;
    static constexpr int kRowCrowAnswerGiven = 397;
    static constexpr int kRowCourtCloses = 407;
    static constexpr int kRowCourtClosed = 432;
    static constexpr int kRowGym = 444;
    static constexpr int kRowGymEnd = 459;
    static constexpr int kRowVoice = 460;
    static constexpr int kRowVoiceEnd = 461;
    static constexpr int kRowClassroom = 470;
    static constexpr int kRowCrowAnswered = 403;
    static constexpr int kRowGameOverRefused = 499;
    static constexpr int kRowGameOver = 514;
    // The Crow question's wrong answers end here and lead to the Cat's answer.
    static constexpr int kRowsWrongBird[] = {384, 388, 392};
    // The "Next" of this row steps into the talk at kRowCourtCloses.
    static constexpr int kRowIntoCourtCloses = 406;
    // A restored save row from here on means the second present step is open.
    static constexpr int kSecondStepFrom = 202;
    // Beyond this save row the court shows its third view.
    static constexpr int kThirdViewAfter = 252;
    static constexpr int kItemKey = 9;  // "UseItem9"
    static constexpr int kClassroomPlace = 1;
    static constexpr int kClassroomDepth = 3;
    static constexpr float kFirstStepCost = 0.2f;
    static constexpr float kSecondStepCost = 0.25f;

    Stg4();
    StageRows routeRows() const override;

    bool bUseItem9 = false;
    bool bFileMenuSecond = false;
    bool bItemDetailPic4 = false, bItemDetailPic7 = false, bItemDetailPic9 = false,
         bItemDetailPic10 = false;

    void StartStg() override;
    void setPlace() override;
    void setPlace(int i) override;
    void setFileMenuOpt() override;
    void setItemText(const std::string& str) override;
    void setCharaText(const std::string& str) override;

    platform::Routine scFadePackToTalk(float f) override;
    platform::Routine scFadePackToTalk2(float f) override;
    platform::Routine scFadePackToTalk3(float f) override;
    platform::Routine scFadePackToTalk4(float f) override;
    platform::Routine scClowTalkStart(float f);
    platform::Routine scClowTalkStart2(float f);

  protected:
    void afterResumedPlace() override;
    bool detailPictureShown(const std::string& item) const override;
    void endTalk(int row) override;

  private:
    // Its tables (Stg4Tables.cpp).
    void fillTables();
    // The two halves of a fade-change-fade routine, around its change.
    void fadeToBlack();
    void fadeFromBlack();
    void showCourtViews();
};
