/*
 * Runs the third investigation stage, in which the cast and the first six items are on file from
 * the start and the story moves between gym, classroom, corridor and library. Flags for visits and
 * the return to the gym decide which figure buildPlace sets up, so routines raise them before the
 * place is built again. The timed routines hold the buttons, wait, then play a row through
 * routineTalk; those for visits and the library event write their progress key only when that call
 * succeeds. Search spots, cards and the file menu add small stage-specific changes to the base
 * behaviour.
 */
#include "stages/investigation/Stg3.h"

#include <algorithm>

#include "engine/GameManager.h"
#include "platform/core/World.h"
#include "platform/ui/Label.h"
#include "platform/ui/Sprite.h"
#include "services/PPManager.h"

namespace {

constexpr float kFirstVisitWait = 2.0f;
// The mask while the event moves her: over the talk window, so nothing is tapped meanwhile.
constexpr int kEventMaskDepth = 2000;
// The file's gray screen under a standing figure.
constexpr int kFileGrayUnderFigure = 69;

}  // namespace

const platform::MessageTable& Stg3::messages() {
    static const platform::MessageTable table(&InvestigationStage::messages());
    return table;
}

Stg3::Stg3() {
    traits.fileTapMask = StageTraits::FileTapMask::Keep;
    traits.filesTwins = false;

    features.keepOneSavePoint = true;
    features.powerAtSavePoint = true;
    features.moveCost = 0.05f;
    features.firstVisitFlagAtStart = true;
    features.startPlace = kGym;
    features.lastPanelPlace = 6;
    features.startMusicOnResumeOnly = true;
    features.entryMask = InvestigationFeatures::EntryMask::ColliderByPortrait;
    features.topicSound = true;

    // Rows 30 and 381 end talks the stage acts on, and 400 lies after the stage's close: none
    // of them is a save point (a resume there would wait idle past the act).
    iMaxSavePoint = {1,   22,  73,  83,  167, 180, 204, 224, 244,
                     250, 258, 272, 282, 316, 343, 366, 384, kRowGameOver};
    iGameOverRow = kRowGameOver;
    iGameOverRows = {kRowGameOver};
    strMusic = {"kanasimi", "tansaku", "horror_usagi", "horror_huan"};
    strStartMusic = "tansaku";
    startPlaceButtons = {kCorridor, kGym};

    fillTables();
}

// ---- entry and places ---------------------------------------------------------------------------

void Stg3::fileStartingEvidence() {
    // The batch covers every entry filed below, so the starting evidence reaches the save
    // together.
    PPManager::Batch together(PPManager::instance());
    for (int n = 1; n <= 6; ++n) {
        const std::string item = "Item" + std::to_string(n);
        // Items already held are skipped, so calling this again adds no duplicates.
        if (holdsItem(item)) continue;
        listItem.push_back(item);
        saveEntry(item);
    }
    for (const char* chara :
         {"Chara1", "Chara13", "Chara3", "Chara5", "Chara6", "Chara10", "Chara11"})
        ctrlGetChara(chara);
}

void Stg3::readStageFlags() {
    // The return to the gym is kept by no key of its own: a save point past it says it began,
    // so a resume there finds the gym empty as the return left it.
    PPManager* pp = PPManager::instance();
    // The key counts only when its stored value equals the row number itself; any other value
    // leaves the flag as it was.
    if (pp && pp->getPPTalk("Talk" + std::to_string(kRowCourtCalledSave)) == kRowCourtCalledSave)
        bPlace3Talk = true;
}

// Sets up the current place from iNowBg and the visit flags. Chara5 stands in the gym only between
// its first visit and the later return; Chara10 stands in the classroom once its first visit has
// begun. The writing on the classroom board is switched on every build, whatever the flags say.
void Stg3::buildPlace() {
    if (iNowBg == kGym && !bPlace3Talk && bFirstShowPlace3) {
        placeChara("Chara5");
        setTalkFukidasi("Chara5");
    }
    if (iNowBg == kClassroom) {
        if (bFirstShowPlace1) {
            placeChara("Chara10");
            setTalkFukidasi("Chara10");
        }
        if (platform::Sprite* writing = spriteOf(world().find("kyousitu_moji")))
            writing->setSpriteName("bg_kyousitu_02");
    }
    // A standing figure must be tappable, so the mask is lifted whenever there is one.
    if (goChara) setMaskCollider(false);
}

void Stg3::setPlace() {
    buildPlace();
}

void Stg3::setPlace(int i) {
    InvestigationStage::setPlace(i);
    // buildPlace chooses by iNowBg, so the new place must be stored before it runs.
    iNowBg = i;
    buildPlace();
}

void Stg3::chkAddPlacePanel() {
    // Four places: the move menu's second page never opens here.
    bAddPlacePanel = false;
}

// ---- first visits and routines ------------------------------------------------------------------

platform::Routine Stg3::scPlace1Talk(float) {
    holdButtonsUntilTalk();
    // Raised before the wait, while the saved key is written only after routineTalk succeeds. If
    // the row does not start, the visit is marked in memory but not in the save.
    bFirstShowPlace1 = true;
    co_await platform::waitSeconds(kFirstVisitWait);
    const PPManager::Batch together(PPManager::instance());
    if (routineTalk(kRowClassroomFirst))
        if (PPManager* pp = PPManager::instance()) pp->setPPFirstPlace(kClassroom);
}

platform::Routine Stg3::scPlace2Talk(float) {
    // The step goes up as the visit begins, so the row's save point keeps it.
    setThinkStep(2);
    // Written at once, outside the batch below, so the stored step is already 2 during the wait.
    if (PPManager* pp = PPManager::instance()) pp->setPPThinkStatus(2);
    bFirstShowPlace2 = true;
    holdButtonsUntilTalk();
    co_await platform::waitSeconds(kFirstVisitWait);
    const PPManager::Batch together(PPManager::instance());
    if (routineTalk(kRowCorridorLate))
        if (PPManager* pp = PPManager::instance()) pp->setPPFirstPlace(kCorridor);
}

platform::Routine Stg3::scPlace4Talk(float) {
    holdButtonsUntilTalk();
    co_await platform::waitSeconds(kFirstVisitWait);
    const PPManager::Batch together(PPManager::instance());
    if (routineTalk(kRowLibraryFirst))
        if (PPManager* pp = PPManager::instance()) pp->setPPFirstPlace(kLibrary);
}

// Plays the library event from wherever she is. In the library one row is enough; elsewhere a
// first row plays, she is moved to the library, and a second row follows. Event status 1 is stored
// only after the last of these rows has started, so an event cut short before then is not recorded
// as done.
platform::Routine Stg3::scEventStart1(float f) {
    if (bSearchMode) resetToSearchMenu();
    if (goChara) {
        setMaskCollider(true);
        setMaskDepth(kEventMaskDepth);
    }
    setButtonColorDefult();
    holdButtonsUntilTalk();
    // The pointer is fetched once and used again after the waits, so the manager has to outlive
    // this routine.
    GameManager* g = gm();
    if (g) setActive(g->goSerchMode.get(), false);
    co_await platform::waitSeconds(f);
    // Checked after the wait, so an item view opened in the meantime is closed as well before the
    // talk begins.
    if (bZmItemSelect) destroyZmItem();
    if (iNowBg == kLibrary) {
        if (routineTalk(kRowEventInLibrary))
            if (PPManager* pp = PPManager::instance()) pp->setPPEventStatus(1);
        co_return;
    }
    if (!routineTalk(kRowEvent)) co_return;
    // Set again here because the earlier call is made only when a figure was standing at the
    // start.
    setMaskDepth(kEventMaskDepth);
    co_await platform::waitSeconds(kEventMoveWait);
    // A game over may have begun during the wait; moving her then would run the event over it.
    if (bGameOverTextStart) co_return;
    // The talk window of the first row is hidden before the move, so it does not stay up over the
    // new place.
    if (g) setActive(g->C_TalkObj.goParrent.get(), false);
    moveStg({std::to_string(kLibrary)});
    co_await platform::waitSeconds(kEventArrivalWait);
    if (routineTalk(kRowEventLibrary))
        if (PPManager* pp = PPManager::instance()) pp->setPPEventStatus(1);
}

platform::Routine Stg3::scKaisouEnd(float f) {
    setFadeOut();
    startFadeOutSlow();
    GameManager* g = gm();
    // The tap target is off during the slow fade and must be back on before the closing row, which
    // could not be tapped through without it.
    if (g) setActive(g->C_TalkObj.goTap.get(), false);
    co_await platform::waitSeconds(f);
    if (g) setActive(g->C_TalkObj.goTap.get(), true);
    routineTalk(kRowFlashbackEnd);
}

platform::Routine Stg3::scPlace3Talk(float f) {
    // Must come before the move: buildPlace would otherwise put Chara5 back in the gym, which is
    // meant to be empty on this return.
    bPlace3Talk = true;
    moveStg({std::to_string(kGym)});
    co_await platform::waitSeconds(f);
    routineTalk(kRowCourtCalled);
}

// ---- search, think, file ------------------------------------------------------------------------

bool Stg3::searchSpot(const std::string& name) {
    const auto& table = searchTable();
    const auto it = std::find_if(table.begin(), table.end(),
                                 [&](const SearchRow& r) { return name == r.spot; });
    if (it == table.end()) return false;
    ctrlCommon(it->heldItem && holdsItem(it->heldItem) ? it->commonRowHeld : it->commonRow);
    return true;
}

void Stg3::chkThinkUpdate() {
    // Once Chara4 is on file, every call clears the corridor thought's flag, so that thought does
    // not stay marked as had.
    if (holdsChara("Chara4")) bThinkRoukaOne = false;
}

// Applies only outside search mode and only to the two pairs buildPlace sets up, Chara10 in the
// classroom and Chara5 in the gym. Names are compared with the clone suffix that standing figures
// carry; without it neither would match.
void Stg3::setGrayScreenFileMenu() {
    if (bSearchMode || !goChara) return;
    const std::string& name = goChara->name();
    if ((iNowBg == kClassroom && name == "Chara10(Clone)") ||
        (iNowBg == kGym && name == "Chara5(Clone)"))
        setGrayScreenDepth(kFileGrayUnderFigure);
}

void Stg3::setFileMenuOpt() {
    // The base opens the menu first, so the depth set afterwards is the one that stays.
    InvestigationStage::setFileMenuOpt();
    setGrayScreenFileMenu();
}

// ---- cards --------------------------------------------------------------------------------------

void Stg3::setItemText(const std::string& str) {
    InvestigationStage::setItemText(str);
    // Showing one of these four cards raises its flag, which detailPictureShown reports; nothing
    // here lowers it again. A new item with a detail picture needs a line in both methods.
    if (str == "Item4") bItemDetailPic4 = true;
    if (str == "Item7") bItemDetailPic7 = true;
    if (str == "Item9") bItemDetailPic9 = true;
    if (str == "Item10") bItemDetailPic10 = true;
}

void Stg3::setCharaText(const std::string& str) {
    InvestigationStage::setCharaText(str);
    if (str != "Chara3") return;
    if (platform::SceneObject* title = world().find("ZmCharaLabelTitle"))
        if (auto* label = title->getComponent<platform::Label>()) label->setText("???");
}

bool Stg3::detailPictureShown(const std::string& item) const {
    if (item == "Item4") return bItemDetailPic4;
    if (item == "Item7") return bItemDetailPic7;
    if (item == "Item9") return bItemDetailPic9;
    if (item == "Item10") return bItemDetailPic10;
    return false;
}

// ---- routes -------------------------------------------------------------------------------------

StageRows Stg3::routeRows() const {
    StageRows rows = InvestigationStage::routeRows();
    rows.stageTalks.insert(
        rows.stageTalks.end(),
        {kRowClassroomFirst, kRowLibraryFirst, kRowCorridorLate, kRowEvent, kRowEventInLibrary,
         kRowEventLibrary, kRowFlashbackEnd, kRowCourtCalled});
    // Of the event's rows, only the one played when she is already in the library is listed here.
    rows.nextIntoTalkStart = {kRowEventInLibrary};
    // Both rows of a spot are listed, since searchSpot may play either, depending on what is held.
    // The second is added only where a heldItem is named.
    for (const SearchRow& r : searchTable()) {
        rows.commonTalks.push_back(r.commonRow);
        if (r.heldItem) rows.commonTalks.push_back(r.commonRowHeld);
    }
    return rows;
}
