// The power gauge's check, the rewarded-video offer with its two buttons, the ad panel and the
// offer a resumed stage makes at empty power. The video itself is AdsManager's.
#include <cmath>
#include <memory>
#include <string>

#include "engine/GameManager.h"
#include "engine/PowerMath.h"
#include "engine/StgBase.h"
#include "engine/TypingText.h"
#include "platform/core/World.h"
#include "platform/ui/AlphaTween.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Sprite.h"
#include "services/AdsManager.h"
#include "services/PPManager.h"
#include "services/SpriteNames.h"

namespace {

constexpr const char* kOfferPopUp = "OrvidAdsPopUp";
constexpr const char* kCompletionPopUpClone = "OrvidAdsPopUpComp(Clone)";
constexpr const char* kGrayScreenClone = "GrayScreen(Clone)";
constexpr const char* kVideoButton = "btn";
constexpr const char* kCloseButton = "batubutton";

constexpr float kOfferDelaySeconds = 3.0f;
// Retries of the pop-up's buttons and of the resumed stage's offer while a line still types.
constexpr float kRetrySeconds = 0.5f;
constexpr float kAdPanelFadeSeconds = 1.0f;
// A video started from the ad panel refills less than one the offer proposes.
constexpr float kAdPanelKaifukuValue = 0.15f;
// After this many ad-panel videos the zero offer is armed again.
constexpr int kAdPanelUsesToRearm = 10;
// A trial at empty power re-arms the zero offer with a chance of 2 in 3.
constexpr int kTrialRearmDraws = 3;
constexpr int kTrialRearmBelow = 2;

platform::Sprite* spriteOf(const platform::ObjRef& o) {
    return o ? o->getComponent<platform::Sprite>() : nullptr;
}

void setSpriteName(platform::SceneObject* o, const char* name) {
    if (auto* sprite = o ? o->getComponent<platform::Sprite>() : nullptr)
        sprite->setSpriteName(name);
}

// Sprite and collider together: a button that cannot be seen must not take taps either.
void setButtonShown(platform::SceneObject* o, bool shown) {
    if (!o) return;
    if (auto* sprite = o->getComponent<platform::Sprite>()) sprite->setEnabled(shown);
    if (auto* collider = o->getComponent<platform::BoxCollider>()) collider->setEnabled(shown);
}

void destroy(platform::World& world, platform::ObjRef& o) {
    if (o) world.destroy(o.get());
    o.reset();
}

bool videoReady() {
    AdsManager* ads = AdsManager::Instance();
    return ads && ads->chkShowVideo();
}

}  // namespace

// ---- the check every cost ends in --------------------------------------------------------------

void StgBase::chkPower(float fPower) {
    float p = fPower;
    // Callers pass a gauge's fill; anything else is a fault upstream. Read it as the gauge would.
    if (std::isnan(p) || p < 0.0f || p > 1.0f) {
        world().log().error("chkPower: " + PowerMath::generalText(p) +
                            " is not a gauge value; kept within 0..1");
        p = std::isnan(p) || p < 0.0f ? 0.0f : 1.0f;
    }
    bool rounded = false;
    p = PowerMath::settle(p, &rounded);
    if (rounded) world().log().info(PowerMath::generalText(p));

    const bool ready = videoReady();
    if (p == 0.0f && !ready) {
        bDead = true;
        return;
    }
    if (!ready) return;
    if (PowerMath::inOfferBand(p)) {
        offerOrvidAdVideo();
        return;
    }
    GameManager* g = gm();
    if (g && g->bSaibanPart && p == 0.0f &&
        world().random().range(0, kTrialRearmDraws) < kTrialRearmBelow)
        bAdOrvidVideoPossible = true;
    if (PPManager* pp = PPManager::instance())
        pp->setPPPower(p);
    else
        world().log().error("chkPower: no PPManager; \"Power\" is not saved");
    if (p == 0.0f && bAdOrvidVideoPossible) {
        offerOrvidAdVideo();
        bAdOrvidVideoPossible = false;
        iShowAdCounter = 0;
    }
    if (p <= 0.0f) bDead = true;
}

// ---- the offer ----------------------------------------------------------------------------------

void StgBase::offerOrvidAdVideo() {
    // One offer at a time: a second pop-up would take the reference the close button clears.
    if (bAdOrvidVideo) return;
    bAdOrvidVideo = true;
    showOfferGrayScreen();
    startRoutine("scAdOrvidVideo");
}

void StgBase::showOfferGrayScreen() {
    setGrayScreen();
    if (platform::Sprite* gray = spriteOf(goGrayScreen)) gray->setDepth(Depth::kOfferGray);
    startGrayScreen();
}

platform::Routine StgBase::scAdOrvidVideo() {
    co_await platform::waitSeconds(kOfferDelaySeconds);
    setBottomObj(kOfferPopUp, adOrvidVideo);
    setCmButtonCont();
}

void StgBase::setCmButtonCont() {
    if (!ttTypingText) return;
    platform::SceneObject* popUp = adOrvidVideo.get();
    if (!popUp) return;
    // While a line types, declining would start the game-over talk into a line that only
    // hurries, and the game over would be lost: the close button waits for the line.
    if (isTyping()) {
        setSpriteName(popUp->findChild(kVideoButton), SpriteName::kVideoButtonOff);
        setButtonShown(popUp->findChild(kCloseButton), false);
        invoke("setCmButtonCont", kRetrySeconds);
        return;
    }
    setSpriteName(popUp->findChild(kVideoButton), SpriteName::kVideoButtonOn);
    setButtonShown(popUp->findChild(kCloseButton), true);
}

void StgBase::chkAdOrvidVideo() {
    if (bDead || !videoReady() || bAdOrvidVideo) return;
    PPManager* pp = PPManager::instance();
    if (!pp) return;
    const float v = PowerMath::roundToHundredths(pp->getPPPower());
    world().log().info(PowerMath::generalText(v));
    if (v != 0.0f) return;
    GameManager* g = gm();
    if (platform::Sprite* shown = powerGauge()) shown->setFillAmount(0.0f);
    if (platform::Sprite* hidden = hiddenPowerGauge()) hidden->setFillAmount(0.0f);
    pp->setPPPower(v);
    bAdOrvidVideo = true;
    showOfferGrayScreen();
    platform::SceneObject* talk = g ? g->C_TalkObj.goParrent.get() : nullptr;
    if (talk && talk->activeSelf())
        showAdOrvidVideoFirstLoad();
    else
        startRoutine("scAdOrvidVideo");
}

void StgBase::showAdOrvidVideoFirstLoad() {
    GameManager* g = gm();
    platform::SceneObject* talk = g ? g->C_TalkObj.goParrent.get() : nullptr;
    const TypingText* tt = ttTypingText.get();
    // The replayed save point's first line is read before the offer covers it.
    if (!tt || (talk && talk->activeSelf() && tt->bAnimeStatusFirstLoad)) {
        invoke("showAdOrvidVideoFirstLoad", kRetrySeconds);
        return;
    }
    setBottomObj(kOfferPopUp, adOrvidVideo);
}

// ---- watching and declining
// ----------------------------------------------------------------------

bool StgBase::startOrvidAdVideo() {
    if (isTyping()) return false;
    AdsManager* ads = AdsManager::Instance();
    if (!ads) {
        world().log().error("StgBase: no AdsManager; no video");
        return false;
    }
    auto started = std::make_shared<bool>(false);
    platform::Ref<StgBase> self(this);
    ads->MovieAdsCallBack.set(*this, [self, started](MovieAdsStatus status) {
        StgBase* stage = self.get();
        AdsManager* manager = AdsManager::Instance();
        if (!stage || !manager) return;
        switch (status) {
            case MovieAdsStatus::Started:
                *started = true;
                break;
            case MovieAdsStatus::Finished:
                stage->onOrvidAdVideoWatched(*manager);
                break;
            case MovieAdsStatus::Failed:
                // Closed early: no reward, and the next video refills the usual amount.
                manager->fKaifukuValue = AdsManager::kDefaultKaifukuValue;
                break;
        }
    });
    ads->ctrlShowVideo();
    return *started;
}

void StgBase::onOrvidAdVideoWatched(AdsManager& ads) {
    const bool offerOpen = bAdOrvidVideo;
    ads.FinishOrvidAds();
    // The refill is what ends the empty gauge and the offer; only a watched video clears them.
    bDead = false;
    bAdOrvidVideo = false;
    // The reward takes down the first gray screen it finds; the offer's own must not outlive it.
    if (offerOpen) destroy(world(), goGrayScreen);
    adOrvidVideo.reset();
}

void StgBase::callOrvidAdVideo() {
    startOrvidAdVideo();
}

void StgBase::destroyOrvidAdVideo() {
    playSound("cancel");
    const platform::Sprite* hidden = hiddenPowerGauge();
    const float v = PowerMath::settle(hidden ? hidden->fillAmount() : 0.0f);
    destroy(world(), adOrvidVideo);
    destroy(world(), goGrayScreen);
    bAdOrvidVideo = false;
    if (v == 0.0f) setGameOver("2");
}

void StgBase::destroyOrvidAdVideoComp() {
    playSound("button");
    // The reward keeps what it placed; the name alone could find another pop-up's gray screen.
    AdsManager* ads = AdsManager::Instance();
    platform::SceneObject* popUp = ads && ads->OrvidAdsPopUpComp
                                       ? ads->OrvidAdsPopUpComp.get()
                                       : world().find(kCompletionPopUpClone);
    platform::SceneObject* gray =
        ads && ads->goGrayScreen ? ads->goGrayScreen.get() : world().find(kGrayScreenClone);
    world().destroy(popUp);
    world().destroy(gray);
}

// ---- the ad panel
// --------------------------------------------------------------------------------

void StgBase::showAdPanel() {
    AdsManager* ads = AdsManager::Instance();
    if (ads) ads->fKaifukuValue = kAdPanelKaifukuValue;
    // The smaller refill belongs to this showing only; without one it must not wait for the next.
    if (!startOrvidAdVideo() && ads) ads->fKaifukuValue = AdsManager::kDefaultKaifukuValue;
    if (iShowAdCounter < kAdPanelUsesToRearm) ++iShowAdCounter;
    startRoutine("scAdClose");
    if (iShowAdCounter == kAdPanelUsesToRearm) bAdOrvidVideoPossible = true;
}

platform::Routine StgBase::scAdClose() {
    GameManager* g = gm();
    platform::ObjRef panel = g ? g->goAdPanel : platform::ObjRef();
    if (panel) {
        if (auto* collider = panel->getComponent<platform::BoxCollider>())
            collider->setEnabled(false);
        if (auto* tween = panel->getComponent<platform::AlphaTween>()) tween->setEnabled(true);
    }
    co_await platform::waitSeconds(kAdPanelFadeSeconds);
    if (panel) panel->setActive(false);
    g = gm();
    platform::Sprite* shown = powerGauge();
    platform::Sprite* hidden = hiddenPowerGauge();
    if (shown && hidden && shown->fillAmount() != hidden->fillAmount())
        hidden->setFillAmount(shown->fillAmount());
}

void StgBase::showAdPanelCont() {
    GameManager* g = gm();
    const platform::Sprite* shown = powerGauge();
    const platform::Sprite* hidden = hiddenPowerGauge();
    if (shown && hidden && shown->fillAmount() != hidden->fillAmount())
        if (platform::SceneObject* panel = g->goAdPanel.get()) panel->setActive(false);
}
