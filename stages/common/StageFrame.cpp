/*
 * Runs what stages share from entry to the card view, driven by the lists and maps a stage fills
 * in beforehand. A new stage starts its first talk through a delayed routine, while a resume
 * rebuilds the place and lets loadTalk pick the row from the saved keys. For a card, the detail
 * label is filled and the detail button shown or hidden; destroyZmItem later clears label, button
 * and item key together. The selected keys, the cached label and the remembered gray screen depth
 * are the state these steps share.
 */
#include "stages/common/StageFrame.h"

#include <algorithm>
#include <charconv>

#include "engine/Depths.h"
#include "engine/GameManager.h"
#include "engine/ScriptRow.h"
#include "engine/ScriptWords.h"
#include "platform/core/World.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Label.h"
#include "platform/ui/Sprite.h"
#include "services/AudioManager.h"
#include "services/PPManager.h"

namespace {

constexpr const char* kZoomTag = "ItemZm";
constexpr const char* kGrayScreenTag = "GrayScreen";
constexpr const char* kGrayScreen = "GrayScreen(Clone)";
constexpr const char* kOpenFile = "File(Clone)";
constexpr const char* kDetailButton = "ZmPicDetailButton";
constexpr int kPickUpSlots = 5;

}  // namespace

// Starts from a copy of StgBase's table, so inherited names keep working; scTalkStart has to be
// listed because startFirstTalk starts it by name.
const platform::MessageTable& StageFrame::messages() {
    static const platform::MessageTable table =
        platform::MessageTable(&StgBase::messages())
            .routine("scTalkStart", &StageFrame::scTalkStart);
    return table;
}

// ---- small helpers ------------------------------------------------------------------------------

std::optional<int> StageFrame::keyNumber(std::string_view key, std::string_view word) {
    if (key.substr(0, word.size()) != word) return std::nullopt;
    const std::string_view rest = key.substr(word.size());
    int n = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
    if (rest.empty() || ec != std::errc() || end != rest.data() + rest.size()) return std::nullopt;
    return n;
}

std::string StageFrame::withoutClone(std::string_view name) {
    constexpr std::string_view kClone = "(Clone)";
    std::string out(name);
    // Cuts just the first "(Clone)": "Item3icon(Clone)" becomes "Item3icon", and a name without it
    // comes back unchanged.
    if (const size_t at = out.find(kClone); at != std::string::npos) out.erase(at, kClone.size());
    return out;
}

std::string StageFrame::placeBackground(int place) {
    constexpr int kTwoDigits = 10;
    return std::string("Bg_still/Bg") + (place >= 0 && place < kTwoDigits ? "0" : "") +
           std::to_string(place);
}

void StageFrame::showButton(platform::SceneObject* button, bool on) {
    if (!button) return;
    if (auto* sprite = button->getComponent<platform::Sprite>()) sprite->setEnabled(on);
    if (auto* collider = button->getComponent<platform::BoxCollider>()) collider->setEnabled(on);
}

bool StageFrame::isSavePoint(Cell flag) {
    return flag && *flag == "1";
}

bool StageFrame::holds(const std::vector<std::string>& list, std::string_view key) const {
    return std::find(list.begin(), list.end(), key) != list.end();
}

void StageFrame::saveEntry(const std::string& key) {
    PPManager* pp = PPManager::instance();
    if (!pp) return;
    // The setters take the number and build the key from it.
    if (const std::optional<int> n = keyNumber(key, "Item"))
        pp->setPPHaveItem(std::to_string(*n), *n);
    else if (const std::optional<int> c = keyNumber(key, "Chara"))
        pp->setPPHaveChara(std::to_string(*c), *c);
    else
        world().log().error("\"" + key + "\" is no item or character entry; not saved");
}

platform::Sprite* StageFrame::spriteOf(platform::SceneObject* o) {
    return o ? o->getComponent<platform::Sprite>() : nullptr;
}

void StageFrame::setGrayScreenDepth(int depth) {
    if (platform::Sprite* gray = spriteOf(goGrayScreen.get())) gray->setDepth(depth);
}

void StageFrame::setGrayOverZoom() {
    if (goGrayScreen) setGrayScreenDepth(Depth::kGrayOverZoom);
}

platform::ObjRef* StageFrame::pickUpSlot(std::string_view item) {
    platform::ObjRef* slots[kPickUpSlots] = {&goItemOne, &goItemTwo, &goItemThree, &goItemFour,
                                             &goItemFive};
    const std::optional<int> n = keyNumber(item, "Item");
    // "Item3" gives index 2, the third slot. The range test comes before the array is indexed;
    // "Item6" or "Chara1" gives nullptr.
    if (!n || *n < 1 || *n > kPickUpSlots) return nullptr;
    return slots[*n - 1];
}

StageRows StageFrame::routeRows() const {
    StageRows rows;
    rows.stageTalks = {1};
    rows.stageTalks.insert(rows.stageTalks.end(), iGameOverRows.begin(), iGameOverRows.end());
    rows.savePoints = iMaxSavePoint;
    rows.gameOverRows = iGameOverRows;
    // The row setGameOver plays is proven even if a stage leaves it out of its list.
    if (iGameOverRow && std::find(iGameOverRows.begin(), iGameOverRows.end(), iGameOverRow) ==
                            iGameOverRows.end()) {
        // Goes into both lists, so that the row counts as a talk and as a game over: with listed
        // rows 90 and 95 and iGameOverRow 97, the talks become 1, 90, 95, 97.
        rows.stageTalks.push_back(iGameOverRow);
        rows.gameOverRows.push_back(iGameOverRow);
    }
    for (const auto& [row, routine] : endTalkRoutines) rows.routedEnds.push_back(row);
    return rows;
}

// ---- entry and resume ---------------------------------------------------------------------------

void StageFrame::registerMusic() {
    AudioManager* audio = AudioManager::instance();
    if (!audio) return;
    for (const std::string& track : strMusic)
        audio->_SetData(track, enumSoundType::BGM, false, kMusicVolume, true);
    // Comes after the loop so that the tracks are registered before one is played; with no start
    // track, strNowBGM keeps its value.
    if (!strStartMusic.empty()) {
        audio->_Play(strStartMusic);
        strNowBGM = strStartMusic;
    }
}

void StageFrame::resumeAtSavePoint(bool talkFirst) {
    // Either order runs loadTalk once; afterResumedPlace follows loadBg so that a family's
    // additions find the place built.
    if (talkFirst) loadTalk();
    loadBg();
    afterResumedPlace();
    if (!talkFirst) loadTalk();
    // Comes after loadTalk in either order, because loadTalk is what sets iTalkSaveLastNum. A
    // fallback row leaves it at 0 and so is not what is looked up here.
    if (std::find(iGameOverRows.begin(), iGameOverRows.end(), iTalkSaveLastNum) !=
        iGameOverRows.end())
        bDead = true;
    chkAdOrvidVideo();
}

void StageFrame::startFirstTalk() {
    startRoutine("scTalkStart");
    holdButtonsUntilTalk();
}

void StageFrame::saveNewStagePosition(int place) {
    PPManager* pp = PPManager::instance();
    if (!pp) return;
    pp->setPPTalk(1);
    pp->setPPBg(place);
}

void StageFrame::startEndTalkRoutine(int row) {
    if (const auto it = endTalkRoutines.find(row); it != endTalkRoutines.end())
        startRoutine(it->second.first, it->second.second);
}

platform::Routine StageFrame::scTalkStart() {
    co_await platform::waitSeconds(kTalkStartSeconds);
    ctrlTalk(1);
}

void StageFrame::setPlace(int i) {
    setBottomObj(placeBackground(i));
}

int StageFrame::lastSavePoint() {
    PPManager* pp = PPManager::instance();
    if (!pp) return 0;
    int last = 0;
    // A zero key is an unset save point and passes silently. Rows 10, 25 and 40 holding 10, 7 and
    // 40 give 40, with an error logged for 25. The last match in list order wins, which is why
    // iMaxSavePoint must ascend.
    for (int row : iMaxSavePoint) {
        const std::string key = "Talk" + std::to_string(row);
        const int value = pp->getPPTalk(key);
        if (value == 0) continue;
        if (value != row) {
            world().log().error("resume: \"" + key + "\" holds " + std::to_string(value) +
                                ", not its row; ignored");
            continue;
        }
        last = row;
    }
    return last;
}

bool StageFrame::replaysRow(int row) const {
    if (row <= 0) return false;
    const RowCells cells(strStgLoadText, row);
    const Cell control = cells[ScriptColumn::kColControl];
    return control && *control != ScriptWords::Control::kEnd &&
           *control != ScriptWords::Control::kStageEnd;
}

void StageFrame::loadTalk() {
    iTalkSaveLastNum = lastSavePoint();
    int row = iTalkSaveLastNum;
    // iTalkSaveLastNum stays 0 here; just the local row takes the fallback, which is then played
    // without asking replaysRow.
    if (row == 0 && frameFeatures.rowWithoutSavePoint > 0) {
        // A stage with nothing to tap between talks starts over rather than waiting for ever.
        row = frameFeatures.rowWithoutSavePoint;
        world().log().error("loadTalk: no save point to resume at; the stage starts from row " +
                            std::to_string(row));
    } else if (!replaysRow(row)) {
        // No save point, or one whose talk is over: the stage waits at the restored place.
        return;
    }
    ctrlTalk(row);
    setButtonColorGray();
    setMaskCollider(true);
}

// ---- evidence -----------------------------------------------------------------------------------

void StageFrame::destroyViewItem(const std::string& str) {
    // The object is destroyed through the slot before the slot is emptied. A key with no slot
    // destroys nothing, but unused assets are still released.
    if (platform::ObjRef* slot = pickUpSlot(str); slot && *slot) {
        world().destroy(slot->get());
        slot->reset();
    }
    world().releaseUnusedAssets();
}

bool StageFrame::zoomCloseTakesGrayScreen() const {
    return !world().find(kOpenFile);
}

// Takes the card view down in one pass. The order matters where a step reads what another clears:
// the item's icon is unselected while strItemSelectNum still holds its key, and afterZoomClosed
// runs last, when the label and item key are already cleared.
void StageFrame::destroyZmItem() {
    playSound("cancel");
    GameManager* g = gm();
    if (bFileMenuActive) {
        resetFileButtonColor();
        setMaskCollider(true);
        if (frameFeatures.zoomCloseMaskDepth) setMaskDepth(frameFeatures.zoomCloseMaskDepth);
    }
    world().destroyWithTag(kZoomTag);
    if (g) {
        g->bZmItem = false;
        setActive(g->goZmItemBg.get(), false);
        setActive(g->goBatuButton.get(), false);
    }
    showDetailButton(false);
    // While "File(Clone)" stands, zoomCloseTakesGrayScreen answers false by default and the gray
    // screen stays for the file.
    if (zoomCloseTakesGrayScreen()) world().destroyWithTag(kGrayScreenTag);
    if (bItemSelect) unselectIcon(strItemSelectNum);
    if (bCharaSelect) unselectIcon(strCharaSelectNum);
    strItemSelectNum.clear();
    if (frameFeatures.zoomCloseEndsItemSelection) bItemSelect = false;
    iClickCount = 1;
    bZmItemSelect = false;
    world().releaseUnusedAssets();
    forgetCardLabel();
    afterZoomClosed();
}

void StageFrame::unselectIcon(const std::string& key) {
    if (key.empty()) return;
    // The highlight is a child named "select" and the tap area sits on the icon itself, so the two
    // are looked up separately and one missing does not stop the other.
    if (platform::SceneObject* mark = world().find(key + "icon(Clone)/select"))
        if (auto* sprite = mark->getComponent<platform::Sprite>()) sprite->setEnabled(false);
    if (platform::SceneObject* icon = world().find(key + "icon(Clone)"))
        if (auto* collider = icon->getComponent<platform::BoxCollider>())
            collider->setEnabled(true);
}

// ---- cards and the detail picture ---------------------------------------------------------------

void StageFrame::writeCard(const Cards& cards, const std::string& key) {
    const auto it = cards.find(key);
    if (it == cards.end()) return;
    // forgetCardLabel hides the label's object and empties this reference, so the first card after
    // a close comes through here and switches the object back on.
    if (!uilZmFileLabelDetail) {
        GameManager* g = gm();
        platform::SceneObject* o = g ? g->goZmFileLabelDetail.get() : nullptr;
        if (!o) {
            world().log().error("card text: the scene has no detail label");
            return;
        }
        o->setActive(true);
        uilZmFileLabelDetail = o->getComponent<platform::Label>();
    }
    if (platform::Label* l = uilZmFileLabelDetail.get()) {
        l->setEnabled(true);
        l->setText(it->second);
    }
}

void StageFrame::forgetCardLabel() {
    if (platform::Label* l = uilZmFileLabelDetail.get()) l->setText("");
    // Without this reset writeCard would skip its setActive call and write to a hidden object.
    uilZmFileLabelDetail.reset();
    if (GameManager* g = gm(); g && g->goZmFileLabelDetail)
        g->goZmFileLabelDetail->setActive(false);
}

void StageFrame::setItemText(const std::string& str) {
    writeCard(itemCards, str);
}

void StageFrame::setCharaText(const std::string& str) {
    writeCard(charaCards, str);
}

// By default no item has a picture, so setPicDetail turns the button off and showPicDetail stops
// early unless a family overrides this.
bool StageFrame::detailPictureShown(const std::string&) const {
    return false;
}

void StageFrame::showDetailButton(bool on) {
    // goZmItemPicDetail holds this button, while the picture it opens is kept in goZmItemTmp.
    if (!goZmItemPicDetail) goZmItemPicDetail = world().find(kDetailButton);
    showButton(goZmItemPicDetail.get(), on);
}

void StageFrame::setPicDetail(const std::string& str) {
    showDetailButton(detailPictureShown(str));
}

void StageFrame::showPicDetail() {
    playSound("button");
    if (strItemSelectNum.empty() || !detailPictureShown(strItemSelectNum)) return;
    // Saved before the depth changes, because resetPicDetail writes iGrayScreenDepth back. With
    // "Item3" selected, the picture is "ZmItem/ZmItem3PicDetail".
    if (platform::Sprite* gray = spriteOf(world().find(kGrayScreen)))
        iGrayScreenDepth = gray->depth();
    const std::optional<int> n = keyNumber(strItemSelectNum, "Item");
    if (!n) return;
    // The gray screen rises over the zoom view's close button only under a picture that can
    // close itself.
    if (!setMiddleObj("ZmItem/ZmItem" + std::to_string(*n) + "PicDetail", goZmItemTmp)) return;
    if (platform::Sprite* gray = spriteOf(world().find(kGrayScreen)))
        gray->setDepth(Depth::kGrayUnderDetail);
}

void StageFrame::resetPicDetail() {
    playSound("cancel");
    if (goZmItemTmp) {
        world().destroy(goZmItemTmp.get());
        goZmItemTmp.reset();
    }
    // Undoes the raise in showPicDetail; the gray screen is found anew by name, so one that is
    // gone is passed over.
    if (platform::Sprite* gray = spriteOf(world().find(kGrayScreen)))
        gray->setDepth(iGrayScreenDepth);
}
