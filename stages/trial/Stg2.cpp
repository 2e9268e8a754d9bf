/*
 * Steers the first trial on top of TrialStage by turning answers, shown items and ended talks into
 * flags and the next script row. The bUseItem flags carry the present step from one opening of the
 * file to the next: setPowerFileMenu reads them to set the price, then setFileMenuOpt clears all
 * but the weapon's. The topic flags do the same for the question menu, until all four are set and
 * the court moves on.
 */
#include "stages/trial/Stg2.h"

#include <algorithm>

#include "engine/GameManager.h"
#include "platform/core/World.h"
#include "platform/ui/AlphaTween.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Label.h"
#include "platform/ui/Sprite.h"
#include "services/PPManager.h"

namespace {

constexpr float kFadeSeconds = 3.0f;
constexpr platform::Color32 kUsedIcon{70, 70, 70, 255};

void setTweenDuration(const platform::ObjRef& o, float seconds) {
    if (auto* tween = o ? o->getComponent<platform::AlphaTween>() : nullptr)
        tween->setDuration(seconds);
}

}  // namespace

const platform::MessageTable& Stg2::messages() {
    static const platform::MessageTable table(&TrialStage::messages());
    return table;
}

Stg2::Stg2() {
    features.saveBgAtSavePoint = true;
    frameFeatures.zoomCloseMaskDepth = kMaskDepthTalk;
    frameFeatures.zoomCloseEndsItemSelection = true;
    iMaxSavePoint = {1, 15, 27, 44, 71, 94, 103, 208, 236, 262, 287, 305, 336, 346, 375, 441, 456};
    iGameOverRow = kRowGameOver;
    iGameOverRows = {kRowGameOverSuicide, kRowGameOver};
    strMusic = {"saiban",        "kanasimi",    "mystery",     "kinpaku_think",
                "mystery_harry", "horror_inai", "horror_huan", "mystery_aku"};
    // Called from the body, when the member flags already exist, because the tables store their
    // addresses.
    fillTables();
}

StageRows Stg2::routeRows() const {
    StageRows rows = TrialStage::routeRows();
    // Added to the base's list, not put in its place. These are rows the code itself leads to: 94
    // after the fade, 208 after the last topic, the other five as replies to something shown. A
    // new target of that kind belongs here too.
    rows.stageTalks.insert(rows.stageTalks.end(),
                           {kRowAfterSceneChange, kRowAllTopicsHeard, kRowWrongEvidence,
                            kRowSpareKey, kRowWeapon, kRowPhoto, kRowStepPassed});
    return rows;
}

// ---- topics and questions -----------------------------------------------------------------------

void Stg2::chkQuestionCheckPanel() {
    platform::SceneObject* menu = goQuestionMenu.get();
    if (!menu) return;
    // Flag k belongs to the mark AnsCheck(k+1), so topicFlags must keep the order of the answers
    // in the topics question.
    for (int k = 0; k < 4; ++k)
        if (*topicFlags[k])
            if (platform::SceneObject* mark = menu->findChild("AnsCheck" + std::to_string(k + 1)))
                if (auto* sprite = mark->getComponent<platform::Sprite>()) sprite->setEnabled(true);
}

void Stg2::setQuestionMenuOption(int i) {
    if (std::all_of(std::begin(topicFlags), std::end(topicFlags),
                    [](const bool* f) { return *f; })) {
        // Every topic heard: the court moves on instead of asking again.
        if (goQuestionMenu) world().destroy(goQuestionMenu.get());
        goQuestionMenu.reset();
        // The test above ignores i, so flags left set would send the next question menu to row 208
        // again.
        for (bool* f : topicFlags) *f = false;
        ctrlTalk(kRowAllTopicsHeard);
        return;
    }
    TrialStage::setQuestionMenuOption(i);
}

void Stg2::onAnswer(int k, const TrialQuestion& q) {
    bPlaceButton2 = true;
    if (PPManager* pp = PPManager::instance()) pp->setPPPlaceButton(2);
    // Answers count from 1: k = 2 sets topicFlags[1], bKyoukiSelect. The title check keeps other
    // questions' answers from marking topics.
    if (q.title == kTopicsTitle && k >= 1 && k <= 4) *topicFlags[k - 1] = true;
}

// ---- items on the way ---------------------------------------------------------------------------

void Stg2::setNextTalkOption(int i) {
    // The given flag makes a row safe to step onto again: row 122 hands out Item5 the first time
    // and nothing later.
    for (const GivenItem& g : givenItems)
        if (g.row == i && !*g.given) {
            ctrlGetItem(g.item);
            *g.given = true;
        }
    TrialStage::setNextTalkOption(i);
}

// ---- the file and the present step --------------------------------------------------------------

void Stg2::setPowerFileMenu() {
    if (iTalkSaveLastNum > kItemsPassedAfter || bUseItem4) {
        // Past the step an opening is free. Setting bNoUseItem3 also stops chkItemSelected from
        // greying the weapon.
        bFirstFileMenuSaiban = bUseItem3 = bNoUseItem3 = true;
        return;
    }
    // A second try after the weapon is free.
    if (bFirstFileMenuSaiban && bUseItem3 && !bUseItem1 && !bUseItem2 && !bUseItem5 && !bUseItem6)
        return;
    // The gauge stops at zero but fDownPower keeps the full cost: at 0.10 the bar shows 0 while
    // fDownPower is -0.15.
    fDownPower = -kFileCost;
    if (platform::Sprite* power = powerGauge())
        power->setFillAmount(std::max(0.0f, power->fillAmount() - kFileCost));
}

void Stg2::setFileMenuOpt() {
    TrialStage::setFileMenuOpt();
    // bUseItem3 is left out because it must outlast the opening, for the free second try and the
    // greyed icon. The price has to be settled before this line, or a wrong item shown after the
    // weapon would be forgotten and the next opening would cost nothing.
    bUseItem1 = bUseItem2 = bUseItem4 = bUseItem5 = bUseItem6 = false;
    bFirstFileMenuSaiban = true;
}

void Stg2::chkItemSelected() {
    if (!bUseItem3 || bNoUseItem3) return;
    // The weapon cannot be shown twice.
    if (platform::SceneObject* icon = world().find("Item3icon(Clone)")) {
        // The collider goes off so that the icon no longer takes input; the tint below only shows
        // it.
        if (auto* collider = icon->getComponent<platform::BoxCollider>())
            collider->setEnabled(false);
        if (auto* sprite = icon->getComponent<platform::Sprite>()) sprite->setColor(kUsedIcon);
    }
}

int Stg2::itemReply(const std::string& item) {
    return presentReply(item, false);
}

void Stg2::setUseCharaItemAction(const std::string& strCharaItem, const std::string&) {
    // The limit is inclusive here, unlike the items' one: from save row 236 an entry still gets
    // presentReply's row, from 262 it goes straight to 393.
    bUsingChara = true;
    // The entries pass from an earlier save row than the items do.
    answerPresentation(iTalkSaveLastNum >= kCharasPassedFrom ? kRowStepPassed
                                                             : presentReply(strCharaItem, true));
}

// ---- cards --------------------------------------------------------------------------------------

void Stg2::setItemText(const std::string& str) {
    TrialStage::setItemText(str);
    if (str == "Item4") bItemDetailPic4 = true;
}

void Stg2::setCharaText(const std::string& str) {
    TrialStage::setCharaText(str);
    if (str == "Chara3")
        if (platform::SceneObject* title = world().find("ZmCharaLabelTitle"))
            if (auto* label = title->getComponent<platform::Label>()) label->setText("???");
}

bool Stg2::detailPictureShown(const std::string& item) const {
    return item == "Item4" && bItemDetailPic4;
}

// ---- end of a talk and the scene change ---------------------------------------------------------

void Stg2::endTalk(int row) {
    // One branch runs per call: a pending number is filed now, while strFileNum is only stored, to
    // be filed by a later endTalk if it is still set.
    if (!strCharaNumTmp.empty())
        ctrlGetChara("Chara" + strCharaNumTmp);
    else if (!strFileNum.empty())
        strCharaNumTmp = strFileNum;
    strCharaNameTmp.clear();
    if (row == kRowSceneChange) {
        if (goChara) {
            world().destroy(goChara.get());
            goChara.reset();
        }
        courtBackground();
        resetBg();
    }
}

platform::Routine Stg2::scFadePackToTalk(float f) {
    // Buttons are held first because two waits follow, 5.6 seconds in all with the table's 2.8,
    // before the talk takes over.
    holdButtonsUntilTalk();
    setFadeIn();
    startFadeIn();
    // The tween belongs to the object the fade has just made, so its length can be set only after
    // the start. It is fixed at 3 seconds, apart from the wait f; adjust the two together.
    setTweenDuration(goSceneFadeIn, kFadeSeconds);
    co_await platform::waitSeconds(f);
    // The view is switched between the two fades, while the cover hides the change.
    setOverlay("bg_saiban2", true);
    setFadeOut();
    startFadeOut();
    setTweenDuration(goSceneFadeOut, kFadeSeconds);
    co_await platform::waitSeconds(f);
    ctrlTalk(kRowAfterSceneChange);
}
