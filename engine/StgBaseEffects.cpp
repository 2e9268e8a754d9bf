// Stills, talk backgrounds, the effect words of column 7 and the overlay helpers (fades to and
// from black, gray screen, flashes) that menus and the stages' routines share.
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameManager.h"
#include "engine/ScriptWords.h"
#include "engine/StgBase.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/ui/AlphaTween.h"
#include "platform/ui/PositionShake.h"
#include "platform/ui/Sprite.h"
#include "services/AppManager.h"

namespace {

constexpr std::string_view kStillFolder = "Bg_still/";
constexpr std::string_view kCommonFolder = "Common/";
constexpr std::string_view kBlackScreen = "Common/BlackScreen";
constexpr std::string_view kBlackFadeIn = "Common/BlackFadeIn";
constexpr std::string_view kBlackFadeOut = "Common/BlackFadeOut";
constexpr std::string_view kBlackFadeInNoDes = "Common/BlackFadeInNoDes";
constexpr std::string_view kGrayScreen = "Common/GrayScreen";
constexpr std::string_view kGoodPack = "Common/GoodPack";
constexpr std::string_view kMissPack = "Common/Miss";
constexpr std::string_view kKuraePack = "Common/KuraePack";
// A fade to black of this kind leaves once a fade from black covers it (the "NoDes" kind stays
// until a stage removes it).
constexpr std::string_view kFadeInObjectName = "BlackFadeIn(Clone)";
constexpr std::string_view kCameraName = "Camera";

// The still covers the portrait and the cover behind it; both stay under the talk mask.
static_assert(Depth::kStillCover < Depth::kPortrait && Depth::kPortrait < Depth::kStill &&
              Depth::kStill < Depth::kTalkMask);

constexpr float kSlowFadeOutSeconds = 5.0f;
constexpr float kFastFadeInSeconds = 1.0f;
constexpr float kEffectFadeOutSeconds = 3.0f;
// A quake: the camera shakes along x for half a second (in world units: the screen is 2 high).
constexpr float kQuakeAmplitude = 0.02f;
constexpr float kQuakeSeconds = 0.5f;
// "kizuti": tap area off, a flash after 0.7 s, tap area back 0.7 s later.
constexpr float kKidutiStepSeconds = 0.7f;
constexpr std::string_view kKidutiFlash = "Flash1";
constexpr float kTapLockSeconds = 3.0f;
// Started by name with these seconds (the routines do not read them).
constexpr float kKidutiStartArg = 2.0f;
constexpr float kTapLockStartArg = 3.0f;

platform::AlphaTween* tweenOf(const platform::ObjRef& o) {
    return o ? o->getComponent<platform::AlphaTween>() : nullptr;
}

platform::Sprite* spriteOf(const platform::ObjRef& o) {
    return o ? o->getComponent<platform::Sprite>() : nullptr;
}

void setSpriteDepth(const platform::ObjRef& o, int depth) {
    if (platform::Sprite* s = spriteOf(o)) s->setDepth(depth);
}

void zeroPlace(const platform::ObjRef& o) {
    if (!o) return;
    o->setLocalPosition(platform::Vec3::zero());
    o->setLocalScale(platform::Vec3::one());
}

void stopTween(const platform::ObjRef& o) {
    if (platform::AlphaTween* t = tweenOf(o)) t->setEnabled(false);
}

void playTween(const platform::ObjRef& o) {
    if (platform::AlphaTween* t = tweenOf(o)) t->playForward();
}

void setTweenDuration(const platform::ObjRef& o, float seconds) {
    if (platform::AlphaTween* t = tweenOf(o)) t->setDuration(seconds);
}

bool vibrationOn() {
    const AppManager* app = AppManager::instance();
    return app && app->bVibeStatus;
}

}  // namespace

// ---- stills and talk backgrounds ------------------------------------------------------------

void StgBase::setStill(Cell strStillName) {
    if (!strStillName || strStillName->empty()) {
        resetStill();
        return;
    }
    const std::string name(*strStillName);
    if (name != strStillNameTmp) resetStill();
    if (!goStill) {
        // A still that does not exist is reported by the loader; without it no black cover
        // goes up either, so a bad name never blacks the screen out.
        if (setMiddleObj(std::string(kStillFolder) + name, goStill)) {
            setBottomObj(kBlackScreen, goBlackScreenStill);
            setSpriteDepth(goStill, Depth::kStill);
            setSpriteDepth(goBlackScreenStill, Depth::kStillCover);
        }
    }
    strStillNameTmp = name;
}

void StgBase::resetStill() {
    if (goStill) world().destroy(goStill.get());
    if (goBlackScreenStill) world().destroy(goBlackScreenStill.get());
    goStill.reset();
    goBlackScreenStill.reset();
}

void StgBase::setBg(Cell strBgName) {
    if (!strBgName || strBgName->empty()) {
        resetBg();
        return;
    }
    const std::string name(*strBgName);
    if (name != strBgNameTmp) resetBg();
    if (!goBg) setBottomObj(std::string(kStillFolder) + name, goBg);
    strBgNameTmp = name;
}

void StgBase::resetBg() {
    if (goBg) world().destroy(goBg.get());
    goBg.reset();
}

// ---- effect words ---------------------------------------------------------------------------

namespace {

void quake(StgBase& s) {
    if (!vibrationOn()) return;
    if (s.goCamera)
        platform::PositionShake::shake(*s.goCamera, platform::Vec3(kQuakeAmplitude, 0, 0),
                                       kQuakeSeconds);
    else
        s.world().log().error("effect quake: the scene has no object named \"Camera\"; no shake");
    if (auto* device = s.world().service<platform::Device>()) device->vibrate();
}

void fadeToBlackThatStays(StgBase& s) {
    s.setBottomObj(kBlackFadeInNoDes, s.goSceneFadeIn);
}

// The two gauges of the Game scene, or nullptr (reported) when the scene lacks them.
bool powerGauges(StgBase& s, std::string_view word, platform::Sprite*& shown,
                 platform::Sprite*& hidden) {
    shown = s.powerGauge();
    hidden = s.hiddenPowerGauge();
    if (shown && hidden) return true;
    s.world().log().error("effect " + std::string(word) +
                          ": the power gauges are missing; gauges left alone");
    return false;
}

void good(StgBase& s) {
    s.setBottomObj(kGoodPack, s.goGoodAndMiss);
    platform::Sprite *shown, *hidden;
    // Undoes a previewed cost that was never committed.
    if (powerGauges(s, "Good", shown, hidden)) shown->setFillAmount(hidden->fillAmount());
}

void miss(StgBase& s) {
    s.setBottomObj(kMissPack, s.goGoodAndMiss);
    platform::Sprite *shown, *hidden;
    if (!powerGauges(s, "Miss", shown, hidden)) return;
    // The visible gauge already shows the previewed cost; the hidden one takes the change now
    // and never drops below empty. The power check reads the visible value.
    const float previewed = shown->fillAmount();
    const float held = hidden->fillAmount();
    hidden->setFillAmount(held >= -s.fDownPower ? held + s.fDownPower : 0.0f);
    s.chkPower(previewed);
}

struct EffectWord {
    std::string_view word;
    void (*run)(StgBase&);
};

namespace fx = ScriptWords::Effect;

// Exact, case-sensitive words; a word not listed does nothing.
constexpr EffectWord kEffectSteps[] = {
    {fx::kQuake, quake},
    {fx::kFlash, [](StgBase& s) { s.setFlashScreen("Flash"); }},
    {fx::kFlash1, [](StgBase& s) { s.setFlashScreen("Flash1"); }},
    {fx::kRedFlash, [](StgBase& s) { s.setFlashScreen("RedFlash"); }},
    {fx::kFlashQuake,
     [](StgBase& s) {
         s.setFlashScreen("Flash");
         quake(s);
     }},
    {fx::kFadeIn, fadeToBlackThatStays},
    {fx::kFadeInFast,
     [](StgBase& s) {
         fadeToBlackThatStays(s);
         setTweenDuration(s.goSceneFadeIn, kFastFadeInSeconds);
     }},
    {fx::kFadeInTapLock,
     [](StgBase& s) {
         fadeToBlackThatStays(s);
         s.startRoutine("scFadeInTapLock", kTapLockStartArg);
     }},
    {fx::kFadeOut,
     [](StgBase& s) {
         s.setFadeOut();
         setTweenDuration(s.goSceneFadeOut, kEffectFadeOutSeconds);
         s.startFadeOut();
     }},
    {fx::kGood, good},
    {fx::kMiss, miss},
    {fx::kKurae, [](StgBase& s) { s.setBottomObj(kKuraePack, s.goGoodAndMiss); }},
    {fx::kKizuti, [](StgBase& s) { s.startRoutine("scKidutiAct", kKidutiStartArg); }},
};
static_assert(ScriptWords::oneEntryPerWord(kEffectSteps, ScriptWords::kEffectWords));

}  // namespace

void StgBase::setEffect(Cell strEffectName) {
    // Looked up once, and only while vibration is on: only a quake needs the camera.
    if (!goCamera && vibrationOn()) goCamera = world().find(kCameraName);
    if (!strEffectName || strEffectName->empty()) return;
    for (const EffectWord& w : kEffectSteps) {
        if (w.word == *strEffectName) {
            w.run(*this);
            return;
        }
    }
}

// ---- overlay helpers ------------------------------------------------------------------------

void StgBase::setFadeIn() {
    setBottomObj(kBlackFadeIn, goSceneFadeIn);
    stopTween(goSceneFadeIn);
    zeroPlace(goSceneFadeIn);
}

void StgBase::startFadeIn() {
    playTween(goSceneFadeIn);
}

void StgBase::setFadeOut() {
    // A fade from black starts fully black, so a fade to black under it is hidden from now on;
    // left there it would keep the screen black once this one has faded.
    if (GameManager* g = gm(); g && g->goBottomObj) {
        for (platform::SceneObject* child : g->goBottomObj->children())
            if (!child->isDestroyed() && child->name() == kFadeInObjectName) world().destroy(child);
    }
    setBottomObj(kBlackFadeOut, goSceneFadeOut);
    stopTween(goSceneFadeOut);
    zeroPlace(goSceneFadeOut);
}

void StgBase::startFadeOut() {
    playTween(goSceneFadeOut);
}

void StgBase::startFadeOutSlow() {
    playTween(goSceneFadeOut);
    setTweenDuration(goSceneFadeOut, kSlowFadeOutSeconds);
}

void StgBase::setGrayScreen() {
    setBottomObj(kGrayScreen, goGrayScreen);
    zeroPlace(goGrayScreen);
}

void StgBase::startGrayScreen() {
    if (goGrayScreen) goGrayScreen->setActive(true);
}

void StgBase::setFlashScreen(std::string_view flash) {
    setBottomObj(std::string(kCommonFolder) + std::string(flash), goFlashScreen);
    zeroPlace(goFlashScreen);
}

void StgBase::startFlashScreen() {
    if (goFlashScreen) goFlashScreen->setActive(true);
}

// ---- timed routines -------------------------------------------------------------------------

platform::Routine StgBase::scKidutiAct(float) {
    GameManager* g = gm();
    platform::ObjRef tap = g ? g->C_TalkObj.goTap : platform::ObjRef();
    if (tap) tap->setActive(false);
    co_await platform::waitSeconds(kKidutiStepSeconds);
    setFlashScreen(kKidutiFlash);
    co_await platform::waitSeconds(kKidutiStepSeconds);
    if (tap) tap->setActive(true);
}

platform::Routine StgBase::scFadeInTapLock(float) {
    GameManager* g = gm();
    platform::ObjRef tap = g ? g->C_TalkObj.goTap : platform::ObjRef();
    if (tap) tap->setActive(false);
    co_await platform::waitSeconds(kTapLockSeconds);
    if (tap) tap->setActive(true);
}

platform::Routine StgBase::scFadeOut(float f) {
    co_await platform::waitSeconds(f);
    if (goSceneFadeOut) world().destroy(goSceneFadeOut.get());
    goSceneFadeOut.reset();
    world().releaseUnusedAssets();
}

platform::Routine StgBase::scFadeIn(float f) {
    co_await platform::waitSeconds(f);
    if (goSceneFadeIn) world().destroy(goSceneFadeIn.get());
    goSceneFadeIn.reset();
    world().releaseUnusedAssets();
}
