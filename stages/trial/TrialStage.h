#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "stages/common/StageFrame.h"

// One question of a trial: the rows that ask it, its title (which also routes the answer: rows
// showing one title share their answers), its answers, and what each answer costs and plays.
struct TrialQuestion {
    struct Answer {
        std::string label;
        int row = 0;
        float downPower =
            0;  // fDownPower for the answer's row ("Miss" takes it, "Good" gives back)
    };
    std::vector<int> rows;
    std::string title;
    std::vector<Answer> answers;  // 2 to 4
    float preview = 0;            // taken off the power gauge when the menu opens
};

// What tells the three trials apart where they share a mechanism.
struct TrialFeatures {
    // "Bg" is written at a save point (stages 2 and 4).
    bool saveBgAtSavePoint = true;
};

// The frame the three trials share, between StgBase and each trial: the court, the question
// menu routed by title with cost previews, present steps, keep-all save points and resume, the
// end-of-talk routine table, the evidence hooks and game over.
class TrialStage : public StageFrame {
  public:
    static const platform::MessageTable& messages();
    const platform::MessageTable& messageTable() const override { return messages(); }

    using StageFrame::setPlace;

    TrialStage();

    static constexpr int kCourtPlace = 12;
    static constexpr const char* kCourtBackground = "Bg_still/Bg12";

    // ---- the stage's data (set by the stage's constructor) --------------------------------------
    TrialFeatures features;
    std::vector<TrialQuestion> questions;
    // A new stage's file: the entries listed and the keys written.
    std::vector<std::string> startItems, startCharas;

    // ---- fields every trial has -------------------------------------------------------------
    platform::ObjRef goBgSaiban;
    std::string strQuestionName;
    bool bFirstFileMenuSaiban = false;

    // ---- hooks with the family's behaviour --------------------------------------------------
    void StartStg() override;
    void setPlace() override;
    void setFileMenuOpt() override;
    void ctrlGetItem(const std::string& str) override;
    void setNextTalkOption(int i) override;
    void setQuestionMenuOption(int i) override;
    void setQuestionAns(const Args& strArrArg) override;
    void setEndTalkOption(const Args& strArrArg) override;
    void ctrlGetChara(const std::string& str) override;
    void setTalkSave(Cell str, int i) override;
    void setGameOver(const std::string& str) override;
    void setWrongModeTrue() override;
    void setWrongModeAnsOpt() override;

    // The question a row asks, or nullptr.
    const TrialQuestion* questionAt(int row) const;
    const TrialQuestion* questionTitled(const std::string& title) const;

    // The rows this stage's code plays (the frame's, the questions' and wrong mode's here):
    // every talk must end where the stage leads on.
    StageRows routeRows() const override;

  protected:
    // The stage's cost of opening the evidence file (its first step).
    virtual void setPowerFileMenu() {}
    // Called with the answer and its question before it is routed.
    virtual void onAnswer(int, const TrialQuestion&) {}
    // A stored place that is no place leaves the court unbuilt: the court is built then.
    void afterResumedPlace() override;
    // The stage's part of the end of a talk, after the talk window is hidden and before the
    // routine table is looked up.
    virtual void endTalk(int) {}
    // A presentation has been answered: the prompt goes, the file closes, the selection is
    // spent; the reply row plays.
    void answerPresentation(int row);
    // The court's background and the file's present button.
    platform::SceneObject* courtBackground();
    void showPresentButton(bool on);
    void setOverlay(const char* name, bool on);
};
