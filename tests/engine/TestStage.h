#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/StgBase.h"

// A stage for the engine's tests: it writes every hook it receives into `journal` and, when
// `startRow` is set, starts that row from StartStg the way a stage starts its first talk.
class TestStage : public StgBase {
  public:
    static const platform::MessageTable& messages();
    const platform::MessageTable& messageTable() const override { return messages(); }

    std::vector<std::string> journal;
    int startRow = 0;
    // Runs at the end of StartStg, for what a test's stage does there (loadBg, gauge changes).
    std::function<void(TestStage&)> onStartStg;

    // How many journal lines start with `prefix`.
    int count(const std::string& prefix) const;
    bool has(const std::string& line) const;

    void StartStg() override;
    platform::Routine scMoveStg(float f) override;
    void chkItemUsePossible() override;
    void setFileMenuOpt() override;
    void setNextTalkOption(int i) override;
    void setQuestionMenuOption(int i) override;
    void setEndTalkOption(const Args& strArrArg) override;
    void setTalkSave(Cell str, int i) override;
    void setPlace(int i) override;
    void resetTalkSave() override;
    void setGameOver(const std::string& str) override;
    platform::Routine scGameOver(float f) override;
    void chkQuestionCheckPanel() override;
    void chkItemSelected() override;

    // A routine StgBase does not have: the stage registers it in its own table.
    platform::Routine scOwnRoutine(float f);

  private:
    void note(std::string line) { journal.push_back(std::move(line)); }
};

// A stage that overrides nothing: StgBase's own behaviour everywhere.
class PlainStage : public StgBase {};
