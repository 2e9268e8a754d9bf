#include "stages/trial/Stg4.h"

#include "engine/GameManager.h"
#include "engine/ScriptColumns.h"
#include "platform/core/World.h"
#include "platform/ui/AlphaTween.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Label.h"
#include "platform/ui/Sprite.h"
#include "services/PPManager.h"

namespace {

constexpr float kFadeSeconds = 3.0f;

void setTweenDuration(const platform::ObjRef& o, float seconds) {
    if (auto* tween = o ? o->getComponent<platform::AlphaTween>() : nullptr)
        tween->setDuration(seconds);
}

}  // namespace

const platform::MessageTable& Stg4::messages() {
    static const platform::MessageTable table =
        platform::MessageTable(&TrialStage::messages())
            .routine("scClowTalkStart", &Stg4::scClowTalkStart)
            .routine("scClowTalkStart2", &Stg4::scClowTalkStart2);
    return table;
}

Stg4::Stg4() {
    features.saveBgAtSavePoint = true;
    features.resumeTalkFirst = true;
    features.endTalkRestoresButtons = false;
    features.wrongModeTakesCover = false;
    features.wrongModeUseItem = kItemKey;
    features.wrongModeSets = &bUseItem9;
    frameFeatures.zoomCloseMaskDepth = kMaskDepthTalk;
    iMaxSavePoint = {1,   16,  72,  89,  132, 141, 143, 161, 182, 189, 201, 245,
                     253, 271, 281, 348, 371, 379, 407, 425, 444, 499, 514};
    iGameOverRow = kRowGameOver;
    iGameOverRows = {kRowGameOverRefused, kRowGameOver};
    strMusic = {"saiban",  "kanasimi",      "horror_inai", "horror_huan",  "youki",
                "mystery", "kinpaku_think", "mystery_aku", "mystery_harry"};
    fillTables();
}

StageRows Stg4::routeRows() const {
    StageRows rows = TrialStage::routeRows();
    // The second Crow routine plays kRowCourtCloses, which the right answer's talk also steps
    // into by "Next".
    rows.stageTalks.insert(rows.stageTalks.end(),
                           {kRowAfterCourtChange, kRowCrowAnswerGiven, kRowCourtCloses, kRowGym,
                            kRowVoice, kRowClassroom});
    rows.nextIntoTalkStart.push_back(kRowIntoCourtCloses);
    for (const auto& [row, routine] : endTalkRoutines) rows.actedEnds.push_back(row);
    // The still and background cells the routines and wrong mode rely on.
    using ScriptColumn::kColBg;
    using ScriptColumn::kColEffect;
    using ScriptColumn::kColStill;
    for (int row : {kRowContradiction, kRowWrongPoint})
        rows.cellRules.push_back({row, kColStill, ""});
    for (int row = kRowGym; row <= kRowGymEnd; ++row)
        rows.cellRules.push_back({row, kColBg, "", true});
    for (int row : {kRowVoice, kRowVoiceEnd}) rows.cellRules.push_back({row, kColStill, "", true});
    // What a wrong or a right answer and reply commit or give back.
    for (int row : {24, 46, 57, kRowFirstWrongEvidence, kRowWrongPoint, 293,
                    kRowSecondWrongEvidence, 365, 383, 387, 391})
        rows.cellRules.push_back({row, kColEffect, "Miss"});
    for (int row : {72, kRowLendingRecord, kRowContradiction, 301, kRowCrowMemo, 371, 404})
        rows.cellRules.push_back({row, kColEffect, "Good"});
    // The second step's cost never ends, so no present step may follow it.
    rows.lastPresentRow = kRowCrowMemo;
    return rows;
}

// ---- entry, the court and resume ----------------------------------------------------------------

void Stg4::StartStg() {
    // The contradiction found keeps the second present step open across a resume.
    if (PPManager* pp = PPManager::instance()) bUseItem9 = pp->getPPUseItem("UseItem9");
    TrialStage::StartStg();
}

void Stg4::showCourtViews() {
    setOverlay("bg_saiban1", false);
    setOverlay("bg_saiban3", true);
}

void Stg4::setPlace() {
    TrialStage::setPlace();
    showCourtViews();
}

void Stg4::setPlace(int i) {
    // Only the court is rebuilt; the classroom of the last talks has no save point of its own.
    if (i != kCourtPlace) return;
    setPlace();
    if (iTalkSaveLastNum > kThirdViewAfter) setOverlay("bg_saiban5", true);
}

void Stg4::afterResumedPlace() {
    if (iNowBg == kCourtPlace && !courtBackground()) setPlace(kCourtPlace);
}

// ---- the file -----------------------------------------------------------------------------------

void Stg4::setFileMenuOpt() {
    TrialStage::setFileMenuOpt();
    bFirstFileMenuSaiban = true;
}

// ---- cards --------------------------------------------------------------------------------------

void Stg4::setItemText(const std::string& str) {
    TrialStage::setItemText(str);
    if (str == "Item4") bItemDetailPic4 = true;
    if (str == "Item7") bItemDetailPic7 = true;
    if (str == "Item9") bItemDetailPic9 = true;
    if (str == "Item10") bItemDetailPic10 = true;
}

void Stg4::setCharaText(const std::string& str) {
    TrialStage::setCharaText(str);
    if (str == "Chara3")
        if (platform::SceneObject* title = world().find("ZmCharaLabelTitle"))
            if (auto* label = title->getComponent<platform::Label>()) label->setText("???");
}

bool Stg4::detailPictureShown(const std::string& item) const {
    return (item == "Item4" && bItemDetailPic4) || (item == "Item7" && bItemDetailPic7) ||
           (item == "Item9" && bItemDetailPic9) || (item == "Item10" && bItemDetailPic10);
}

// ---- end of a talk and the routines -------------------------------------------------------------

void Stg4::endTalk(int row) {
    setMaskDepth(kMaskDepthIdle);
    if (goChara) {
        world().destroy(goChara.get());
        goChara.reset();
    }
    strCharaNameTmp.clear();
    if (row == kRowCourtChange) {
        courtBackground();
        resetBg();
    }
}

void Stg4::fadeToBlack() {
    holdButtonsUntilTalk();
    setFadeIn();
    startFadeIn();
    setTweenDuration(goSceneFadeIn, kFadeSeconds);
}

void Stg4::fadeFromBlack() {
    setFadeOut();
    startFadeOut();
    setTweenDuration(goSceneFadeOut, kFadeSeconds);
}

platform::Routine Stg4::scFadePackToTalk(float f) {
    fadeToBlack();
    co_await platform::waitSeconds(f);
    setOverlay("bg_saiban5", true);
    fadeFromBlack();
    co_await platform::waitSeconds(f);
    ctrlTalk(kRowAfterCourtChange);
}

platform::Routine Stg4::scFadePackToTalk2(float f) {
    fadeToBlack();
    co_await platform::waitSeconds(f);
    // A resumed court was placed without the field knowing it.
    if (platform::SceneObject* court = courtBackground()) world().destroy(court);
    goBgSaiban.reset();
    fadeFromBlack();
    co_await platform::waitSeconds(f);
    ctrlTalk(kRowGym);
}

platform::Routine Stg4::scFadePackToTalk3(float f) {
    fadeToBlack();
    co_await platform::waitSeconds(f);
    resetBg();
    fadeFromBlack();
    co_await platform::waitSeconds(f);
    ctrlTalk(kRowVoice);
}

platform::Routine Stg4::scFadePackToTalk4(float f) {
    fadeToBlack();
    // The still goes with its black cover: left alone, the cover would hide the classroom.
    resetStill();
    co_await platform::waitSeconds(f);
    // A court rebuilt by a resume after row 432 would stay under the classroom.
    if (platform::SceneObject* court = courtBackground()) world().destroy(court);
    goBgSaiban.reset();
    if (platform::SceneObject* room = setBottomObj(placeBackground(kClassroomPlace), goBgSaiban)) {
        if (platform::Sprite* sprite = room->getComponent<platform::Sprite>())
            sprite->setDepth(kClassroomDepth);
        // A court's classroom is a picture: its search spots have nothing to search here.
        for (platform::SceneObject* spot : room->children())
            if (auto* collider = spot->getComponent<platform::BoxCollider>())
                collider->setEnabled(false);
    }
    iNowBg = kClassroomPlace;
    fadeFromBlack();
    co_await platform::waitSeconds(f);
    ctrlTalk(kRowClassroom);
}

platform::Routine Stg4::scClowTalkStart(float f) {
    co_await platform::waitSeconds(f);
    ctrlTalk(kRowCrowAnswerGiven);
}

platform::Routine Stg4::scClowTalkStart2(float f) {
    co_await platform::waitSeconds(f);
    ctrlTalk(kRowCourtCloses);
}
