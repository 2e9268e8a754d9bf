/*
 * Runs a courtroom trial from tables that the derived stage fills: script rows open questions or
 * evidence steps, and the player's choice is looked up to find the row that plays next. Where a
 * choice has a stake, it goes into fDownPower before ctrlTalk starts the reply, because that row
 * may take or give back the amount. The gauge on screen is lowered early as a preview, while
 * saving reads the hidden gauge. Progress is kept in the flags the present steps point to and in
 * the restored save row, and presentStep combines the two.
 */
#include "stages/trial/TrialStage.h"

#include <algorithm>

#include "engine/GameManager.h"
#include "engine/ItemManager.h"
#include "engine/PowerMath.h"
#include "engine/ScriptColumns.h"
#include "platform/core/World.h"
#include "platform/ui/AlphaTween.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Label.h"
#include "platform/ui/Sprite.h"
#include "services/PPManager.h"
#include "services/SpriteNames.h"

namespace {

constexpr const char* kCourtMusic = "saiban";
constexpr const char* kPresentButton = "TeijiButton";

}  // namespace

const platform::MessageTable& TrialStage::messages() {
    // A local static is built on the first call, after the frame's table it points to, so the
    // result does not depend on the order in which source files initialise their globals.
    static const platform::MessageTable table = platform::MessageTable(&StageFrame::messages());
    return table;
}

// Runs before the derived stage's constructor, which can therefore replace these defaults.
TrialStage::TrialStage() {
    strStartMusic = kCourtMusic;
    // A court has nothing to tap between talks: with no save point to go back to, the trial
    // starts over from its first row rather than waiting for ever.
    frameFeatures.rowWithoutSavePoint = 1;
}

// ---- helpers ------------------------------------------------------------------------------------

platform::SceneObject* TrialStage::courtBackground() {
    // A resumed court was placed without being kept here.
    if (!goBgSaiban) goBgSaiban = world().find("Bg12(Clone)");
    // Still null when the world holds no court, so callers test the result before using it.
    return goBgSaiban.get();
}

// Switches only the sprite and leaves the child object active. A missing court, a missing child
// and a child without a sprite all end in the same logged error.
void TrialStage::setOverlay(const char* name, bool on) {
    platform::SceneObject* court = courtBackground();
    platform::SceneObject* overlay = court ? court->findChild(name) : nullptr;
    if (auto* sprite = overlay ? overlay->getComponent<platform::Sprite>() : nullptr)
        sprite->setEnabled(on);
    else
        world().log().error(std::string("trial: the court has no overlay \"") + name + "\"");
}

void TrialStage::showPresentButton(bool on) {
    showButton(world().find(kPresentButton), on);
}

// Nullptr is the normal result for a row that asks nothing. A row listed under two questions would
// find the first.
const TrialQuestion* TrialStage::questionAt(int row) const {
    for (const TrialQuestion& q : questions)
        if (std::find(q.rows.begin(), q.rows.end(), row) != q.rows.end()) return &q;
    return nullptr;
}

// Needs an exact match, since the text comes back from the label that setQuestionMenuOption
// filled.
const TrialQuestion* TrialStage::questionTitled(const std::string& title) const {
    for (const TrialQuestion& q : questions)
        if (q.title == title) return &q;
    return nullptr;
}

StageRows TrialStage::routeRows() const {
    StageRows rows = StageFrame::routeRows();
    rows.endsMustBeRouted = true;
    // A hit row of 0 means the stage has no wrong mode, and then neither of its rows is added.
    if (traits.wrongMode.hitRow)
        rows.stageTalks.insert(rows.stageTalks.end(),
                               {traits.wrongMode.hitRow, traits.wrongMode.missRow});
    for (const TrialQuestion& q : questions) {
        rows.questionRows.insert(rows.questionRows.end(), q.rows.begin(), q.rows.end());
        for (const TrialQuestion::Answer& a : q.answers) {
            rows.stageTalks.push_back(a.row);
            // An answer that leaves fDownPower as it was would commit or give back a stale stake.
            if (!a.downPower)
                for (const char* word : {"Miss", "Good"})
                    rows.cellRules.push_back({a.row, ScriptColumn::kColEffect, word, true});
        }
    }
    // Replies may share a row, so the list can repeat one: stage 4 adds row 310 four times, three
    // for items and one for characters.
    for (const PresentStep& step : presentSteps)
        for (const auto* replies : {&step.items, &step.charas})
            for (const PresentStep::Reply& reply : *replies) rows.stageTalks.push_back(reply.row);
    return rows;
}

// ---- entry and resume ---------------------------------------------------------------------------

void TrialStage::StartStg() {
    registerMusic();
    // Set before the new and resumed paths part, so both start with the court as the current
    // place.
    iNowBg = kCourtPlace;
    strNowBGM = kCourtMusic;
    if (GameManager* g = gm()) {
        g->bSaibanPart = true;
        // A trial has no ad panel: hidden and, unlike a hidden sprite alone, not tappable. Nor
        // has it a move menu or search mode: their buttons would open an empty menu or search
        // the court.
        showButton(g->goAdPanel.get(), false);
        for (platform::SceneObject* button : {g->goParrent.get(), g->goSearchButton.get()})
            if (button) button->setActive(false);
    }
    if (iFirstStartFlg != 0) resumeAtSavePoint(features.resumeTalkFirst);
    setMaskCollider(true);
    // A resumed stage stops here. Going on would list the starting entries again, overwrite the
    // saved position and restart the first talk.
    if (iFirstStartFlg != 0) return;
    for (const std::string& item : startItems) {
        listItem.push_back(item);
        saveEntry(item);
    }
    for (const std::string& chara : startCharas) {
        listChara.push_back(chara);
        saveEntry(chara);
    }
    // The position is saved and the court built before the first talk starts, so that talk opens
    // with its background in place.
    saveNewStagePosition(kCourtPlace);
    setPlace();
    startFirstTalk();
}

// The test also stores a court found by name in goBgSaiban, so an ordinary resume keeps that court
// and does not build a second one.
void TrialStage::afterResumedPlace() {
    if (!courtBackground()) setPlace();
}

void TrialStage::setPlace() {
    setBottomObj(kCourtBackground, goBgSaiban);
    // StartStg has just switched the mask collider on; a character already present switches it off
    // again.
    if (goChara) setMaskCollider(false);
}

void TrialStage::setTalkSave(Cell str, int i) {
    if (!isSavePoint(str)) return;
    PPManager* pp = PPManager::instance();
    if (!pp) return;
    // Lives until the function returns, so the talk row, the background and the power are written
    // within one batch.
    const PPManager::Batch together(pp);
    pp->setPPTalk(i);
    if (features.saveBgAtSavePoint) pp->setPPBg(iNowBg);
    // Uses the hidden gauge because question previews and file openings lower the one from
    // powerGauge(), and a preview must not be saved as a real loss. Without a hidden gauge the
    // stored power stays as it was.
    if (platform::Sprite* hidden = hiddenPowerGauge())
        pp->setPPPower(PowerMath::roundToHundredths(hidden->fillAmount()));
}

// The flag is set for every argument, but only "2" starts the game over row.
void TrialStage::setGameOver(const std::string& str) {
    bGameOverTextStart = true;
    if (str == "2") ctrlTalk(iGameOverRow);
}

// ---- questions ----------------------------------------------------------------------------------

void TrialStage::setQuestionMenuOption(int i) {
    const TrialQuestion* q = questionAt(i);
    if (!q) return;
    const auto label = [](const platform::ObjRef& o, const std::string& text) {
        if (auto* l = o ? o->getComponent<platform::Label>() : nullptr) l->setText(text);
    };
    // This label is also the routing key: setQuestionAns reads it back to find the question, so
    // the title must be shown unchanged.
    label(goQuestionText, q->title);
    const platform::ObjRef* texts[] = {&goQuestionText1, &goQuestionText2, &goQuestionText3,
                                       &goQuestionText4};
    const platform::ObjRef* buttons[] = {&goQuestionAns1, &goQuestionAns2, &goQuestionAns3,
                                         &goQuestionAns4};
    // The menu has four fixed buttons. A question with two answers fills the first two and hides
    // buttons three and four.
    for (size_t k = 0; k < 4; ++k) {
        if (k < q->answers.size())
            label(*texts[k], q->answers[k].label);
        else
            setActive(buttons[k]->get(), false);
    }
    // Lowers the gauge on screen only; the stake itself is set when an answer is chosen. With a
    // preview of 0.3, a gauge at 0.5 drops to 0.2, and one at 0.2 stops at 0.
    if (q->preview > 0)
        if (platform::Sprite* power = powerGauge())
            power->setFillAmount(
                power->fillAmount() <= q->preview ? 0.0f : power->fillAmount() - q->preview);
}

void TrialStage::setQuestionAns(const Args& strArrArg) {
    // One answer per menu: a second tap on its way in finds the menu gone.
    if (!goQuestionMenu) return;
    const std::optional<int> k = argNumber(strArrArg, 0);
    platform::Label* title =
        goQuestionText ? goQuestionText->getComponent<platform::Label>() : nullptr;
    // Copied into a string of its own because the menu is destroyed before the name is last
    // needed.
    const std::string name = title ? title->text() : std::string();
    const TrialQuestion* q = questionTitled(name);
    // Answer numbers start at 1, so with four answers both 0 and 5 are refused. The missing number
    // and the missing question are tested first because the later tests read through them.
    if (!k || !q || *k < 1 || *k > static_cast<int>(q->answers.size())) {
        // Taking the menu away here would leave nothing on screen to tap.
        world().log().error("setQuestionAns: no route for answer " +
                            (strArrArg.empty() ? std::string("?") : strArrArg[0]) + " of \"" +
                            name + "\"; the question stays");
        return;
    }
    strQuestionName = name;
    world().destroy(goQuestionMenu.get());
    goQuestionMenu.reset();
    // The hook runs once the menu is gone but before the stake and the talk, so what a stage sets
    // here is in place when the reply row starts.
    onAnswer(*k, *q);
    const TrialQuestion::Answer& answer = q->answers[static_cast<size_t>(*k - 1)];
    // Must come before ctrlTalk, since the row it starts may use fDownPower. An answer without a
    // stake leaves the earlier value.
    if (answer.downPower) fDownPower = *answer.downPower;
    ctrlTalk(answer.row);
}

// ---- present steps ------------------------------------------------------------------------------

size_t TrialStage::presentStep() const {
    // The saved row gives the starting index, then each step whose flag is set is skipped. In
    // stage 4, saved row 250 starts at 1 and stays there because the last step has no flag; saved
    // row 150 starts at 0 and moves to 1 once bUseItem9 is set.
    size_t k = 0;
    for (const ResumeTier& tier : resumeTiers)
        if (iTalkSaveLastNum >= tier.fromRow)
            k = std::max(k, static_cast<size_t>(tier.stepsPassed));
    while (k < presentSteps.size() && presentSteps[k].passed && *presentSteps[k].passed) ++k;
    // Tiers and flags can count past the last step, so the index is held at the last one. An empty
    // table also gives 0, which is why callers check for emptiness before indexing.
    return std::min(k, presentSteps.empty() ? 0 : presentSteps.size() - 1);
}

// Not a plain lookup: a match sets its flags at once, which can change the cost of later openings.
// The step is chosen before that, so a flag set here cannot alter the current reply.
int TrialStage::presentReply(const std::string& entry, bool chara) {
    if (presentSteps.empty()) return 0;
    const PresentStep& step = presentSteps[presentStep()];
    // An entry left empty matches everything, so it has to be listed last or it would hide the
    // replies after it.
    for (const PresentStep::Reply& reply : chara ? step.charas : step.items)
        if (reply.entry.empty() || reply.entry == entry) {
            for (bool* flag : reply.sets) *flag = true;
            return reply.row;
        }
    return 0;
}

void TrialStage::setPowerFileMenu() {
    if (presentSteps.empty()) return;
    const PresentStep& step = presentSteps[presentStep()];
    // Read before the next line marks the step as opened; in the other order no opening would ever
    // count as the first.
    const bool firstOpening = step.opened && !*step.opened;
    if (step.opened) *step.opened = true;
    if ((step.freeOnce && *step.freeOnce) || (step.firstOpeningFree && firstOpening)) return;
    if (step.openingCost <= 0) return;
    // The stake is negative for a loss, while the gauge shows it at once and stops at 0. In stage
    // 4's second step the first opening is free, and the next sets -0.25 and takes a gauge of 0.6
    // to 0.35.
    fDownPower = -step.openingCost;
    if (platform::Sprite* power = powerGauge())
        power->setFillAmount(std::max(0.0f, power->fillAmount() - step.openingCost));
}

// The second argument is ignored: the reply depends on the entry shown, not on whom it is shown
// to.
void TrialStage::setUseItemCharaAction(const std::string& strItem, const std::string&) {
    presentEntry(strItem, false);
}

void TrialStage::setUseCharaItemAction(const std::string& strCharaItem, const std::string&) {
    presentEntry(strCharaItem, true);
}

void TrialStage::presentEntry(const std::string& entry, bool chara) {
    // Row 0 is the mark for no reply, so no real reply may use it. In that case no flag has been
    // set either.
    const int row = presentReply(entry, chara);
    if (row == 0) {
        // Every step answers every entry; a table that does not would leave the file open for
        // good, so the step is logged and the file stays for another choice.
        world().log().error("present step " + std::to_string(presentStep() + 1) +
                            " has no reply to \"" + entry + "\"");
        return;
    }
    answerPresentation(row);
}

void TrialStage::setFileMenuOpt() {
    playSound("button");
    // Charged before the file is built. The call is virtual, so a stage can price its openings
    // differently without rewriting this sequence.
    setPowerFileMenu();
    // The file has to exist before its first item box is filled and before showPresentButton looks
    // up its button by name.
    setBottomObj("File");
    bFirstFileMenu = true;
    setFirstItemBox();
    setButtonColorGray();
    setGrayScreen();
    startGrayScreen();
    bFileMenuActive = true;
    // The entry chosen in a present step is shown to the court through this button.
    showPresentButton(bTeijiMode);
}

void TrialStage::answerPresentation(int row) {
    // The prompt is switched off, not destroyed, and its tween is stopped along with the sprite.
    // It may be absent, and the rest still runs.
    if (platform::SceneObject* prompt = world().find("FileSelectMessage")) {
        if (auto* sprite = prompt->getComponent<platform::Sprite>()) sprite->setEnabled(false);
        if (auto* tween = prompt->getComponent<platform::AlphaTween>()) tween->setEnabled(false);
    }
    // The tap took the file's objects away; closing it also ends present mode and the selection.
    resetToFileMenu();
    setButtonColorGray();
    // Comes last so that the reply starts with the file already closed and the main buttons gray.
    ctrlTalk(row);
}

// ---- wrong mode ---------------------------------------------------------------------------------

void TrialStage::setWrongModeTrue() {
    // A provisional stake for finding the spot; setWrongModeAnsOpt overwrites it when the player
    // confirms.
    fDownPower = traits.wrongMode.spotPower;
    if (features.wrongModeUseItem > 0)
        if (PPManager* pp = PPManager::instance()) pp->setPPUseItem(features.wrongModeUseItem);
    if (features.wrongModeSets) *features.wrongModeSets = true;
    setWrongUseObj();
    setWrongModePos();
    // Only here does the OK button get its active picture; the tap collider and the title are
    // enabled with it.
    if (platform::Sprite* ok = uisWrongModeOkButton.get()) {
        ok->setSpriteName(SpriteName::kOkButton);
        ok->setEnabled(true);
    }
    if (platform::SceneObject* tap = goWrongModeTap.get())
        if (auto* collider = tap->getComponent<platform::BoxCollider>()) collider->setEnabled(true);
    if (platform::Label* title = uilWrongModeTitle.get()) title->setEnabled(true);
    // This flag is how setWrongModeAnsOpt later tells a hit from a miss.
    bTriggerPoint = true;
    // No other point can be chosen once the contradiction is found.
    if (platform::SceneObject* picture = goWrongModeBg ? goWrongModeBg->findChild("Bg01") : nullptr)
        if (auto* collider = picture->getComponent<platform::BoxCollider>())
            collider->setEnabled(false);
    setMaskCollider(true);
}

void TrialStage::setWrongModeAnsOpt() {
    // Starts from a miss and is changed to a hit below if the right spot was chosen, so confirming
    // always has a stake and a row.
    fDownPower = traits.wrongMode.missPower;
    if (platform::Sprite* ok = uisWrongModeOkButton.get()) {
        ok->setSpriteName(SpriteName::kOkButtonOff);
        ok->setEnabled(false);
    }
    if (platform::SceneObject* tap = goWrongModeTap.get())
        if (auto* collider = tap->getComponent<platform::BoxCollider>())
            collider->setEnabled(false);
    if (platform::Label* title = uilWrongModeTitle.get()) title->setEnabled(false);
    int row = traits.wrongMode.missRow;
    if (bTriggerPoint) {
        fDownPower = traits.wrongMode.hitPower;
        row = traits.wrongMode.hitRow;
    }
    // The reference is cleared along with the object, so later checks see that no picture is open.
    if (goWrongModeBg) {
        world().destroy(goWrongModeBg.get());
        goWrongModeBg.reset();
    }
    if (features.wrongModeTakesCover && goBlackScreenStill) {
        world().destroy(goBlackScreenStill.get());
        goBlackScreenStill.reset();
    }
    ctrlTalk(row);
}

// ---- end of a talk ------------------------------------------------------------------------------

void TrialStage::setNextTalkOption(int) {
    // Does the same for each row, so the row number is not used.
    setGrayOverZoom();
}

void TrialStage::setEndTalkOption(const Args& strArrArg) {
    const std::optional<int> row = argNumber(strArrArg, 0);
    if (GameManager* g = gm()) setActive(g->C_TalkObj.goParrent.get(), false);
    // A row that is not a number reaches the stage as 0 and starts no routine. The stage's part
    // runs before the table lookup, so changes it makes to the table still count for this talk.
    endTalk(row.value_or(0));
    // Tested with count because indexing the map would add an empty entry for each row looked up.
    const bool routine = row && endTalkRoutines.count(*row) > 0;
    // A routine holds the buttons until its talk; otherwise the court waits for the next tap.
    if (features.endTalkRestoresButtons && !routine) {
        setButtonColorDefult();
        world().releaseUnusedAssets();
    }
    if (routine) startEndTalkRoutine(*row);
}

// ---- evidence -----------------------------------------------------------------------------------

void TrialStage::ctrlGetItem(const std::string& str) {
    playSound("get");
    setItemText(str);
    // With a full file the sound and text have already been given, but the item is neither listed
    // nor saved.
    if (fileIsFull()) return;
    if (ItemManager* im = GC_ItemManager.get()) im->setZmItem(str);
    bZmItemSelect = true;
    if (GameManager* g = gm()) setActive(g->goBatuButton.get(), true);
    // An item found again is not listed twice, though it is saved and shown again.
    if (std::find(listItem.begin(), listItem.end(), str) == listItem.end()) listItem.push_back(str);
    saveEntry(str);
    setGrayScreen();
    startGrayScreen();
    destroyViewItem(str);
}

void TrialStage::ctrlGetChara(const std::string& str) {
    // Kept in a member, so after the call it tells whether the character was known beforehand: it
    // stays false for one that has just been added.
    bCharaListContains = std::find(listChara.begin(), listChara.end(), str) != listChara.end();
    if (bCharaListContains) return;
    listChara.push_back(str);
    saveEntry(str);
}
