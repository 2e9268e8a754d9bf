// Stage start-up and resume: the creation step (counters, scene links, "Start", black cover), the
// first-frame step (tables, shared sounds, new stage or restored state, StartStg, fade, "Start"
// and "Power") and the restore operations.
#include <algorithm>
#include <string>

#include "engine/GameManager.h"
#include "engine/ItemManager.h"
#include "engine/StgBase.h"
#include "platform/core/World.h"
#include "platform/ui/AlphaTween.h"
#include "platform/ui/Sprite.h"
#include "services/AudioManager.h"
#include "services/PPManager.h"
#include "services/lib/MyMethod.h"

namespace {

constexpr const char* kStartKey = "Start";
constexpr const char* kFadeOutStart = "Common/BlackFadeOutStart";
constexpr const char* kCommonTable = "CSV/common";
constexpr const char* kThinkTable = "CSV/think";
constexpr int kNewStage = 0;
constexpr int kResume = 1;
// Place 1 has no button flag, so the button flags cover places 2 to 7.
constexpr int kFirstPlaceButton = 2;
constexpr int kLastPlace = 7;
// Opening place 5 gives the move menu its second page.
constexpr int kSecondPagePlace = 5;
// Places 1..7 of an investigation, 10 the opening on black of stages 8 and 9, 12 the court.
constexpr int kOpeningPlace = 10;
constexpr int kCourtPlace = 12;

// Accepts 1 to 7, 10 and 12. The gaps matter: 8, 9 and 11 are refused like 0 or a negative number.
bool isPlace(int n) {
    return (n >= 1 && n <= kLastPlace) || n == kOpeningPlace || n == kCourtPlace;
}

// For the steps that write to the store: a missing PPManager is logged together with what is lost.
// The load functions ask PPManager::instance() directly and return without a message.
PPManager* saveData(platform::World& world, const char* what) {
    PPManager* pp = PPManager::instance();
    if (!pp) world.log().error(std::string("StgBase: no PPManager; ") + what);
    return pp;
}

platform::Sprite* gaugeSprite(const platform::ObjRef& gauge) {
    return gauge ? gauge->getComponent<platform::Sprite>() : nullptr;
}

// Loads one table; a missing one is reported by name and leaves an empty grid, which reads as
// absent everywhere.
void loadTable(platform::World& world, const std::string& path,
               std::optional<platform::TextAsset>& asset, MyLib::CsvGrid& grid) {
    // The optional doubles as the loaded mark: it stays empty on failure, and
    // closeFileForShowing() tests the stage and common assets to decide whether to call
    // setCsvData() again.
    asset = world.resources().loadText(path);
    if (!asset) {
        world.log().error("StgBase: the script table \"" + path +
                          "\" is missing; its talks cannot play");
        // Replaces whatever an earlier load left, so a failed reload cannot go on serving old
        // rows.
        grid = MyLib::CsvGrid();
        return;
    }
    grid = MyLib::MyCSV::CSVLoad(*asset, world.log());
}

}  // namespace

// Creation step. It settles iFirstStartFlg, which start() later reads to choose between a new
// stage and a resume, and puts the cover up before any table is loaded.
void StgBase::awake() {
    if (PPManager* pp = saveData(world(), "the stage counters are not written back")) {
        pp->setPP("ChallengeStgNum", pp->iChallengeStgNum);
        pp->setPP("ClearStgNum", pp->iClearStgNum);
    }
    GC_GameManager = gameObject().getComponent<GameManager>();
    GC_ItemManager = gameObject().getComponent<ItemManager>();
    if (!GC_GameManager)
        world().log().error("StgBase: no GameManager beside the stage; the scene cannot play");

    // Set before the store is asked, so without a PPManager the stage runs as a new one.
    iFirstStartFlg = kNewStage;
    if (PPManager* pp = PPManager::instance()) {
        const int start = pp->getPPFirstStart(kStartKey);
        // The store is outside input. "Start" is only ever written as 1, so any other value still
        // says a stage was in progress: resume rather than wipe its save points.
        if (start != kNewStage && start != kResume) {
            world().log().error("StgBase: stored \"Start\" " + std::to_string(start) +
                                " is neither 0 nor 1; resuming");
            // A stored 3 or -1 ends here and takes the same path in start() as a stored 1.
            iFirstStartFlg = kResume;
        } else {
            iFirstStartFlg = start;
        }
    }
    setFadeOutStart();
}

// First-frame step. Tables and sounds come first, then saved state, then StartStg(), so the
// stage's own opening finds the tables loaded and, on a resume, the file entries, gauges, place
// flags and strThinkStatus already restored.
void StgBase::start() {
    setCsvData();
    // Must come before registerSharedSounds(); in the other order it would act on the effects just
    // registered.
    if (AudioManager* audio = AudioManager::instance()) audio->_Destroy(enumSoundType::SE, true);
    registerSharedSounds();

    if (iFirstStartFlg == kNewStage) {
        resetTalkSave();
    } else {
        loadItem();
        loadChara();
        loadPg();
        loadPlaceButton();
        loadFirstPlace();
        loadSecondPlace();
        int step = 0;
        if (PPManager* pp = PPManager::instance()) step = pp->getPPThinkStatus();
        if (step < 0) {
            world().log().error("StgBase: stored \"Step\" " + std::to_string(step) +
                                " is negative; Step0");
            step = 0;
        }
        // A stored 3 gives "Step3"; without a PPManager the result is "Step0". A new stage does
        // not set strThinkStatus here.
        strThinkStatus = "Step" + std::to_string(step);
    }

    StartStg();

    if (iFirstStartFlg == kNewStage)
        startFadeOutSlow();
    else
        startFadeOut();

    // Comes after StartStg(), so "Power" takes the gauge as the stage's opening left it. "Start"
    // was already read in awake(), so marking it now does not change this run's choice, only that
    // of the next start.
    if (PPManager* pp = saveData(world(), "\"Start\" and \"Power\" are not saved")) {
        pp->setPPFirstStart();
        GameManager* g = gm();
        if (platform::Sprite* power = g ? gaugeSprite(g->goPowerGauge) : nullptr)
            pp->setPPPower(power->fillAmount());
        else
            world().log().error("StgBase: no power gauge; \"Power\" is not saved");
    }
}

// Puts up the black cover and keeps it in goSceneFadeOut, which becomes null when the cover could
// not be created.
void StgBase::setFadeOutStart() {
    platform::SceneObject* cover = MyLib::MyMethod::setInstantiate(world(), kFadeOutStart);
    GameManager* g = gm();
    MyLib::MyMethod::setParrent(cover, g ? g->goBottomObj.get() : nullptr);
    goSceneFadeOut = cover;
    if (!cover) return;
    // Held still, so the cover does not begin to fade while start() is still loading.
    if (auto* tween = cover->getComponent<platform::AlphaTween>()) tween->setEnabled(false);
    // Set after the parent, because local position and scale are measured against it.
    cover->setLocalPosition(platform::Vec3::zero());
    cover->setLocalScale(platform::Vec3::one());
}

void StgBase::setCsvData() {
    const int stage = stageNumber();
    loadTable(world(), "CSV/stg" + std::to_string(stage), taStgCsvFile, strStgLoadText);
    loadTable(world(), kCommonTable, taCommonCsvFile, strCommonLoadText);
    loadTable(world(), kThinkTable, taThinkCsvFile, strThinkLoadText);
}

// Rebuilds listItem from the numbered slots in slot order. Empty slots (0) and repeats are
// skipped: slots holding 3, 0, 3, 7 add "Item3" and then "Item7". The loop bound iMaxFileBox
// counts slots, while kMaxFileBox limits the number stored in one.
void StgBase::loadItem() {
    PPManager* pp = PPManager::instance();
    if (!pp) return;
    for (int i = 1; i <= iMaxFileBox; ++i) {
        const int v = pp->getPPHaveItem(std::to_string(i));
        if (v == 0) continue;
        // Entries beyond the file's 24 slots have no place on its pages.
        if (v < 1 || v > kMaxFileBox) {
            world().log().error("StgBase: stored \"Item" + std::to_string(i) + "\" " +
                                std::to_string(v) + " is not an item number; not filed");
            continue;
        }
        const std::string key = "Item" + std::to_string(v);
        if (std::find(listItem.begin(), listItem.end(), key) == listItem.end())
            listItem.push_back(key);
    }
}

// Works as loadItem() does, filling listChara with keys such as "Chara9", the same form
// fileSpeakingChara() files under.
void StgBase::loadChara() {
    PPManager* pp = PPManager::instance();
    if (!pp) return;
    for (int i = 1; i <= iMaxFileBox; ++i) {
        const int v = pp->getPPHaveChara(std::to_string(i));
        if (v == 0) continue;
        if (v < 1 || v > kMaxFileBox) {
            world().log().error("StgBase: stored \"Chara" + std::to_string(i) + "\" " +
                                std::to_string(v) + " is not a character number; not filed");
            continue;
        }
        const std::string key = "Chara" + std::to_string(v);
        if (std::find(listChara.begin(), listChara.end(), key) == listChara.end())
            listChara.push_back(key);
    }
}

void StgBase::loadPg() {
    PPManager* pp = PPManager::instance();
    GameManager* g = gm();
    if (!pp || !g) return;
    const float power = pp->getPPPower();  // 0 when absent; kept within 0..1
    // Both gauges get the same value, so neither shows a difference after a resume; a gauge
    // without a sprite is skipped.
    if (platform::Sprite* hidden = gaugeSprite(g->goPowerGaugeHide)) hidden->setFillAmount(power);
    if (platform::Sprite* shown = gaugeSprite(g->goPowerGauge)) shown->setFillAmount(power);
}

// Only raises flags and never lowers one. Index 0 stands for place 2, so place 5 sets flags[3],
// which is bPlaceButton5, and also bAddPlacePanel.
void StgBase::loadPlaceButton() {
    PPManager* pp = PPManager::instance();
    if (!pp) return;
    bool* flags[] = {&bPlaceButton2, &bPlaceButton3, &bPlaceButton4,
                     &bPlaceButton5, &bPlaceButton6, &bPlaceButton7};
    for (int n = kFirstPlaceButton; n <= kLastPlace; ++n) {
        if (!pp->getPPPlaceButton(n)) continue;
        *flags[n - kFirstPlaceButton] = true;
        if (n == kSecondPagePlace) bAddPlacePanel = true;
    }
}

// Here place 1 counts too, so the index is n - 1, not n - 2 as for the buttons.
void StgBase::loadFirstPlace() {
    PPManager* pp = PPManager::instance();
    if (!pp) return;
    bool* flags[] = {&bFirstShowPlace1, &bFirstShowPlace2, &bFirstShowPlace3, &bFirstShowPlace4,
                     &bFirstShowPlace5, &bFirstShowPlace6, &bFirstShowPlace7};
    for (int n = 1; n <= kLastPlace; ++n)
        if (pp->getPPFirstPlace(n)) *flags[n - 1] = true;
}

void StgBase::loadSecondPlace() {
    constexpr int kSecondVisitPlace = 2;
    PPManager* pp = PPManager::instance();
    if (pp && pp->getPPSecondPlace(kSecondVisitPlace)) bSecondShowPlace2 = true;
}

// Not called by start() itself. A stored 0 means no place was saved and leaves the current one
// without a message; 8, say, is reported and also changes nothing.
void StgBase::loadBg() {
    PPManager* pp = PPManager::instance();
    if (!pp) return;
    const int n = pp->getPPBg("Bg");
    if (n == 0) return;
    if (!isPlace(n)) {
        world().log().error("StgBase: stored \"Bg\" " + std::to_string(n) +
                            " is not a place; the stage's own place stays");
        return;
    }
    setPlace(n);
    iNowBg = n;
}
