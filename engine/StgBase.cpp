// StgBase's message table, StgBase's own behaviour of the virtual operations (all but the
// presentation ones, which live with the presentation), the placing helpers and the helpers the
// engine's files share. The talk engine, the start-up and the exits have files of their own.
#include "engine/StgBase.h"

#include <charconv>

#include "engine/GameManager.h"
#include "engine/TypingText.h"
#include "platform/core/World.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Sprite.h"
#include "services/AppManager.h"
#include "services/AudioManager.h"
#include "services/lib/MyMethod.h"

namespace {

constexpr platform::Color32 kDimmed{70, 70, 70, 255};
constexpr platform::Color32 kNormal{255, 255, 255, 255};
constexpr const char* kSangatuCard = "Chara3";

// Colour and tap area change together, so a dimmed button also stops taking taps. A null button is
// skipped, and a button with just one of the two components still gets that half.
void setButton(platform::SceneObject* button, platform::Color32 colour, bool tappable) {
    if (!button) return;
    if (auto* sprite = button->getComponent<platform::Sprite>()) sprite->setColor(colour);
    if (auto* collider = button->getComponent<platform::BoxCollider>())
        collider->setEnabled(tappable);
}

// Looks the object up by name on each call, so no pointer outlives a closed file; a missing object
// or sprite is passed over.
void colourSprite(platform::World& world, const char* name, platform::Color32 colour) {
    if (platform::SceneObject* o = world.find(name))
        if (auto* sprite = o->getComponent<platform::Sprite>()) sprite->setColor(colour);
}

// A missing object or sprite counts as not shown, which lets colourFileButtons probe both cursors
// and both tabs without checking that the file is open.
bool spriteEnabled(platform::World& world, const char* name) {
    platform::SceneObject* o = world.find(name);
    platform::Sprite* sprite = o ? o->getComponent<platform::Sprite>() : nullptr;
    return sprite && sprite->enabled();
}

// The file's own buttons: the close button, the page cursor shown, the pair of tab sprites shown.
void colourFileButtons(platform::World& world, platform::Color32 colour) {
    // The close button is coloured without a test of its sprite; the cursors and tabs below depend
    // on which sprites are enabled.
    colourSprite(world, "FileReset", colour);
    if (spriteEnabled(world, "UpCursor"))
        colourSprite(world, "UpCursor", colour);
    else if (spriteEnabled(world, "DownCursor"))
        colourSprite(world, "DownCursor", colour);
    // An enabled "Item" sprite means the items tab is in front, so its partner is the inactive
    // persons sprite; with "Person" enabled the pair is the other way round. If neither is
    // enabled, no tab sprite is touched.
    if (spriteEnabled(world, "Item")) {
        colourSprite(world, "Item", colour);
        colourSprite(world, "PersonNonActive", colour);
    } else if (spriteEnabled(world, "Person")) {
        colourSprite(world, "Person", colour);
        colourSprite(world, "ItemNonActive", colour);
    }
}

}  // namespace

// ---- message table
// -------------------------------------------------------------------------------

const platform::MessageTable& StgBase::messages() {
    // The lambda runs once, on the first call, and later calls return the same table. A name
    // therefore has to be added inside the lambda or in one of the four add functions it calls.
    static const platform::MessageTable table = [] {
        platform::MessageTable t(&platform::Component::messages());
        // Names buttons reach.
        t.method("moveStg", &StgBase::moveStg)
            .method("setBgColliderAction", &StgBase::setBgColliderAction)
            .method("ctrlGetItemTalk", &StgBase::ctrlGetItemTalk)
            .method("destroyZmItem", &StgBase::destroyZmItem)
            .method("setQuestionAns", &StgBase::setQuestionAns)
            .method("resetTalkMenu", &StgBase::resetTalkMenu)
            .method("showPicDetail", &StgBase::showPicDetail)
            .method("resetPicDetail", &StgBase::resetPicDetail)
            .method("setThinkComment", &StgBase::setThinkComment)
            .method("setCharaAction", &StgBase::setCharaAction)
            .method("setWrongModeTrue", &StgBase::setWrongModeTrue)
            .method("setWrongModeAns", &StgBase::setWrongModeAns)
            .method("setFileMenu", &StgBase::setFileMenu)
            .method("setPersonActive", &StgBase::setPersonActive);
        // Timed routines started by name. The entries point at the virtual members, so a stage
        // that overrides one runs its own; a stage adds only names StgBase does not have.
        t.routine("scMoveStg", &StgBase::scMoveStg)
            .routine("scPlace1Talk", &StgBase::scPlace1Talk)
            .routine("scPlace2Talk", &StgBase::scPlace2Talk)
            .routine("scPlace2TalkSecond", &StgBase::scPlace2TalkSecond)
            .routine("scPlace3Talk", &StgBase::scPlace3Talk)
            .routine("scPlace4Talk", &StgBase::scPlace4Talk)
            .routine("scPlace5Talk", &StgBase::scPlace5Talk)
            .routine("scPlace6Talk", &StgBase::scPlace6Talk)
            .routine("scPlace7Talk", &StgBase::scPlace7Talk)
            .routine("scEventStart1", &StgBase::scEventStart1)
            .routine("scEventStart2", &StgBase::scEventStart2)
            .routine("scKaisouEnd", &StgBase::scKaisouEnd)
            .routine("scFileMask", &StgBase::scFileMask)
            .routine("scFadePackToTalk", &StgBase::scFadePackToTalk)
            .routine("scFadePackToTalk2", &StgBase::scFadePackToTalk2)
            .routine("scFadePackToTalk3", &StgBase::scFadePackToTalk3)
            .routine("scFadePackToTalk4", &StgBase::scFadePackToTalk4)
            .routine("scFadePackToTalk5", &StgBase::scFadePackToTalk5)
            .routine("scFadePackToTalk6", &StgBase::scFadePackToTalk6)
            .routine("scFadePackToTalk7", &StgBase::scFadePackToTalk7)
            .routine("scFadeOut", &StgBase::scFadeOut)
            .routine("scFadeIn", &StgBase::scFadeIn)
            .routine("scEndStg", &StgBase::scEndStg)
            .routine("scEndingStart", &StgBase::scEndingStart)
            .routine("scGameOver", &StgBase::scGameOver)
            .routine("scKidutiAct", &StgBase::scKidutiAct)
            .routine("scFadeInTapLock", &StgBase::scFadeInTapLock)
            .routine("scStartGameOver", &StgBase::scStartGameOver);
        // These are static members that receive the local table, so they can add names but have no
        // stage object to read. They run before the table is returned and becomes the shared one.
        addTalkMessages(t);
        addPresentationMessages(t);
        addModeMessages(t);
        addMenuMessages(t);
        return t;
    }();
    return table;
}

// ---- scene links and shared helpers
// --------------------------------------------------------------

GameManager* StgBase::gm() const {
    // May be null, so each user in this file tests the result before reaching through it.
    return GC_GameManager.get();
}

// Read from AppManager on each call and not stored, so a changed iChallengeStgNum is seen at once.
// The 0 given without a manager lies outside the stage numbers 1 to 9 that StageFactory accepts.
int StgBase::stageNumber() const {
    const AppManager* app = AppManager::instance();
    return app ? app->iChallengeStgNum : 0;
}

void StgBase::playSound(const std::string& name) const {
    if (AudioManager* audio = AudioManager::instance()) audio->PlaySound(name);
}

// Moves the mask in depth and leaves its collider alone; setMaskCollider does the reverse. A mode
// change that needs both has to call both.
void StgBase::setMaskDepth(int depth) const {
    GameManager* g = gm();
    platform::SceneObject* mask = g ? g->goMask.get() : nullptr;
    if (auto* sprite = mask ? mask->getComponent<platform::Sprite>() : nullptr)
        sprite->setDepth(depth);
}

void StgBase::setMaskCollider(bool on) const {
    GameManager* g = gm();
    platform::SceneObject* mask = g ? g->goMask.get() : nullptr;
    if (auto* collider = mask ? mask->getComponent<platform::BoxCollider>() : nullptr)
        collider->setEnabled(on);
}

// Button arguments are text from the scene, so nothing is assumed about them. "12" gives 12 and
// "-3" gives -3; an index past the end, "", " 3", "+3" and "3a" give none, and so does a number
// too large for int.
std::optional<int> StgBase::argNumber(const Args& strArrArg, size_t index) {
    if (index >= strArrArg.size()) return std::nullopt;
    const std::string& s = strArrArg[index];
    int value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // from_chars stops at the first character it cannot use and still reports success: for "3a" it
    // yields 3 with end at the "a". Comparing end with the end of the string is what rejects such
    // input.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return value;
}

// Either a missing manager or a missing gauge object ends in nullptr, so callers test the result
// before they read or change the fill.
platform::Sprite* StgBase::powerGauge() const {
    GameManager* g = gm();
    return g && g->goPowerGauge ? g->goPowerGauge->getComponent<platform::Sprite>() : nullptr;
}

platform::Sprite* StgBase::hiddenPowerGauge() const {
    GameManager* g = gm();
    return g && g->goPowerGaugeHide ? g->goPowerGaugeHide->getComponent<platform::Sprite>()
                                    : nullptr;
}

// Judged by whether the window's parent object is active, not by a flag, so it follows whatever
// shows or hides that object.
bool StgBase::talkOnScreen() const {
    GameManager* g = gm();
    platform::SceneObject* talk = g ? g->C_TalkObj.goParrent.get() : nullptr;
    return talk && talk->activeInHierarchy();
}

bool StgBase::isTyping() const {
    const TypingText* tt = ttTypingText.get();
    return tt && tt->bAnimeStatus;
}

// ---- placing templates
// -----------------------------------------------------------------------------

platform::SceneObject* StgBase::setBottomObj(std::string_view path, platform::ObjRef& ref) {
    // Creates the template, hangs it under the bottom layer, then stores it in `ref`. Without a
    // GameManager the parent passed on is nullptr. No call here removes an object `ref` pointed at
    // before, so a caller replacing one has to deal with the old one first.
    platform::SceneObject* o = MyLib::MyMethod::setInstantiate(world(), path);
    GameManager* g = gm();
    MyLib::MyMethod::setParrent(o, g ? g->goBottomObj.get() : nullptr);
    ref = o;
    return o;
}

platform::SceneObject* StgBase::setBottomObj(std::string_view path) {
    // goTmp serves as a scratch slot and is cleared again, so the returned pointer is the caller's
    // one handle from this call. Whatever goTmp referred to before is forgotten as well.
    platform::SceneObject* o = setBottomObj(path, goTmp);
    goTmp.reset();
    return o;
}

platform::SceneObject* StgBase::setMiddleObj(std::string_view path, platform::ObjRef& ref) {
    // The same steps as setBottomObj, with the middle layer as parent.
    platform::SceneObject* o = MyLib::MyMethod::setInstantiate(world(), path);
    GameManager* g = gm();
    MyLib::MyMethod::setParrent(o, g ? g->goMiddleObj.get() : nullptr);
    ref = o;
    return o;
}

platform::SceneObject* StgBase::setMiddleObj(std::string_view path) {
    platform::SceneObject* o = setMiddleObj(path, goTmp);
    goTmp.reset();
    return o;
}

// ---- the virtual operations: StgBase's own behaviour
// ------------------------------------------------

void StgBase::StartStg() {}

// Routines 3-15 and 38-44: StgBase only waits; what a stage wants lives in its override.
platform::Routine StgBase::scMoveStg(float f) {
    // The hold outlasts the wait, so a menu closed during the move cannot give the buttons back.
    // If the routine is stopped before the wait ends, or a stage overrides it without clearing the
    // flag, the hold stays on until something else ends it.
    co_await platform::waitSeconds(f);
    bHoldButtons = false;  // arrived
}
platform::Routine StgBase::scPlace1Talk(float f) {
    // The table carries this name for each stage, so starting it where no override exists simply
    // waits f seconds and changes no state. The same goes for the other wait-only routines below.
    co_await platform::waitSeconds(f);
}
platform::Routine StgBase::scPlace2Talk(float f) {
    co_await platform::waitSeconds(f);
}
platform::Routine StgBase::scPlace2TalkSecond(float f) {
    co_await platform::waitSeconds(f);
}
platform::Routine StgBase::scPlace3Talk(float f) {
    co_await platform::waitSeconds(f);
}
platform::Routine StgBase::scPlace4Talk(float f) {
    co_await platform::waitSeconds(f);
}
platform::Routine StgBase::scPlace5Talk(float f) {
    co_await platform::waitSeconds(f);
}
platform::Routine StgBase::scPlace6Talk(float f) {
    co_await platform::waitSeconds(f);
}
platform::Routine StgBase::scPlace7Talk(float f) {
    co_await platform::waitSeconds(f);
}
platform::Routine StgBase::scEventStart1(float f) {
    co_await platform::waitSeconds(f);
}
platform::Routine StgBase::scEventStart2(float f) {
    co_await platform::waitSeconds(f);
}
platform::Routine StgBase::scKaisouEnd(float f) {
    co_await platform::waitSeconds(f);
}
platform::Routine StgBase::scFileMask(float f) {
    co_await platform::waitSeconds(f);
}

// These hooks are empty instead of pure virtual, so a stage overrides just those it needs and the
// engine can call them without asking whether the stage has them.
void StgBase::setMoveMenuPlace() {}
void StgBase::setMoveMenuOption() {}
void StgBase::movePlaceOpt() {}
void StgBase::setNowPlacePanel() {}
void StgBase::chkAddPlacePanel() {}
// With this empty body, a stage whose fileTapMask is AskStage keeps the mask where it is, just as
// with Keep, until it overrides the hook.
void StgBase::chkItemUsePossible() {}
void StgBase::setNowPlacePanelOpt() {}
void StgBase::setNextMoveMenuOpt() {}
void StgBase::setPlaceButton() {}
void StgBase::setPlace() {}
void StgBase::setBgColliderAction(const Args&) {}
void StgBase::setFileMenuOpt() {}
void StgBase::resetToFileMenuOpt() {}
void StgBase::ctrlGetItem(const std::string&) {}
void StgBase::ctrlGetItemTalk(const Args&) {}
void StgBase::destroyViewItem(const std::string&) {}
void StgBase::destroyZmItem() {}
void StgBase::setSearchModeOpt() {}

// Dimming ignores bHoldButtons; the flag is tested just in the two functions that restore the
// buttons. Greying therefore works at any time, even during a hold.
void StgBase::setButtonColorGray() {
    GameManager* g = gm();
    if (!g) return;
    setButton(g->goParrent.get(), kDimmed, false);
    setButton(g->goSearchButton.get(), kDimmed, false);
    setButton(g->goFileButton.get(), kDimmed, false);
}

// Example: a stage calls this, then the player closes the talk menu. resetTalkMenu calls
// setButtonColorDefult, which returns early, and the buttons stay grey. Clearing bHoldButtons
// later does not whiten them by itself; a further call to setButtonColorDefult does.
void StgBase::holdButtonsUntilTalk() {
    setButtonColorGray();
    bHoldButtons = true;
}

void StgBase::setButtonColorDefult() {
    // During a hold both the colour and the tap areas stay as they are, so the caller need not
    // know about the hold.
    if (bHoldButtons) return;
    GameManager* g = gm();
    if (!g) return;
    setButton(g->goParrent.get(), kNormal, true);
    setButton(g->goSearchButton.get(), kNormal, true);
    setButton(g->goFileButton.get(), kNormal, true);
}

// The file button is left as it was, so the file can stay within reach while the other two are
// blocked.
void StgBase::setTwoButtonColorGray() {
    GameManager* g = gm();
    if (!g) return;
    setButton(g->goParrent.get(), kDimmed, false);
    setButton(g->goSearchButton.get(), kDimmed, false);
}

// Undoes setTwoButtonColorGray but not setButtonColorGray: after the latter, the file button would
// remain grey and deaf to taps.
void StgBase::setTwoButtonColorDefult() {
    if (bHoldButtons) return;
    GameManager* g = gm();
    if (!g) return;
    setButton(g->goParrent.get(), kNormal, true);
    setButton(g->goSearchButton.get(), kNormal, true);
}

platform::Routine StgBase::scFadePackToTalk(float f) {
    co_await platform::waitSeconds(f);
}
platform::Routine StgBase::scFadePackToTalk2(float f) {
    co_await platform::waitSeconds(f);
}
platform::Routine StgBase::scFadePackToTalk3(float f) {
    co_await platform::waitSeconds(f);
}
platform::Routine StgBase::scFadePackToTalk4(float f) {
    co_await platform::waitSeconds(f);
}
platform::Routine StgBase::scFadePackToTalk5(float f) {
    co_await platform::waitSeconds(f);
}
platform::Routine StgBase::scFadePackToTalk6(float f) {
    co_await platform::waitSeconds(f);
}
platform::Routine StgBase::scFadePackToTalk7(float f) {
    co_await platform::waitSeconds(f);
}

// Called before the row is shown, so an override can prepare the scene for it. The base adds
// nothing to any row.
void StgBase::setNextTalkOption(int) {}
void StgBase::setNextCommonOption(int) {}
void StgBase::chkEventStart1() {}
void StgBase::chkEventStart2() {}
void StgBase::setQuestionMenuOption(int) {}
void StgBase::setQuestionAns(const Args&) {}
void StgBase::setEndTalkOption(const Args&) {}
void StgBase::setEndCommonOption(int) {}
void StgBase::setEndThinkOption() {}
void StgBase::ctrlGetChara(const std::string&) {}
void StgBase::resetFace() {}
void StgBase::resetBody() {}
void StgBase::resetHand() {}
// The base drops both values. A stage that wants to resume stores them in its override, and its
// loadTalk and resetTalkSave have to use the same keys.
void StgBase::setTalkSave(Cell, int) {}

void StgBase::resetTalkMenu() {
    playSound("cancel");
    // Runs before the menu is switched off, so a stage's override still finds the menu in its open
    // state.
    resetTalkButton();
    if (GameManager* g = gm())
        if (platform::SceneObject* menu = g->goTalkMenu.get()) menu->setActive(false);
    // The mask goes back to the idle depth even if no menu object was found, so closing does not
    // leave the mask at the menu's depth.
    setMaskDepth(kMaskDepthIdle);
    // Empty stands for no character, so nothing later takes the one just left for the current one.
    strCharaNumTmp.clear();
    // This respects bHoldButtons: if a routine is waiting to play its talk, the menu closes but
    // the buttons stay grey.
    setButtonColorDefult();
}

void StgBase::setTalkMenuOpt(const std::string&) {}
void StgBase::setTalkFukidasi(const std::string&) {}
void StgBase::resetTalkChecked(const std::string&) {}
void StgBase::resetTalkMenuOpt() {}
void StgBase::setItemText(const std::string&) {}
void StgBase::setCharaText(const std::string&) {}
void StgBase::setPicDetail(const std::string&) {}
void StgBase::showPicDetail() {}
void StgBase::resetPicDetail() {}
void StgBase::setThinkComment() {}
void StgBase::setCharaAction(const Args&) {}
void StgBase::destroyViewChara(const std::string&) {}
void StgBase::setPlace(int) {}
void StgBase::setWrongModeTrue() {}
// The OK button reaches this through the message table. A stage can override setWrongModeAnsOpt to
// add its part and keep this entry, or override this one and then decide itself whether the other
// still runs.
void StgBase::setWrongModeAns() {
    setWrongModeAnsOpt();
}
void StgBase::setWrongModeAnsOpt() {}
void StgBase::loadBgOpt() {}
void StgBase::loadTalk() {}
void StgBase::resetTalkSave() {}
void StgBase::setGameOver(const std::string&) {}
void StgBase::chkQuestionCheckPanel() {}
void StgBase::chkItemSelected() {}
void StgBase::resetTalkButton() {}

// Of the three cases, just Idle sets a depth here. The switch has no default, so a compiler with
// switch warnings on can point out an enumerator added later without a case.
void StgBase::setMask() {
    switch (traits.fileTapMask) {
        case StageTraits::FileTapMask::Keep:
            return;
        case StageTraits::FileTapMask::AskStage:
            // The hook returns nothing, so the stage has to move the mask itself when its answer
            // calls for that.
            chkItemUsePossible();
            return;
        case StageTraits::FileTapMask::Idle:
            setMaskDepth(kMaskDepthIdle);
            return;
    }
}

void StgBase::setEndTalkGetItem(const Args&) {}
void StgBase::setEndTalkSpecialProcessing(const Args&) {}
void StgBase::setEndTalkAfterChara() {}
void StgBase::setEndTalkButtonCtrl(const Args&) {}
void StgBase::setInitEndTalk() {}
void StgBase::setPlace5Event() {}
void StgBase::setAutoType(int) {}
// By default the picture has the entry's own name, so a stage that sets laterChara3Picture without
// overriding this gets "Chara3". An override returns another name once the story calls for a
// different picture.
std::string StgBase::setForSangatuTaiou() {
    return kSangatuCard;
}
// Changes colour alone, not the tap areas, unlike the main buttons' dimming.
void StgBase::setFileButtonColor() {
    colourFileButtons(world(), kDimmed);
}
// The shown cursor and tabs are looked up afresh, so page and tab have to be the same as when
// setFileButtonColor ran. If "UpCursor" was dimmed and "DownCursor" is the one shown now, the
// white goes to "DownCursor" and "UpCursor" keeps the dim colour.
void StgBase::resetFileButtonColor() {
    colourFileButtons(world(), kNormal);
}
