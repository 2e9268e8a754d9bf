#pragma once

#include <string>

#include "stages/trial/TrialStage.h"

// Stage 2, the first trial: topics, the suicide question, one present step, the contradiction
// in the crime-scene photo and the question of her innocence.
class Stg2 : public TrialStage {
  public:
    static const platform::MessageTable& messages();
    const platform::MessageTable& messageTable() const override { return messages(); }

    // Rows the stage code names.
    static constexpr int kRowSceneChange = 83;
    static constexpr int kRowAfterSceneChange = 94;
    static constexpr int kRowAllTopicsHeard = 208;
    static constexpr int kRowWrongEvidence = 241;
    static constexpr int kRowSpareKey = 249;
    static constexpr int kRowWeapon = 266;
    static constexpr int kRowPhoto = 270;
    static constexpr int kRowWrongPoint = 274;
    static constexpr int kRowContradiction = 287;
    static constexpr int kRowStepPassed = 393;
    static constexpr int kRowGameOverSuicide = 441;
    static constexpr int kRowGameOver = 456;
    // Beyond these save rows a resumed stage counts the present step as passed (items; entries).
    static constexpr int kItemsPassedAfter = 263;
    static constexpr int kCharasPassedFrom = 240;
    static constexpr float kFileCost = 0.15f;
    // What the contradiction picture costs from its second entry on, and what its answer gives
    // back (found) or takes (missed).
    static constexpr float kWrongModeEntryCost = 0.15f;
    static constexpr float kWrongModeStake = 0.15f;
    static constexpr const char* kTopicsTitle = "―質問を選んでください―";

    Stg2();
    StageRows routeRows() const override;

    bool bItem3Get = false, bItem4Get = false, bItem5Get = false, bItem6Get = false;
    bool bUseItem1 = false, bUseItem2 = false, bUseItem3 = false, bUseItem4 = false,
         bUseItem5 = false, bUseItem6 = false;
    bool bNoUseItem3 = false;
    bool bQuestionActClear = false;
    bool bHakkenjikokuSelect = false, bKyoukiSelect = false, bHakkenjiSelect = false,
         bGenbaSelect = false;
    bool bItemDetailPic4 = false;

    void chkQuestionCheckPanel() override;
    void chkItemSelected() override;
    void setQuestionMenuOption(int i) override;
    void setNextTalkOption(int i) override;
    void setFileMenuOpt() override;
    void setItemText(const std::string& str) override;
    void setCharaText(const std::string& str) override;
    void setUseCharaItemAction(const std::string& strCharaItem,
                               const std::string& strChara) override;
    platform::Routine scFadePackToTalk(float f) override;

    // The file's cost of an opening (its first step).
    void setPowerFileMenu() override;
    // The reply row to a presented item.
    int itemReply(const std::string& item);

  protected:
    void onAnswer(int k, const TrialQuestion& q) override;
    bool detailPictureShown(const std::string& item) const override;
    void endTalk(int row) override;

  private:
    // Its tables (Stg2Tables.cpp).
    void fillTables();
    // Items a talk hands out as it steps onto their row, once.
    struct GivenItem {
        int row = 0;
        const char* item = "";
        bool* given = nullptr;
    };
    std::vector<GivenItem> givenItems;
    bool* topicFlags[4] = {&bHakkenjikokuSelect, &bKyoukiSelect, &bHakkenjiSelect, &bGenbaSelect};
};
