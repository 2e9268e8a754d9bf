#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "stages/common/StageFrame.h"

// One question of a trial: the rows that ask it, its title (which also routes the answer: rows
// showing one title share their answers), its answers, and what each answer costs and plays.
struct TrialQuestion {
    struct Answer {
        std::string label;
        int row = 0;
        // fDownPower for the answer's row ("Miss" takes it, "Good" gives back); none leaves it
        // as it was, so the row must carry neither word.
        std::optional<float> downPower;
    };
    std::vector<int> rows;
    std::string title;
    std::vector<Answer> answers;  // 2 to 4
    float preview = 0;            // taken off the power gauge when the menu opens
};

// One present step: the reply to each entry shown while it is the step, what an opening of the
// file costs in it, and the flag that says it is passed. The first listed reply whose entry
// matches wins; an empty entry matches any item (in `items`) or any character (in `charas`).
struct PresentStep {
    struct Reply {
        std::string entry;
        int row = 0;
        std::vector<bool*> sets;  // flags the reply sets (the stage's own members)
    };
    std::vector<Reply> items, charas;
    bool* passed = nullptr;  // none: the last step, never passed
    // Each opening of the file costs `openingCost`, but for the first opening of the step when
    // `firstOpeningFree` (`opened` remembers it) and for every opening once `freeOnce` is set.
    float openingCost = 0;
    bool firstOpeningFree = false;
    bool* opened = nullptr;
    bool* freeOnce = nullptr;
};

// A resume restores no step flag: a restored save row of `fromRow` or more counts the first
// `stepsPassed` present steps as passed.
struct ResumeTier {
    int fromRow = 0;
    int stepsPassed = 0;
};

// What tells the three trials apart where they share a mechanism.
struct TrialFeatures {
    // "Bg" is written at a save point (stages 2 and 4).
    bool saveBgAtSavePoint = true;
    // A resume restores the talk before the court (stages 4 and 7) or the court first (stage 2).
    bool resumeTalkFirst = false;
    // The end of a talk that starts no routine gives the main buttons their colour back (stage
    // 2; stage 4 leaves them as they are).
    bool endTalkRestoresButtons = true;
    // The black cover goes with wrong mode's picture (stage 2); stage 4 leaves it to the next
    // row's still cell.
    bool wrongModeTakesCover = true;
    // The contradiction spot writes "UseItem"+n = n (0: nothing) and sets this flag, so a resume
    // finds the step it opens.
    int wrongModeUseItem = 0;
    bool* wrongModeSets = nullptr;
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
    std::vector<PresentStep> presentSteps;
    std::vector<ResumeTier> resumeTiers;  // ascending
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
    // The present step now (an index into presentSteps): the tier of the restored save row,
    // then every step whose flag is set.
    size_t presentStep() const;
    // The reply row to an entry shown now, with the flags it sets; 0 when the step lists none.
    int presentReply(const std::string& entry, bool chara);

    // The rows this stage's code plays (the frame's, the questions' and wrong mode's here):
    // every talk must end where the stage leads on.
    StageRows routeRows() const override;

    void setUseItemCharaAction(const std::string& strItem, const std::string& strChara) override;
    void setUseCharaItemAction(const std::string& strCharaItem,
                               const std::string& strChara) override;

  protected:
    // The cost of opening the evidence file (its first step): the present step's.
    virtual void setPowerFileMenu();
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
    // The present step's reply to an entry, played by answerPresentation.
    void presentEntry(const std::string& entry, bool chara);
    // The court's background and the file's present button.
    platform::SceneObject* courtBackground();
    void showPresentButton(bool on);
    void setOverlay(const char* name, bool on);
};
