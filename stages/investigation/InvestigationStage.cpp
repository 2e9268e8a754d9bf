/*
 * Runs an investigation stage from data tables: entry and resume, moving, searching, thinking,
 * topics, evidence and game over. StartStg loads stored flags into the bools the tables point at;
 * later hooks look the tables up by row, place, step or character and set those bools, so that an
 * item or a first visit comes once. The end of a stage talk passes through setEndTalkOption, whose
 * steps share the figure's name and the mask and so depend on their order. iNowBg, strThinkStatus,
 * bSearchMode and bFileMenuActive tie the parts together. Progress goes to PPManager, and the
 * calls made here are skipped when it has no instance.
 */
#include "stages/investigation/InvestigationStage.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/Depths.h"
#include "engine/GameManager.h"
#include "engine/ItemManager.h"
#include "engine/PowerMath.h"
#include "platform/core/World.h"
#include "platform/ui/AlphaTween.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Label.h"
#include "platform/ui/Sprite.h"
#include "services/PPManager.h"

namespace {

constexpr float kFirstVisitSeconds = 2.0f;
// Places 1 to 4 belong to setNowPlacePanel, higher ones up to features.lastPanelPlace to
// setNowPlacePanelOpt. The two ranges meet at this number without overlapping, so a place gets its
// marker from one of them only.
constexpr int kFirstPagePlaces = 4;

struct PlaceName {
    int place;
    std::string_view think;
};
// thinkMarkShown compares these names with ThinkEntry::placeName, so place 2 matches only entries
// spelled exactly "Rouka". A different spelling here would keep the think mark off at that place.
constexpr std::array<PlaceName, 7> kPlaces = {{{1, "Kyousitu"},
                                               {2, "Rouka"},
                                               {3, "Taikukan"},
                                               {4, "Tosyositu"},
                                               {5, "Sityoukaku"},
                                               {6, "Syoukouguti"},
                                               {7, "Nakaniwa"}}};

}  // namespace

const platform::MessageTable& InvestigationStage::messages() {
    // Built on the first call and kept until the program ends. It is given the address of the
    // frame's table, so that table has to live as long.
    static const platform::MessageTable table = platform::MessageTable(&StageFrame::messages());
    return table;
}

// ---- small helpers ------------------------------------------------------------------------------

std::string_view InvestigationStage::thinkPlaceName(int place) {
    for (const PlaceName& p : kPlaces)
        if (p.place == place) return p.think;
    return {};
}

int InvestigationStage::thinkStep() const {
    return keyNumber(strThinkStatus, "Step").value_or(0);
}

void InvestigationStage::setThinkStep(int step) {
    // The step lives as text: step 3 becomes "Step3", which thinkStep turns back into 3.
    strThinkStatus = "Step" + std::to_string(step);
}

void InvestigationStage::openPlace(int place) {
    // Indexed by place - 2, since place 1 has no button: place 5 gives flags[3], which is
    // bPlaceButton5. The range check keeps the index within 0 to 5.
    bool* flags[] = {&bPlaceButton2, &bPlaceButton3, &bPlaceButton4,
                     &bPlaceButton5, &bPlaceButton6, &bPlaceButton7};
    if (place < 2 || place > 7) {
        world().log().error("openPlace: " + std::to_string(place) +
                            " is not a place with a button");
        return;
    }
    *flags[place - 2] = true;
    if (PPManager* pp = PPManager::instance()) pp->setPPPlaceButton(place);
}

void InvestigationStage::placeChara(const std::string& name) {
    setBottomObj("Chara/" + name, goChara);
}

StageRows InvestigationStage::routeRows() const {
    // Starts from the frame's rows and adds those of this stage's tables. A row that appears in
    // several end-of-talk tables is pushed once for each, so actedEnds may hold duplicates.
    StageRows rows = StageFrame::routeRows();
    for (const ThinkEntry& e : thinkTable) rows.thinkTalks.push_back(e.row);
    // The ends the frame acts on: a routine, an item, a flag.
    for (const auto& [row, routine] : endTalkRoutines) rows.actedEnds.push_back(row);
    for (const EndTalkItem& e : endTalkItems) rows.actedEnds.push_back(e.row);
    for (const auto& [row, act] : endTalkActions) rows.actedEnds.push_back(row);
    // Row 0 means a topic without a talk. setCharaAction refuses such a topic too, so it is left
    // out of the route.
    for (const TopicCharacter& c : topicTable)
        for (const Topic& t : c.topics)
            if (t.row > 0) rows.stageTalks.push_back(t.row);
    for (const auto& [item, row] : pickUpTalks) rows.commonTalks.push_back(row);
    return rows;
}

// ---- entry and resume ---------------------------------------------------------------------------

void InvestigationStage::readThinkFlags() {
    PPManager* pp = PPManager::instance();
    if (!pp) return;
    // This loop only raises flags: a bool that is already true stays true when its key is unset.
    // Place name "Rouka" with comment 2 reads the key "ThinkRouka2".
    for (const ThinkEntry& e : thinkTable)
        if (e.seen && pp->getPPThinkCheck("Think" + e.placeName + std::to_string(e.comment)))
            *e.seen = true;
}

void InvestigationStage::beginNewStage() {
    fileStartingEvidence();
    const int start = features.startPlace;
    saveNewStagePosition(start);
    iNowBg = start;
    setBottomObj(placeBackground(start));
    setPlace();
    // The step is kept twice, as "Step1" in strThinkStatus and as 1 in the store. At a save point
    // setTalkSave writes the store's copy again from the text.
    setThinkStep(1);
    if (PPManager* pp = PPManager::instance()) pp->setPPThinkStatus(1);
    startFirstTalk();
}

void InvestigationStage::readTopicAndEventFlags() {
    PPManager* pp = PPManager::instance();
    if (!pp) return;
    // Keys count topics from 1 while the vector counts from 0: index 2 of character "5" reads
    // "Talk3Chara5". Reordering a character's topics would therefore attach stored flags to the
    // wrong ones.
    for (const TopicCharacter& c : topicTable)
        for (size_t k = 0; k < c.topics.size(); ++k)
            if (c.topics[k].talked &&
                pp->getPPTalkedFlg("Talk" + std::to_string(k + 1) + "Chara" + c.chara))
                *c.topics[k].talked = true;
    // With this set, chkEventStart1 returns early, so an event that had begun before the resume is
    // not started by it again.
    if (event && pp->getPPEventStatus("Event1")) bStartEvent1 = true;
}

void InvestigationStage::setEntryMask() {
    using EntryMask = InvestigationFeatures::EntryMask;
    // A place without a figure is masked just like one where a talk is showing.
    const bool covered = talkWindowShown() || !goChara;
    switch (features.entryMask) {
        case EntryMask::ColliderOn:
            setMaskCollider(true);
            return;
        case EntryMask::ColliderByPortrait:
            setMaskCollider(covered);
            return;
        case EntryMask::DepthByPortrait:
            setMaskDepth(covered ? kMaskDepthTalk : kMaskDepthIdle);
            return;
    }
}

void InvestigationStage::StartStg() {
    if (features.startMusicOnResumeOnly && iFirstStartFlg == 0) {
        // On a new start the track's name is taken out while registerMusic runs and put back
        // afterwards. The tracks are registered with no first one to start, yet strStartMusic
        // keeps its value for later.
        const std::string first = std::exchange(strStartMusic, std::string());
        registerMusic();
        strStartMusic = first;
    } else {
        registerMusic();
    }
    // Stored flags are loaded before the resume and before the first talk, so that whatever those
    // steps test is the player's progress and not the defaults.
    readThinkFlags();
    readTopicAndEventFlags();
    readStageFlags();
    if (iFirstStartFlg != 0) resumeAtSavePoint();
    for (int place : startPlaceButtons) openPlace(place);
    // The portrait modes test goChara and the talk window as they stand at this moment, so this
    // has to follow the resume.
    setEntryMask();
    if (iFirstStartFlg == 0) beginNewStage();
}

// ---- save points --------------------------------------------------------------------------------

void InvestigationStage::setTalkSave(Cell str, int i) {
    if (!isSavePoint(str)) return;
    PPManager* pp = PPManager::instance();
    if (!pp) return;
    // The row, its place and its step are one save point: saved together or not at all.
    const PPManager::Batch together(pp);
    if (features.keepOneSavePoint) {
        // The row must be in iMaxSavePoint because the deletes below and in resetTalkSave walk
        // only that list. A key outside it would not be cleared by either.
        const bool listed =
            std::find(iMaxSavePoint.begin(), iMaxSavePoint.end(), i) != iMaxSavePoint.end();
        if (!listed) {
            // Wiping every save point here would leave a resume nowhere to go; the one already
            // written stays the position.
            world().log().error(
                "setTalkSave: row " + std::to_string(i) +
                " is flagged as a save point but is not one of the stage's; nothing saved");
            return;
        }
        // The new key goes in before the old ones go, so a stop in between still finds a
        // save point.
        pp->setPPTalk(i);
        // With save points 10, 40 and 70, stepping onto 40 deletes the keys of 10 and 70 if they
        // are set. Row i itself is left out, or the position just written would go with the old
        // ones.
        for (int row : iMaxSavePoint)
            if (row != i && pp->getPPTalk("Talk" + std::to_string(row)) != 0)
                pp->setPPTalkDelete(row);
    } else {
        pp->setPPTalk(i);
    }
    pp->setPPBg(iNowBg);
    // An empty status leaves the stored step alone; thinkStep would turn it into 0 and overwrite
    // the step already saved.
    if (!strThinkStatus.empty()) pp->setPPThinkStatus(thinkStep());
    // The hidden gauge holds the power actually spent, while the visible one may already show the
    // cost of a move that is only being considered. That is why the hidden one is saved.
    if (features.powerAtSavePoint)
        if (platform::Sprite* hidden = hiddenPowerGauge())
            pp->setPPPower(PowerMath::roundToHundredths(hidden->fillAmount()));
}

void InvestigationStage::resetTalkSave() {
    PPManager* pp = PPManager::instance();
    if (!pp) return;
    // Only the talk keys go. The stored place, think step and power stay as they are.
    for (int row : iMaxSavePoint)
        if (pp->getPPTalk("Talk" + std::to_string(row)) != 0) pp->setPPTalkDelete(row);
}

// ---- game over ----------------------------------------------------------------------------------

void InvestigationStage::setGameOver(const std::string& str) {
    // Raised for every argument, not just "2": from now on routineTalk holds its talks and
    // scMoveStg does not start the game-over talk again. Only "2" also greys the buttons and plays
    // the talk from here.
    bGameOverTextStart = true;
    if (str != "2") return;
    setButtonColorGray();
    ctrlTalk(iGameOverRow);
}

// ---- moving -------------------------------------------------------------------------------------

void InvestigationStage::setMoveMenuPlace() {
    playSound("button");
    // A preview on the visible gauge only, so nothing is stored; movePlaceOpt takes the same cost
    // from the hidden gauge. The fill stops at empty: 0.03 left with a cost of 0.05 gives 0, not
    // -0.02.
    if (features.moveCost > 0)
        if (platform::Sprite* power = powerGauge())
            power->setFillAmount(std::max(0.0f, power->fillAmount() - features.moveCost));
    setButtonColorGray();
    setBottomObj("ToMoveStg1");
    setGrayScreen();
    startGrayScreen();
    setGrayScreenDepth(Depth::kMoveMenuGray);
    chkAddPlacePanel();
    // Open buttons are shown first, and then setNowPlacePanel switches off the collider of the
    // current place, so the place the player stands at takes no tap.
    setPlaceButton();
    setNowPlacePanel();
}

void InvestigationStage::chkAddPlacePanel() {
    if (bAddPlacePanel) setDownButton();
}

void InvestigationStage::setPlaceButton() {
    // open[0] belongs to place 2, hence n - 2 in the loop. Place 1 has no flag to test, and places
    // 5 to 7 are not handled here.
    const bool open[] = {bPlaceButton2, bPlaceButton3, bPlaceButton4};
    for (int n = 2; n <= kFirstPagePlaces; ++n)
        if (open[n - 2]) showButton(world().find("Place" + std::to_string(n)), true);
}

void InvestigationStage::setNowPlacePanel() {
    if (iNowBg < 1 || iNowBg > kFirstPagePlaces) return;
    setBottomObj("NowPlacePanel" + std::to_string(iNowBg));
    goPlace = world().find("Place" + std::to_string(iNowBg));
    if (auto* collider = goPlace ? goPlace->getComponent<platform::BoxCollider>() : nullptr)
        collider->setEnabled(false);
}

void InvestigationStage::setNowPlacePanelOpt() {
    // Covers the places after the first page. With lastPanelPlace at 6, places 5 and 6 get a
    // marker and place 7 gets none.
    if (iNowBg <= kFirstPagePlaces || iNowBg > features.lastPanelPlace) return;
    setBottomObj("NowPlacePanel" + std::to_string(iNowBg));
    goPlace = world().find("Place" + std::to_string(iNowBg));
    if (auto* collider = goPlace ? goPlace->getComponent<platform::BoxCollider>() : nullptr)
        collider->setEnabled(false);
}

void InvestigationStage::movePlaceOpt() {
    if (features.moveCost > 0)
        if (platform::Sprite* hidden = hiddenPowerGauge()) {
            // The move is paid for here and stored at once. chkPower sees the reduced value: a
            // gauge at 0.50 and a cost of 0.05 pass on 0.45.
            hidden->setFillAmount(std::max(0.0f, hidden->fillAmount() - features.moveCost));
            if (PPManager* pp = PPManager::instance()) pp->setPPPower(hidden->fillAmount());
            chkPower(hidden->fillAmount());
        }
    setInitItem();
    // Objects under these tags must go before setPlace runs; afterwards the same calls could
    // remove what the new place has just put up.
    world().destroyWithTag("ItemBg");
    world().destroyWithTag("Chara");
    if (platform::Sprite* bubble = spriteOf(goCharaComment.get())) bubble->setEnabled(false);
    // The reference is emptied as well, because setEndTalkAfterChara and setEntryMask read an
    // empty goChara as nobody standing at the place.
    if (goChara) {
        world().destroy(goChara.get());
        goChara.reset();
    }
    setPlace();
}

platform::Routine InvestigationStage::scMoveStg(float fTime) {
    setFadeIn();
    startFadeIn();
    // The background changes between the two fades, after fTime has passed, so the swap does not
    // happen in plain view.
    co_await platform::waitSeconds(fTime);
    setObjBg(iNowBg);
    world().destroyWithTag("NowPlacePanel");
    setFadeOut();
    startFadeOut();
    bHoldButtons = false;  // arrived
    // The game-over talk replaces the arrival: co_return skips the button reset and the first
    // visits. bGameOverTextStart keeps the talk from starting twice, and with bAdOrvidVideo set
    // the arrival goes on as usual.
    if (bDead && !bGameOverTextStart && !bAdOrvidVideo) {
        setGameOver("2");
        co_return;
    }
    if (arrivalKeepsButtonsGrey())
        holdButtonsUntilTalk();
    else
        setButtonColorDefult();
    if (GameManager* g = gm(); g && g->goAdPanel) {
        g->goAdPanel->setActive(true);
        // The panel comes back at the start of its fade, with the tween stopped so that it does
        // not run on by itself.
        if (auto* tween = g->goAdPanel->getComponent<platform::AlphaTween>()) {
            tween->rewind();
            tween->setEnabled(false);
        }
        if (auto* collider = g->goAdPanel->getComponent<platform::BoxCollider>())
            collider->setEnabled(true);
    }
    // At most one first visit starts per arrival; the break leaves further entries, even for the
    // same place, to a later one. An entry without a visited pointer is passed over, as nothing
    // would record that it had played.
    for (const FirstVisit& visit : firstVisits) {
        if (visit.place != iNowBg || !visit.visited || *visit.visited) continue;
        if (visit.when && !visit.when()) continue;
        if (features.firstVisitFlagAtStart) *visit.visited = true;
        startRoutine(visit.routine, kFirstVisitSeconds);
        break;
    }
}

// ---- search and think ---------------------------------------------------------------------------

void InvestigationStage::backToSearchIdle(const std::string& what) {
    world().log().error(what + "; back to search mode");
    GameManager* g = gm();
    if (!g) return;
    // Undoes what setBgColliderAction and setThinkComment did before they found nothing to play:
    // the search panel was hidden and the main buttons were greyed.
    setActive(g->goSerchMode.get(), true);
    setActive(g->goSearchFrame.get(), true);
    // The order matters: first the default colours for the buttons, then grey again for the two
    // that stay grey in search mode.
    setButtonColorDefult();
    setTwoButtonColorGray();
}

bool InvestigationStage::talkWindowShown() const {
    GameManager* g = gm();
    // A window that is switched on under a hidden parent counts as not shown.
    return g && g->C_TalkObj.goParrent && g->C_TalkObj.goParrent->activeInHierarchy();
}

bool InvestigationStage::searchSpot(const std::string&) {
    // Without an override each spot is unknown, so setBgColliderAction logs the tap and goes back
    // to idle search.
    return false;
}

void InvestigationStage::setBgColliderAction(const Args& strArrArg) {
    // The spots lie on the place's picture above the masks, so they sit under the player's
    // finger outside search mode, during talks and under a question or the file too; only search
    // mode with nothing else open searches.
    if (!bSearchMode || talkWindowShown() || goQuestionMenu || bFileMenuActive || bZmItemSelect ||
        bTeijiMode || bThinkCommentActive)
        return;
    if (strArrArg.empty()) {
        world().log().error("setBgColliderAction: the spot's button names no spot");
        return;
    }
    playSound("button");
    // Stops before the panel is hidden and the buttons are greyed, so there is nothing to undo;
    // the tap has only made its sound.
    if (bItemSelect) return;
    if (GameManager* g = gm()) setActive(g->goSerchMode.get(), false);
    setButtonColorGray();
    // On false nothing has started whose end would bring the panel and buttons back, so the
    // changes just made are reversed here.
    if (!searchSpot(strArrArg[0]))
        backToSearchIdle("setBgColliderAction: stage " + std::to_string(stageNumber()) +
                         " has nothing for the spot \"" + strArrArg[0] + "\"");
}

void InvestigationStage::setThinkComment() {
    playSound("button");
    // Set before the lookup, so that setBgColliderAction ignores taps on spots while the thought
    // plays.
    bThinkCommentActive = true;
    GameManager* g = gm();
    if (g) setActive(g->goSerchMode.get(), false);
    setMaskCollider(true);
    setButtonColorGray();
    if (!taStgCsvFile) setCsvData();
    if (g) {
        setActive(g->C_TalkObj.goParrent.get(), true);
        setActive(g->C_TalkObj.goTap.get(), true);
    }
    const int step = thinkStep();
    for (const ThinkEntry& e : thinkTable) {
        // The first entry that fits wins, so an entry with place 0 has to stand after those for
        // single places of the same step. At step 2 and place 3, an entry (2, 0) listed first
        // would hide an entry (2, 3).
        if (e.step != step || (e.place != 0 && e.place != iNowBg)) continue;
        ctrlThink(e.row);
        if (e.seen) *e.seen = true;
        if (PPManager* pp = PPManager::instance()) pp->setPPThinkCheck(e.placeName, e.comment);
        return;
    }
    // Nothing to think here: the talk window goes again and search mode comes back.
    bThinkCommentActive = false;
    if (g) {
        setActive(g->C_TalkObj.goParrent.get(), false);
        setActive(g->C_TalkObj.goTap.get(), false);
    }
    setMaskCollider(false);
    backToSearchIdle("setThinkComment: stage " + std::to_string(stageNumber()) +
                     " has no thought for " + strThinkStatus + " at place " +
                     std::to_string(iNowBg));
}

bool InvestigationStage::thinkMarkShown(int place) const {
    const std::string_view name = thinkPlaceName(place);
    // One seen entry for the place is enough, whatever its step. The current think step plays no
    // part in the mark.
    for (const ThinkEntry& e : thinkTable)
        if (e.placeName == name && e.seen && *e.seen) return true;
    return false;
}

void InvestigationStage::setThinkCheckPanel(int place) {
    // Outside search mode the mark keeps the state it had, so callers can call this without
    // testing the mode first.
    if (!bSearchMode) return;
    if (!goThinkCheck) {
        GameManager* g = gm();
        goThinkCheck =
            g && g->goThinkCheck ? g->goThinkCheck : platform::ObjRef(world().find("ThinkCheck"));
    }
    platform::SceneObject* mark = goThinkCheck.get();
    if (!mark) return;
    const bool shown = thinkMarkShown(place);
    // Both the object and its sprite are set: setFileMenuOpt deactivates the object itself, and
    // switching on the sprite alone would not bring the mark back.
    mark->setActive(shown);
    if (platform::Sprite* sprite = spriteOf(mark)) sprite->setEnabled(shown);
}

void InvestigationStage::setSearchModeOpt() {
    setThinkCheckPanel(iNowBg);
}

// ---- evidence -----------------------------------------------------------------------------------

void InvestigationStage::ctrlGetItem(const std::string& str) {
    playSound("get");
    setItemText(str);
    if (fileIsFull()) return;
    if (ItemManager* im = GC_ItemManager.get()) im->setZmItem(str);
    bZmItemSelect = true;
    setGrayScreen();
    startGrayScreen();
    if (GameManager* g = gm()) setActive(g->goBatuButton.get(), true);
    // An item already held still opens its card, but it is not listed or saved a second time.
    if (holdsItem(str)) return;
    listItem.push_back(str);
    saveEntry(str);
    destroyViewItem(str);
}

void InvestigationStage::ctrlGetChara(const std::string& str) {
    // A repeat returns before the list and the store are touched. Unlike an item, a new entry here
    // opens no card and makes no sound.
    if (holdsChara(str)) return;
    listChara.push_back(str);
    saveEntry(str);
}

bool InvestigationStage::zoomCloseTakesGrayScreen() const {
    GameManager* g = gm();
    const bool searchFrameShown = g && g->goSearchFrame && g->goSearchFrame->activeInHierarchy();
    return StageFrame::zoomCloseTakesGrayScreen() || searchFrameShown;
}

void InvestigationStage::afterZoomClosed() {
    // When a card closes with the file still open behind it, the mark stays hidden until
    // resetToFileMenuOpt brings it back.
    if (!bFileMenuActive) setThinkCheckPanel(iNowBg);
}

namespace {

void setSpriteOn(platform::SceneObject* o, bool on) {
    // A missing object, or one without the component, is passed over, so showSearchControls can
    // pass references that may be empty.
    if (auto* sprite = o ? o->getComponent<platform::Sprite>() : nullptr) sprite->setEnabled(on);
}

void setLabelOn(platform::SceneObject* o, bool on) {
    if (auto* label = o ? o->getComponent<platform::Label>() : nullptr) label->setEnabled(on);
}

}  // namespace

void InvestigationStage::showSearchControls(bool on) {
    GameManager* g = gm();
    if (!g) return;
    setSpriteOn(g->goThinkButton.get(), on);
    setLabelOn(g->goThinkTitleText.get(), on);
    setSpriteOn(on ? world().find("SearchText") : g->goSerchText.get(), on);
}

void InvestigationStage::setFileMenuOpt() {
    playSound("button");
    if (bSearchMode) {
        showSearchControls(false);
        if (goThinkCheck) goThinkCheck->setActive(false);
    }
    setBottomObj("File");
    bFirstFileMenu = true;
    setFirstItemBox();
    setButtonColorGray();
    // Search mode gets no gray screen here; its own controls were hidden above instead.
    if (!bSearchMode) {
        setGrayScreen();
        startGrayScreen();
    }
    bFileMenuActive = true;
}

void InvestigationStage::resetToFileMenuOpt() {
    // The controls come back only if search mode is on, which is the same test setFileMenuOpt used
    // to hide them. setThinkCheckPanel makes that test itself.
    if (bSearchMode) {
        showSearchControls(true);
        setTwoButtonColorGray();
    }
    setThinkCheckPanel(iNowBg);
}

// ---- end of a talk ------------------------------------------------------------------------------

void InvestigationStage::setEndTalkOption(const Args& strArrArg) {
    // The figure step needs strCharaName, which setInitEndTalk clears, so it comes earlier. The
    // button step follows the figure step because it may raise the mask that step has just set to
    // idle. The event check comes after both, so its own talk-depth mask is not lowered again.
    // updateThinkFlags is last, when new items and flags are in.
    setEndTalkGetItem(strArrArg);
    setEndTalkSpecialProcessing(strArrArg);
    setEndTalkAfterChara();
    setEndTalkButtonCtrl(strArrArg);
    setInitTalk();
    setInitEndTalk();
    chkEventStart1();
    endTalkTail();
    updateThinkFlags();
}

void InvestigationStage::setEndTalkGetItem(const Args& strArrArg) {
    // The first argument is the row whose talk ended. Without a readable number no item matches,
    // but the gray screen is still updated.
    const std::optional<int> row = argNumber(strArrArg, 0);
    for (const EndTalkItem& e : endTalkItems)
        if (row && e.row == *row && e.given && !*e.given) {
            ctrlGetItem(e.item);
            *e.given = true;
        }
    setGrayOverZoom();
}

void InvestigationStage::setEndTalkSpecialProcessing(const Args& strArrArg) {
    const std::optional<int> row = argNumber(strArrArg, 0);
    if (!row) return;
    // The action runs before the routine of the same row is started, so the flags it sets are
    // already in place. An empty function is skipped.
    if (const auto it = endTalkActions.find(*row); it != endTalkActions.end() && it->second)
        it->second();
    startEndTalkRoutine(*row);
}

void InvestigationStage::setEndTalkAfterChara() {
    if (strCharaNumTmp.empty()) strCharaNumTmp = strFileNum;
    setMaskDepth(kMaskDepthIdle);
    // The first resident who fits replaces a name left by the talk. With no resident fitting, the
    // talk's own name is used, and if that is empty no figure is placed and the bubble is left
    // alone.
    for (const Resident& r : residents)
        if (r.place == iNowBg && (!r.when || r.when())) {
            strCharaName = r.portrait;
            break;
        }
    if (strCharaName.empty()) return;
    // The name may come from a topic's portrait: the template's name has no "(Clone)".
    strCharaName = withoutClone(strCharaName);
    // A figure already standing is not replaced; only its bubble is brought up to date.
    if (!goChara) placeChara(strCharaName);
    setTalkFukidasi(strCharaName);
}

bool InvestigationStage::endTalkKeepsButtonsGrey(int row) const {
    return std::find(endTalkGreyRows.begin(), endTalkGreyRows.end(), row) != endTalkGreyRows.end();
}

void InvestigationStage::setEndTalkButtonCtrl(const Args& strArrArg) {
    // The buttons are restored for every row first, even an unreadable one, so only rows that ask
    // for it leave them held.
    setButtonColorDefult();
    const std::optional<int> row = argNumber(strArrArg, 0);
    if (!row || !endTalkKeepsButtonsGrey(*row)) return;
    // A routine goes on from here: nothing is to be tapped until its talk, not even the figure
    // the idle mask would leave open.
    holdButtonsUntilTalk();
    setMaskCollider(true);
    setMaskDepth(kMaskDepthTalk);
}

void InvestigationStage::setInitEndTalk() {
    // Names left over from this talk would make the next setEndTalkAfterChara place or refresh the
    // wrong figure.
    strCharaName.clear();
    strCharaNumTmp.clear();
    bSearchMode = false;
    strCharaNameTmp.clear();
}

// ---- items handed out by rows, the event --------------------------------------------------------

namespace {

// The list's item for the row, once; true when one was handed out.
template <class Give>
bool giveRowItem(const std::vector<RowItem>& list, int row, Give give) {
    bool gave = false;
    // The flag is raised before give runs, so a call that led back to this row would not hand the
    // item out twice. An entry without a flag is skipped, since nothing could mark it as given.
    // Two entries for one row are both handed out.
    for (const RowItem& e : list)
        if (e.row == row && e.given && !*e.given) {
            *e.given = true;
            give(e.item);
            gave = true;
        }
    return gave;
}

}  // namespace

void InvestigationStage::setNextTalkOption(int i) {
    // A stage that hands nothing out on the way leaves the gray screen alone.
    if (nextTalkItems.empty() && nextTalkActions.empty()) return;
    // The items come before the row's action, and the gray screen is settled after both, when any
    // card they open is already up.
    giveRowItem(nextTalkItems, i, [this](const std::string& item) { ctrlGetItem(item); });
    if (const auto it = nextTalkActions.find(i); it != nextTalkActions.end() && it->second)
        it->second();
    setGrayOverZoom();
}

void InvestigationStage::setNextCommonOption(int i) {
    if (nextCommonItems.empty()) return;
    giveRowItem(nextCommonItems, i, [this](const std::string& item) { ctrlGetItem(item); });
    setGrayOverZoom();
}

void InvestigationStage::setEndCommonOption(int i) {
    giveRowItem(endCommonItems, i, [this](const std::string& item) { ctrlGetItem(item); });
    setGrayOverZoom();
    setThinkCheckPanel(iNowBg);
    // Comes after the items are handed out, since one of them may complete the event's conditions.
    // It may set bStartEvent1, which decides below between the full grey and the two-button grey.
    chkEventStart1();
    setButtonColorDefult();
    if (bStartEvent1)
        setButtonColorGray();
    else
        setTwoButtonColorGray();
}

void InvestigationStage::setEndThinkOption() {
    // Undoes the hiding done by setThinkComment, but only while search mode is still on.
    if (GameManager* g = gm(); g && bSearchMode) {
        setActive(g->goSerchMode.get(), true);
        setActive(g->goSearchFrame.get(), true);
    }
    setThinkCheckPanel(iNowBg);
}

void InvestigationStage::ctrlGetItemTalk(const Args& strArrArg) {
    // An empty argument list is treated like an unknown key, so strArrArg[0] is read only when it
    // exists.
    const auto it = strArrArg.empty() ? pickUpTalks.end() : pickUpTalks.find(strArrArg[0]);
    if (it == pickUpTalks.end()) {
        world().log().error("ctrlGetItemTalk: stage " + std::to_string(stageNumber()) +
                            " has no talk for the pick-up \"" +
                            (strArrArg.empty() ? std::string() : strArrArg[0]) + "\"");
        return;
    }
    setMaskCollider(true);
    if (GameManager* g = gm()) setActive(g->goSerchMode.get(), false);
    setGrayScreen();
    startGrayScreen();
    ctrlCommon(it->second);
    updateThinkFlags();
}

bool InvestigationStage::eventConditionsHold() const {
    // All three lists must be met in full. An empty list sets no condition, so a rule with three
    // empty lists holds at once. A null flag pointer counts as unset and keeps the event from
    // starting.
    if (!event) return false;
    for (const std::string& item : event->items)
        if (!holdsItem(item)) return false;
    for (const std::string& chara : event->charas)
        if (!holdsChara(chara)) return false;
    for (const bool* flag : event->flags)
        if (!flag || !*flag) return false;
    return true;
}

void InvestigationStage::chkEventStart1() {
    // Stage talks and common talks both end here, so bStartEvent1 is what limits the routine to
    // one start. Without an event eventConditionsHold is false, which makes the use of event below
    // valid.
    if (bStartEvent1 || !eventConditionsHold()) return;
    // The mask goes up at once and not when the delay is over, so the wait, 3 seconds by default,
    // is covered too.
    setMaskDepth(kMaskDepthTalk);
    startRoutine(event->routine, event->delay);
    bStartEvent1 = true;
}

bool InvestigationStage::routineTalk(int row) {
    if (bGameOverTextStart) {
        // The game-over talk plays or has played: the game ends there, not in this routine.
        world().log().info("routine: row " + std::to_string(row) +
                           " held, the game-over talk has begun");
        return false;
    }
    ctrlTalk(row);
    return true;
}

// ---- topics -------------------------------------------------------------------------------------

const TopicCharacter* InvestigationStage::topicCharacter(std::string_view chara) const {
    // The result points into topicTable and is valid only until that table changes, so callers
    // look it up afresh.
    for (const TopicCharacter& c : topicTable)
        if (c.chara == chara) return &c;
    return nullptr;
}

const TopicCharacter* InvestigationStage::topicCharacterOfPortrait(std::string_view name) const {
    // "Chara5(Clone)" becomes "Chara5", then 5, then a search for "5". Because the name passes
    // through a number, the table's chara has to be a plain number without leading zeros.
    const std::optional<int> n = keyNumber(withoutClone(name), "Chara");
    return n ? topicCharacter(std::to_string(*n)) : nullptr;
}

void InvestigationStage::setTalkMenuOpt(const std::string& str) {
    setButtonColorGray();
    // setChkPanel skips topics whose checked flag is set, so the flags are cleared before it runs.
    resetTalkChecked(str);
    // strCharaNumTmp still holds the previous character here and must be compared before it is
    // overwritten. Going from "5" to "3" switches the old marks off; opening "3" again leaves them
    // on.
    if (str != strCharaNumTmp) resetTalkMenuOpt();
    strCharaNumTmp = str;
    setChkPanel(str);
    setTalkTitle(str);
}

void InvestigationStage::resetTalkChecked(const std::string& str) {
    if (const TopicCharacter* c = topicCharacter(str))
        for (const Topic& t : c->topics)
            if (t.checked) *t.checked = false;
}

namespace {

// A fifth topic in the table would get neither a title nor a mark.
constexpr int kTopicButtons = 4;

}  // namespace

void InvestigationStage::resetTalkMenuOpt() {
    platform::Ref<platform::Sprite>* marks[] = {&uisTalkCheck1, &uisTalkCheck2, &uisTalkCheck3,
                                                &uisTalkCheck4};
    for (int k = 0; k < kTopicButtons; ++k) {
        // Sprites are looked up on first need and kept. One that is not found leaves its slot
        // empty and is looked for again next time.
        if (!*marks[k])
            if (platform::SceneObject* o = world().find("Check" + std::to_string(k + 1)))
                *marks[k] = o->getComponent<platform::Sprite>();
        if (platform::Sprite* mark = marks[k]->get()) mark->setEnabled(false);
    }
}

void InvestigationStage::setChkPanel(const std::string& chara) {
    platform::Ref<platform::Sprite>* marks[] = {&uisTalkCheck1, &uisTalkCheck2, &uisTalkCheck3,
                                                &uisTalkCheck4};
    for (int k = 0; k < kTopicButtons; ++k)
        if (!*marks[k])
            if (platform::SceneObject* o = world().find("Check" + std::to_string(k + 1)))
                *marks[k] = o->getComponent<platform::Sprite>();
    const TopicCharacter* c = topicCharacter(chara);
    if (!c) return;
    for (size_t k = 0; k < c->topics.size() && k < kTopicButtons; ++k) {
        const Topic& t = c->topics[k];
        // Only topics already heard and not yet marked go on. If character "5" has heard flags on
        // topics 1 and 3, "Check1" and "Check3" are switched on.
        if (!t.talked || !*t.talked || (t.checked && *t.checked)) continue;
        if (platform::Sprite* mark = marks[k]->get()) mark->setEnabled(true);
        if (t.checked) *t.checked = true;
    }
}

void InvestigationStage::setTalkTitle(const std::string& chara) {
    platform::ObjRef* buttons[] = {&goTalkButton1, &goTalkButton2, &goTalkButton3, &goTalkButton4};
    const TopicCharacter* c = topicCharacter(chara);
    // A figure with no topics offers none: the menu only closes.
    const size_t count = c ? std::min<size_t>(c->topics.size(), kTopicButtons) : 0;
    for (size_t k = 0; k < kTopicButtons; ++k) {
        platform::ObjRef& button = *buttons[k];
        if (!button) button = world().find("TalkTitle" + std::to_string(k + 1));
        if (!button) continue;
        // With two topics, buttons 3 and 4 are deactivated. The kept references let
        // resetTalkButton activate them again for the next character.
        button->setActive(k < count);
        if (k >= count) continue;
        if (platform::SceneObject* text = button->findChild("TalkTitleText"))
            if (auto* label = text->getComponent<platform::Label>())
                label->setText(c->topics[k].title);
    }
}

void InvestigationStage::resetTalkButton() {
    for (platform::ObjRef* button :
         {&goTalkButton1, &goTalkButton2, &goTalkButton3, &goTalkButton4})
        if (*button) (*button)->setActive(true);
}

void InvestigationStage::setTalkFukidasi(const std::string& str) {
    if (!goCharaComment) goCharaComment = world().find("Comment");
    platform::SceneObject* bubble = goCharaComment.get();
    const TopicCharacter* c = topicCharacterOfPortrait(str);
    // A figure without topics leaves the bubble as it is and does not hide it.
    if (!bubble || !c) return;
    bool shown = false;
    if (c->bubble) {
        shown = c->bubble();
    } else {
        // One unheard topic is enough to show the bubble. A topic without a talked flag does not
        // count.
        for (const Topic& t : c->topics)
            if (t.talked && !*t.talked) shown = true;
    }
    if (auto* sprite = bubble->getComponent<platform::Sprite>()) sprite->setEnabled(shown);
    if (auto* tween = bubble->getComponent<platform::AlphaTween>()) tween->setEnabled(shown);
}

void InvestigationStage::setCharaAction(const Args& strArrArg) {
    if (features.topicSound) playSound("get");
    GameManager* g = gm();
    const std::optional<int> k = argNumber(strArrArg, 0);
    const TopicCharacter* c = topicCharacter(strCharaNumTmp);
    // Buttons count from 1, so argument 2 picks topics[1]. An argument of 0, one past the last
    // topic or one that is no number gives null and takes the error path below.
    const Topic* topic = c && k && *k >= 1 && *k <= static_cast<int>(c->topics.size())
                             ? &c->topics[*k - 1]
                             : nullptr;
    if (!topic || topic->row <= 0) {
        // No talk behind the button: the menu closes and the place is as before, rather than a
        // talk window that replays whatever ended last.
        world().log().error("setCharaAction: character \"" + strCharaNumTmp + "\" has no topic " +
                            (strArrArg.empty() ? std::string("(none)") : strArrArg[0]));
        resetTalkButton();
        if (g) setActive(g->goTalkMenu.get(), false);
        setMaskDepth(kMaskDepthIdle);
        setMaskCollider(false);
        strCharaNumTmp.clear();
        setButtonColorDefult();
        return;
    }
    setMaskCollider(true);
    if (goCharaComment)
        if (platform::SceneObject* bubble = goCharaComment.get()) {
            if (auto* sprite = bubble->getComponent<platform::Sprite>()) sprite->setEnabled(false);
            if (auto* tween = bubble->getComponent<platform::AlphaTween>())
                tween->setEnabled(false);
        }
    // A topic counts as heard as soon as it is chosen, before its talk plays. strLoadTalkFlg gets
    // the matching key, such as "Talk2Chara5", in the form readTopicAndEventFlags reads.
    if (topic->talked) *topic->talked = true;
    strLoadTalkFlg = "Talk" + std::to_string(*k) + "Chara" + c->chara;
    if (g) setActive(g->goTalkMenu.get(), false);
    if (!strItemSelectNum.empty() || bFileMenuActive) return;
    if (!taStgCsvFile) setCsvData();
    setButtonColorGray();
    // Kept for the end of the talk, where setEndTalkAfterChara uses the name to update this
    // figure's bubble.
    if (goChara) strCharaName = withoutClone(goChara->name());
    // Runs before the talk starts, so a place that the topic opens is already open while the talk
    // plays.
    if (topic->chosen) topic->chosen();
    ctrlTalk(topic->row);
    if (g) {
        setActive(g->C_TalkObj.goParrent.get(), true);
        setActive(g->C_TalkObj.goTap.get(), true);
    }
    // Done once the menu has been hidden, so buttons that setTalkTitle switched off do not flash
    // up in it.
    resetTalkButton();
}
