/*
 * Runs the first investigation stage around a think step that rises from 1 to 4 and decides which
 * thoughts and talks are due. A tap on a search spot sets a flag and plays a row; when that row
 * ends, the end-of-talk methods read the flags, hand out the item or start the talk that closes
 * the classroom search. The question then opens the corridor, the corridor's first visit opens the
 * gym, and each of these raises the step before its row plays. Evidence and visit keys are written
 * as they are gained, so entry can either begin afresh or resume at a save point.
 */
#include "stages/investigation/Stg1.h"

#include <algorithm>
#include <array>

#include "engine/GameManager.h"
#include "engine/ItemManager.h"
#include "platform/core/World.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Label.h"
#include "platform/ui/Sprite.h"
#include "services/PPManager.h"

namespace {

constexpr float kFirstVisitWait = 2.0f;

// A missing object and an object without a Label are both passed over silently, so callers can
// hand in the result of a lookup unchecked.
void setLabel(platform::SceneObject* o, const std::string& text) {
    if (auto* label = o ? o->getComponent<platform::Label>() : nullptr) label->setText(text);
}

}  // namespace

// The table is built once, on the first call, and shared by every instance; it is given the
// address of the base stage's table.
const platform::MessageTable& Stg1::messages() {
    static const platform::MessageTable table(&InvestigationStage::messages());
    return table;
}

Stg1::Stg1() {
    features.keepOneSavePoint = false;
    features.powerAtSavePoint = false;
    features.moveCost = 0.05f;
    features.firstVisitFlagAtStart = false;
    features.startPlace = kClassroom;
    features.lastPanelPlace = 6;

    // Rows 55, 63, 89 and 127 are both save points and the rows that follow a new think step, so
    // the step has to be set before ctrlTalk plays them. The game-over row closes the list.
    iMaxSavePoint = {1, 10, 11, 12, 22, 42, 55, 62, 63, 79, 89, 119, 127, 136, 147, 150};
    iGameOverRow = kRowGameOver;
    iGameOverRows = {kRowGameOver};
    strMusic = {"tansaku",     "horror_usagi", "youki", "kanasimi",
                "horror_huan", "horror_inai",  "saiban"};
    strStartMusic = "tansaku";

    fillTables();
}

// ---- entry --------------------------------------------------------------------------------------

void Stg1::StartStg() {
    registerMusic();
    readThinkFlags();
    // A negative stored status is raised to 0, so the step never starts below zero.
    if (PPManager* pp = PPManager::instance()) setThinkStep(std::max(0, pp->getPPThinkStatus()));
    setMaskCollider(true);
    if (iFirstStartFlg != 0)
        resumeAtSavePoint();
    else
        beginNewStage();
}

void Stg1::fileStartingEvidence() {
    ctrlGetChara("Chara1");
}

// ---- places -------------------------------------------------------------------------------------

void Stg1::placeClassroomPickUps(bool onlyMissing) {
    if (!onlyMissing || !holdsItem("Item1")) setBottomObj("Item/Item1", goItemOne);
    if (!onlyMissing || !holdsItem("Item2")) setBottomObj("Item/Item2", goItemTwo);
}

// Sets the pick-ups out once, for a player who holds nothing yet. bPlace1FirstTime is shared with
// the other overload, so whichever runs first keeps this one from setting them out a second time.
void Stg1::setPlace() {
    if (iNowBg == kClassroom && listItem.empty() && !bPlace1FirstTime) {
        placeClassroomPickUps(false);
        bPlace1FirstTime = true;
    }
}

// Coming back to the classroom restores only what was left behind. With nothing held, both
// pick-ups have just been set out, so the flag goes up to stop setPlace() from doing it again.
void Stg1::setPlace(int i) {
    InvestigationStage::setPlace(i);
    if (i != kClassroom) return;
    placeClassroomPickUps(true);
    if (listItem.empty()) bPlace1FirstTime = true;
}

platform::Routine Stg1::scPlace2Talk(float) {
    holdButtonsUntilTalk();
    co_await platform::waitSeconds(kFirstVisitWait);
    // The step goes up before the row plays, so its save point keeps the new step; the visit's
    // keys and the save point reach the file together.
    const PPManager::Batch together(PPManager::instance());
    setThinkStep(3);
    // The gym becomes reachable only once the corridor's first visit gets this far, after the
    // wait.
    openPlace(kGym);
    ctrlTalk(kRowCorridorFirst);
    if (PPManager* pp = PPManager::instance()) pp->setPPFirstPlace(kCorridor);
    bFirstShowPlace2 = true;
}

platform::Routine Stg1::scPlace3Talk(float) {
    holdButtonsUntilTalk();
    co_await platform::waitSeconds(kFirstVisitWait);
    // The batch begins after the wait, so it spans only the writes below and is not held while the
    // routine sleeps.
    const PPManager::Batch together(PPManager::instance());
    setThinkStep(4);
    ctrlTalk(kRowGymFirst);
    if (PPManager* pp = PPManager::instance()) pp->setPPFirstPlace(kGym);
    bFirstShowPlace3 = true;
}

// ---- search and think ---------------------------------------------------------------------------

StageRows Stg1::routeRows() const {
    StageRows rows = InvestigationStage::routeRows();
    rows.stageTalks.insert(rows.stageTalks.end(),
                           {kRowThinkEnd, kRowChaseRabbit, kRowHearSoldier, kRowCorridorFirst,
                            kRowGymFirst, kRowShowBag, kRowShowWritingThings, kRowShowSpareKey});
    rows.questionRows = {kRowQuestion};
    for (const SearchRow& r : searchTable()) {
        if (r.stageRow) rows.stageTalks.push_back(r.stageRow);
        if (r.commonRow) rows.commonTalks.push_back(r.commonRow);
        if (r.commonRowHeld) rows.commonTalks.push_back(r.commonRowHeld);
    }
    return rows;
}

// Returns false for a name outside the table, leaving all flags untouched. The flags set here are
// used up later: the three classroom ones by setEndThinkOption, the desk and bag ones by
// setEndCommonOption.
bool Stg1::searchSpot(const std::string& name) {
    const auto& table = searchTable();
    const auto it = std::find_if(table.begin(), table.end(),
                                 [&](const SearchRow& r) { return name == r.spot; });
    if (it == table.end()) return false;
    // What a spot leaves behind for the end of its talk.
    if (name == "kyousitu_kokuban")
        bBgTapKokuban = true;
    else if (name == "kyousitu_kyoutaku")
        bBgTapKyoutaku = true;
    else if (name == "kyousitu_keijiban")
        bBgTapKeijiban = true;
    else if (name == "kyousitu_tukue")
        bBgClickTukue = true;
    else if (name == "Item1") {
        // The search display stays hidden while the bag's row plays; setEndCommonOption shows it
        // again if search mode is still on.
        setMaskCollider(true);
        if (GameManager* g = gm(); g && g->goSerchMode) g->goSerchMode->setActive(false);
        bItemClickKaban = true;
    }
    // A stage row wins over the common rows. Otherwise the held row is used only if there is one
    // and Item2 is held: the desk plays row 1 before the writing things are taken and row 12
    // afterwards.
    if (it->stageRow)
        ctrlTalk(it->stageRow);
    else
        ctrlCommon(it->commonRowHeld && holdsItem("Item2") ? it->commonRowHeld : it->commonRow);
    return true;
}

void Stg1::setBgColliderAction(const Args& strArrArg) {
    // The mode is read before the base handler runs, so the check below depends on how the tap
    // began, even if handling it changes the mode.
    const bool searching = bSearchMode;
    InvestigationStage::setBgColliderAction(strArrArg);
    if (searching) chkThinkUpdate(iNowBg);
}

void Stg1::chkThinkUpdate(int place) {
    // The object is looked up once and kept: the manager's reference is preferred, and a search by
    // name is the fallback.
    if (!goThinkCheck) {
        GameManager* g = gm();
        goThinkCheck =
            g && g->goThinkCheck ? g->goThinkCheck : platform::ObjRef(world().find("ThinkCheck"));
    }
    if (place != kClassroom) return;
    // New matter in the classroom: the first thought there is to be had again.
    if (holdsItem("Item1") && classroomSearched() && thinkStep() == 1) bThinkKyousituOne = false;
    if (thinkStep() == 2) bThinkKyousituOne = false;
}

void Stg1::setEndThinkOption() {
    // Starts the closing talk of the search once both items are held and blackboard, teacher's
    // desk and notice board have all been tapped during step 1. bThinkTalkStart keeps it from
    // starting twice.
    if (holdsItem("Item1") && holdsItem("Item2") && classroomSearched() && !bThinkTalkStart &&
        thinkStep() == 1) {
        if (GameManager* g = gm(); g && g->goSerchMode) g->goSerchMode->setActive(false);
        setButtonColorGray();
        ctrlTalk(kRowThinkEnd);
        bBgTapKokuban = bBgTapKyoutaku = bBgTapKeijiban = false;
        bThinkTalkStart = true;
    }
    setThinkCheckPanel(iNowBg);
}

// Items are handed over here, after the spot's row has ended, not at the tap. Testing holdsItem
// first means a second tap on the desk, which raises its flag again, gives no second copy.
void Stg1::setEndCommonOption(int) {
    if (!holdsItem("Item2") && bBgClickTukue) {
        ctrlGetItem("Item2");
        setGrayOverZoom();
        bBgClickTukue = false;
    }
    if (!holdsItem("Item1") && bItemClickKaban) {
        ctrlGetItem("Item1");
        setGrayOverZoom();
        bItemClickKaban = false;
    }
    if (GameManager* g = gm(); g && bSearchMode && g->goSerchMode) g->goSerchMode->setActive(true);
    setThinkCheckPanel(iNowBg);
}

// ---- evidence -----------------------------------------------------------------------------------

void Stg1::ctrlGetItem(const std::string& str) {
    playSound("get");
    // Stage 1 hands its items out only from a search.
    if (!bSearchMode) return;
    setItemText(str);
    if (fileIsFull()) return;
    if (ItemManager* im = GC_ItemManager.get()) im->setZmItem(str);
    if (GameManager* g = gm(); g && g->goBatuButton) g->goBatuButton->setActive(true);
    listItem.push_back(str);
    saveEntry(str);
    setGrayScreen();
    startGrayScreen();
    destroyViewItem(str);
}

void Stg1::destroyZmItem() {
    if (GameManager* g = gm(); g && !g->goMask) g->goMask = world().find("Mask");
    InvestigationStage::destroyZmItem();
    // Buttons and mask are released only when neither the file menu nor search mode is still open
    // beneath the closed view.
    if (!bFileMenuActive && !bSearchMode) {
        setButtonColorDefult();
        setMaskCollider(false);
    }
}

void Stg1::setCharaText(const std::string& str) {
    InvestigationStage::setCharaText(str);
    // Written after the base call, so the placeholder title is what remains on the card.
    if (str == "Chara3") setLabel(world().find("ZmCharaLabelTitle"), "???");
}

void Stg1::setUseItemCharaAction(const std::string& strItem, const std::string& strChara) {
    setFlashScreen("Flash");
    startFlashScreen();
    // The file closes first: closing brings the main buttons back, and the talk that follows
    // keeps them grey until it ends.
    resetToFileMenu();
    // Row 0 means no answer: showing Item1 to character 6 plays row 44, while Item4, or any item
    // shown to someone else, just closes the file.
    const int row = strChara == kGymChara ? showingRow(strItem) : 0;
    if (row == 0) return;
    setButtonColorGray();
    ctrlTalk(row);
}

// ---- question -----------------------------------------------------------------------------------

void Stg1::setQuestionMenuOption(int i) {
    // Only row 43 carries a question. It has two answers, so the third and fourth buttons are
    // hidden.
    if (i != kRowQuestion) return;
    const Question& q = question();
    setLabel(goQuestionText.get(), q.title);
    setLabel(goQuestionText1.get(), q.chase);
    setLabel(goQuestionText2.get(), q.listen);
    if (goQuestionAns3) goQuestionAns3->setActive(false);
    if (goQuestionAns4) goQuestionAns4->setActive(false);
}

void Stg1::setQuestionAns(const Args& strArrArg) {
    // One answer per menu: a second tap on its way in finds the menu gone.
    if (!goQuestionMenu) return;
    const std::string answer = strArrArg.empty() ? std::string() : strArrArg[0];
    if (answer != "1" && answer != "2") {
        // Taking the menu away would leave nothing to tap.
        world().log().error("setQuestionAns: stage 1's question has no answer \"" + answer +
                            "\"; the question stays");
        return;
    }
    world().destroy(goQuestionMenu.get());
    goQuestionMenu.reset();
    // Both answers open the corridor and lead to step 2; they differ only in the row, 55 for "1"
    // and 63 for "2".
    openPlace(kCorridor);
    setThinkStep(2);
    ctrlTalk(answer == "1" ? kRowChaseRabbit : kRowHearSoldier);
}

// ---- end of a talk ------------------------------------------------------------------------------

void Stg1::setEndTalkOption(const Args&) {
    // At most one branch runs per call. A number waiting in strFileNum is not filed now but moved
    // to strCharaNumTmp, which the first branch reads.
    if (!strCharaNumTmp.empty()) {
        ctrlGetChara("Chara" + strCharaNumTmp);
    } else if (!strFileNum.empty()) {
        strCharaNumTmp = strFileNum;
    } else if (iNowBg == kGym) {
        strCharaName = "Chara6(Clone)";
    }
    // Runs only if a figure is standing. One whose name differs from strCharaName is removed
    // first, and the clone suffix must stay on until that comparison is done, since standing
    // figures carry it.
    if (goChara) {
        if (goChara->name() != strCharaName) {
            world().destroy(goChara.get());
            goChara.reset();
        }
        if (!strCharaName.empty()) {
            strCharaName = withoutClone(strCharaName);
            // The place's figure already standing stays; a second copy would stand on it.
            if (!goChara) placeChara(strCharaName);
        }
        setMaskCollider(false);
    }
    setInitTalk();
    setButtonColorDefult();
    strCharaNameTmp.clear();
    // Help appears once, and only in a run that was not resumed. The buttons are greyed after
    // setButtonColorDefult above, otherwise that call would undo it.
    if (!bHelpShow && iFirstStartFlg == 0) {
        showHelp();
        bHelpShow = true;
        setButtonColorGray();
    }
    // From the second step on (not only in it: a stage resumed at the end of the talk after the
    // question reaches its next talk end in the third step).
    if (thinkStep() >= 2 && !holdsChara("Chara2")) ctrlGetChara("Chara2");
    bSearchMode = false;
    chkThinkUpdate(iNowBg);
}
