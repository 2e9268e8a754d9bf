/*
 * Implements a stage and a world for testing the menus without a real stage's content. MenuWorld
 * registers MenuStage for every stage number, and the stage's hooks write a journal line before
 * they lay out pages, change gauges or open the file. Opening the move menu lowers only the shown
 * gauge, while movePlaceOpt later lowers the hidden one, so the gap between the two is the cost
 * not yet committed. Tests read the results through the journal and the world's small accessors.
 */
#include "MenuTestWorld.h"

#include "engine/Depths.h"
#include "engine/GameManager.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiTestSupport.h"

using platform::SceneObject;

// namespace

platform::Sprite* spriteOn(SceneObject* o) {
    return o ? o->getComponent<platform::Sprite>() : nullptr;
}

// Looks at the component switches only, not at what lies in front; whether a tap gets through
// needs tap.
bool buttonShown(platform::World& w, const std::string& name) {
    SceneObject* o = w.find(name);
    auto* sprite = spriteOn(o);
    auto* collider = o ? o->getComponent<platform::BoxCollider>() : nullptr;
    return sprite && collider && sprite->enabled() && collider->enabled();
}

// ---- the stage
// ------------------------------------------------------------------------------------

std::vector<std::string> MenuStage::lines(const std::string& prefix) const {
    std::vector<std::string> out;
    // rfind with position 0 tests the start of the line alone, so "setItemText" finds
    // "setItemText(x)" but not a line that merely contains it.
    for (const std::string& l : journal)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

void MenuStage::setMoveMenuPlace() {
    note("setMoveMenuPlace");
    playSound("button");
    // The preview touches the shown gauge only: from 0.8 on both, it goes to 0.75 while the hidden
    // one stays at 0.8.
    if (auto* power = spriteOn(GC_GameManager->goPowerGauge.get()))
        power->setFillAmount(power->fillAmount() - movePreview);
    setButtonColorGray();
    // The page must exist before the steps below, which find the place buttons by name in the
    // world.
    setBottomObj("ToMoveStg1");
    setGrayScreen();
    startGrayScreen();
    // Comes after setGrayScreen, which fills goGrayScreen; the depth is then the move menu's own.
    if (auto* gray = spriteOn(goGrayScreen.get())) gray->setDepth(Depth::kMoveMenuGray);
    chkAddPlacePanel();
    setPlaceButton();
    // Runs after setPlaceButton because it turns off the current place's collider. In the other
    // order, being at place 2 with bPlaceButton2 set would leave Place2 open to taps.
    setNowPlacePanel();
}

void MenuStage::chkAddPlacePanel() {
    note("chkAddPlacePanel");
    if (bAddPlacePanel) setDownButton();
}

void MenuStage::setPlaceButton() {
    note("setPlaceButton");
    // Index 0 stands for Place2, hence open[n - 2]. Place1 has no flag here and keeps the state
    // its template gives it.
    const bool open[] = {bPlaceButton2, bPlaceButton3, bPlaceButton4};
    for (int n = 2; n <= 4; ++n)
        if (open[n - 2])
            if (SceneObject* b = world().find("Place" + std::to_string(n))) {
                b->getComponent<platform::Sprite>()->setEnabled(true);
                b->getComponent<platform::BoxCollider>()->setEnabled(true);
            }
}

void MenuStage::setNowPlacePanel() {
    note("setNowPlacePanel");
    // Page 1 holds places 1 to 4. For a place on page 2, such as 6, no marker is laid and goPlace
    // keeps its old value.
    if (iNowBg < 1 || iNowBg > 4) return;
    setBottomObj("NowPlacePanel" + std::to_string(iNowBg));
    goPlace = world().find("Place" + std::to_string(iNowBg));
    if (goPlace) goPlace->getComponent<platform::BoxCollider>()->setEnabled(false);
}

void MenuStage::setNowPlacePanelOpt() {
    note("setNowPlacePanelOpt");
    // The counterpart for page 2, which covers places 5 to 7, so at most one of the two methods
    // places a marker.
    if (iNowBg < 5 || iNowBg > 7) return;
    setBottomObj("NowPlacePanel" + std::to_string(iNowBg));
    goPlace = world().find("Place" + std::to_string(iNowBg));
    if (goPlace) goPlace->getComponent<platform::BoxCollider>()->setEnabled(false);
}

void MenuStage::setNextMoveMenuOpt() {
    note("setNextMoveMenuOpt");
}

void MenuStage::movePlaceOpt() {
    note("movePlaceOpt " + strBgNo);
    if (auto* hidden = spriteOn(GC_GameManager->goPowerGaugeHide.get())) {
        // Commits the cost: 0.8 on the hidden gauge becomes 0.75, and chkPower is given that new
        // value, not the one before the move.
        hidden->setFillAmount(hidden->fillAmount() - moveCost);
        chkPower(hidden->fillAmount());
    }
}

// The background is changed between the two fades, after waiting f seconds. iNowBg is read after
// the wait, so the place shown is the one current at that moment. "arrived" is written last; a
// test that finds it knows that the whole routine ran.
platform::Routine MenuStage::scMoveStg(float f) {
    note("scMoveStg");
    setFadeIn();
    startFadeIn();
    co_await platform::waitSeconds(f);
    setObjBg(iNowBg);
    world().destroyWithTag("NowPlacePanel");
    setFadeOut();
    startFadeOut();
    bHoldButtons = false;  // arrived, as the stages' arrival routines do
    setButtonColorDefult();
    note("arrived");
}

void MenuStage::setFileMenuOpt() {
    note("setFileMenuOpt");
    playSound("button");
    // The File page is placed before setFirstItemBox fills it, and bFileMenuActive goes up only
    // once everything is laid out.
    setBottomObj("File");
    bFirstFileMenu = true;
    setFirstItemBox();
    setButtonColorGray();
    setGrayScreen();
    startGrayScreen();
    bFileMenuActive = true;
}

void MenuStage::resetToFileMenuOpt() {
    note("resetToFileMenuOpt");
}
void MenuStage::setItemText(const std::string& str) {
    note("setItemText(" + str + ")");
}
void MenuStage::setCharaText(const std::string& str) {
    note("setCharaText(" + str + ")");
}
void MenuStage::setPicDetail(const std::string& str) {
    note("setPicDetail(" + str + ")");
}
void MenuStage::setSearchModeOpt() {
    note("setSearchModeOpt");
}
void MenuStage::setTalkFukidasi(const std::string& str) {
    note("setTalkFukidasi(" + str + ")");
}
void MenuStage::setTalkMenuOpt(const std::string& str) {
    note("setTalkMenuOpt(" + str + ")");
}
void MenuStage::resetTalkButton() {
    note("resetTalkButton");
}

// As the stages do: the file closes once the entry is shown.
void MenuStage::setUseItemCharaAction(const std::string& strItem, const std::string& strChara) {
    // Written before the file closes, so the journal lists the action ahead of whatever the
    // closing adds.
    note("setUseItemCharaAction(" + strItem + "," + strChara + ")");
    resetToFileMenu();
}

void MenuStage::setUseCharaItemAction(const std::string& strCharaItem,
                                      const std::string& strChara) {
    note("setUseCharaItemAction(" + strCharaItem + "," + strChara + ")");
    resetToFileMenu();
}

// ---- the world
// ------------------------------------------------------------------------------------

MenuWorld::MenuWorld() {
    // The factory runs when a stage is created and reads traits, startRow and onStartStg from the
    // world then. A test must therefore set them before it enters the stage; later changes do not
    // reach a stage already made.
    for (int n = StageFactory::kFirstStage; n <= StageFactory::kLastStage; ++n)
        stages.add(n, [this](SceneObject& o) -> StgBase* {
            auto* s = o.addComponent<MenuStage>();
            s->traits = traits;
            s->startRow = startRow;
            s->onStartStg = onStartStg;
            ++stagesAdded;
            return s;
        });
    for (int n = 1; n <= 12; ++n) {
        // Pads to two digits, so 7 gives Bg07 and 12 gives Bg12. The NormalBg tag lets tagged find
        // the background on show.
        const std::string name = std::string("Bg") + (n < 10 ? "0" : "") + std::to_string(n);
        w.resources().addTemplate("Bg_still/" + name,
                                  R"({"name": ")" + name + R"(", "tag": "NormalBg"})");
    }
}

void MenuWorld::enterStage(int stage) {
    setTables(stage, stageTable({}));
    enter(stage);
}

MenuStage* MenuWorld::st() const {
    SceneObject* sm = w.find("SceneManager");
    // Null until a scene with a SceneManager is loaded, so enterStage has to come first.
    return sm ? sm->getComponent<MenuStage>() : nullptr;
}

bool MenuWorld::tap(const std::string& nameOrPath) {
    return platform::tapObject(w, nameOrPath, kFrame);
}

std::vector<std::string> MenuWorld::tagged(const std::string& tag) const {
    std::vector<std::string> out;
    for (SceneObject* o : w.findAllWithTag(tag)) out.push_back(o->name());
    return out;
}

int MenuWorld::maskDepth() const {
    // Dereferences without a check, as do the accessors below: they need a loaded Game scene with
    // its GameManager.
    return spriteOn(gm()->goMask.get())->depth();
}
bool MenuWorld::maskCollider() const {
    return gm()->goMask->getComponent<platform::BoxCollider>()->enabled();
}
float MenuWorld::gauge() const {
    return spriteOn(gm()->goPowerGauge.get())->fillAmount();
}
float MenuWorld::hiddenGauge() const {
    return spriteOn(gm()->goPowerGaugeHide.get())->fillAmount();
}

// Writes both gauges directly and bypasses the stage, so no hook runs and nothing reaches the
// journal.
void MenuWorld::setGauges(float shown, float hidden) {
    spriteOn(gm()->goPowerGauge.get())->setFillAmount(shown);
    spriteOn(gm()->goPowerGaugeHide.get())->setFillAmount(hidden);
}

// Appends to the stage's lists without clearing them; a second call would add the same names
// again. For example, fileEntries(2, 1) adds Item1, Item2 and Chara1.
void MenuWorld::fileEntries(int items, int charas) {
    MenuStage* s = st();
    for (int n = 1; n <= items; ++n) s->listItem.push_back("Item" + std::to_string(n));
    for (int n = 1; n <= charas; ++n) s->listChara.push_back("Chara" + std::to_string(n));
}
