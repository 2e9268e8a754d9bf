/*
 * Loads and shows rewarded videos, reports how each one ended, and pays the reward into the power
 * gauge. The SDK's events drive a cycle: a video is loaded, shown and hidden, and hiding it
 * reports the outcome and loads the next. canGetRewards carries the result from the reward event
 * to the hidden event. FinishOrvidAds() is a separate step, reached as a named message, that adds
 * fKaifukuValue to the gauges and puts up the completion pop-up.
 */
#include "services/AdsManager.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <string_view>

#include "platform/ads/AdSettings.h"
#include "platform/core/World.h"
#include "platform/ui/Sprite.h"
#include "services/PPManager.h"
#include "services/lib/MyMethod.h"

platform::Ref<AdsManager> AdsManager::_Instance;

namespace {

constexpr const char* kPowerGauge = "Exp";
constexpr const char* kHiddenGauge = "Exphide";
constexpr const char* kBottomLayer = "BottomObj";
constexpr const char* kOfferPopUp = "OrvidAdsPopUp(Clone)";
constexpr const char* kGrayScreenClone = "GrayScreen(Clone)";
constexpr const char* kCompletionTemplate = "OrvidAdsPopUpComp";
constexpr const char* kGrayScreenTemplate = "Common/GrayScreen";
// Floats in the debug lines read as the game has always printed them: 7 significant digits.
constexpr int kLogDigits = 7;

// The Game scene's gauge sprite on the object of that name, or nullptr outside the Game scene.
platform::Sprite* gaugeSprite(platform::World& world, std::string_view objectName) {
    platform::SceneObject* o = world.find(objectName);
    return o ? o->getComponent<platform::Sprite>() : nullptr;
}

std::string floatText(float v) {
    std::ostringstream s;
    // The default float format drops trailing zeros, so 0.5 prints as "0.5", and 0.3f prints as
    // "0.3" because its rounding error lies beyond the seventh digit.
    s << std::setprecision(kLogDigits) << v;
    return s.str();
}

}  // namespace

// ---- the outcome handler ---------------------------------------------------------------------

void MovieAdsHandler::set(platform::Component& owner, std::function<void(MovieAdsStatus)> handler) {
    // Ties the handler to the component it serves: once that owner is gone, the next call drops
    // the handler instead of running it. A new set() replaces the previous pair.
    owner_ = &owner;
    handler_ = std::move(handler);
}

void MovieAdsHandler::reset() {
    owner_.reset();
    handler_ = nullptr;
}

void MovieAdsHandler::operator()(MovieAdsStatus status) {
    if (!handler_) return;
    if (!owner_) {
        reset();  // its scene is gone; so is what the handler captured
        return;
    }
    // A copy, so a handler that replaces itself finishes safely.
    const auto handler = handler_;
    handler(status);
}

// ---- start-up --------------------------------------------------------------------------------

const platform::MessageTable& AdsManager::messages() {
    static const platform::MessageTable table =
        platform::MessageTable(&Component::messages())
            .method("LoadRewardedAd", &AdsManager::LoadRewardedAd)
            .method("FinishOrvidAds", &AdsManager::FinishOrvidAds);
    return table;
}

void AdsManager::awake() {
    // The first manager survives scene loads, so a scene that carries another one would create a
    // second. That one removes its own object and returns before it touches _Instance.
    if (Instance()) {
        world().destroy(&gameObject());
        return;
    }
    world().dontDestroyOnLoad(&gameObject());
    _Instance = this;
    // A badly formed id is reported but still kept and used for loading.
    if (const auto* settings = world().service<platform::AdSettings>()) {
        rewardedAdUnitId = settings->rewardedAdUnitId;
        if (!settings->hasWellFormedUnitId())
            world().log().warning(
                "AdsManager: the rewarded ad unit id is not 16 lowercase hexadecimal digits");
    } else {
        world().log().warning("AdsManager: no ad settings provided; no unit id");
    }
}

platform::RewardedVideoSdk* AdsManager::sdk() {
    auto* s = world().service<platform::RewardedVideoSdk>();
    // The service is looked up on each call, so an SDK provided later is still found. The flag
    // limits the warning to once, however often chkShowVideo() is called.
    if (!s && !reportedNoSdk_) {
        reportedNoSdk_ = true;
        world().log().warning(
            "AdsManager: no rewarded-video SDK provided; no videos will be offered");
    }
    return s;
}

void AdsManager::start() {
    platform::RewardedVideoSdk* s = sdk();
    if (!s) return;
    // Remembered so that onDestroy() takes the listeners off the same SDK they were added to.
    subscribed_ = s;
    platform::RewardedVideoListener initialised;
    initialised.initialised = [] {};
    // Added before initialize(), so that an event raised during that call already has a listener.
    listeners_.push_back(s->addListener(std::move(initialised)));
    const auto* settings = world().service<platform::AdSettings>();
    s->setSdkKey(settings ? settings->sdkKey : std::string());
    s->initialize();
    InitializeRewardedAds();
}

void AdsManager::onDestroy() {
    // Only an SDK the world still provides is told; one replaced since may be gone already.
    if (subscribed_ && subscribed_ == world().service<platform::RewardedVideoSdk>())
        for (auto id : listeners_) subscribed_->removeListener(id);
    listeners_.clear();
    subscribed_ = nullptr;
}

float AdsManager::retryDelaySeconds(int failures) {
    // The wait doubles with each failure: 2 seconds after the first, 4 after the second, 8 after
    // the third. The clamp stops the growth at kMaxRetryExponent and treats a negative count as 0,
    // which gives 1 second.
    return std::exp2(static_cast<float>(std::clamp(failures, 0, kMaxRetryExponent)));
}

void AdsManager::InitializeRewardedAds() {
    platform::RewardedVideoSdk* s = sdk();
    if (!s) return;
    subscribed_ = s;
    // Handlers hold a handle, not `this`: an event for a destroyed manager does nothing.
    platform::Ref<AdsManager> self(this);
    platform::RewardedVideoListener l;
    l.loaded = [self](const std::string&) {
        if (AdsManager* m = self.get()) m->retryAttempt = 0;
    };
    l.loadFailed = [self](const std::string&, int) {
        AdsManager* m = self.get();
        if (!m) return;
        // Counted before the delay is worked out, so the first retry waits 2 seconds, not 1. A
        // successful load sets the count back to 0.
        ++m->retryAttempt;
        m->invoke("LoadRewardedAd", retryDelaySeconds(m->retryAttempt));
    };
    l.displayFailed = [self](const std::string&, int) {
        if (AdsManager* m = self.get()) m->LoadRewardedAd();
    };
    // The outcome rests on the order of three events: displayed clears the flag, rewardReceived
    // sets it, and hidden reads it. Clearing it here keeps a reward from the previous video from
    // counting for this one.
    l.displayed = [self](const std::string&) {
        if (AdsManager* m = self.get()) m->canGetRewards = false;
    };
    l.hidden = [self](const std::string&) {
        AdsManager* m = self.get();
        if (!m) return;
        m->CallDelegate(m->canGetRewards ? MovieAdsStatus::Finished : MovieAdsStatus::Failed);
        // The handle is asked again because the outcome handler may have destroyed this manager,
        // which would leave m dangling.
        if ((m = self.get())) m->LoadRewardedAd();
    };
    l.rewardReceived = [self](const std::string&, const platform::AdReward&) {
        if (AdsManager* m = self.get()) m->canGetRewards = true;
    };
    listeners_.push_back(s->addListener(std::move(l)));
    // The first load comes after the listener is in place, so its result is not missed.
    LoadRewardedAd();
}

// ---- showing ---------------------------------------------------------------------------------

void AdsManager::LoadRewardedAd() {
    if (platform::RewardedVideoSdk* s = sdk()) s->load(rewardedAdUnitId);
}

bool AdsManager::chkShowVideo() {
    platform::RewardedVideoSdk* s = sdk();
    return s && s->isReady(rewardedAdUnitId);
}

void AdsManager::ctrlShowVideo() {
    // This check also guarantees that sdk() is not null on the next line.
    if (!chkShowVideo()) return;
    sdk()->show(rewardedAdUnitId);
    CallDelegate(MovieAdsStatus::Started);
}

void AdsManager::CallDelegate(MovieAdsStatus status) {
    MovieAdsCallBack(status);
}

// ---- the reward ------------------------------------------------------------------------------

void AdsManager::FinishOrvidAds() {
    // Copied first because the field goes back to its default below, so a special amount counts
    // for one video alone.
    const float v = fKaifukuValue;
    world().log().info("kaifukuvalue:::" + floatText(v));
    // Runs before the new gray screen is made. It removes the old one by the name
    // "GrayScreen(Clone)", which the new copy would share, so a later search could hit the wrong
    // one.
    setVideoReward(v);
    fKaifukuValue = kDefaultKaifukuValue;

    goSetParrent = world().find(kBottomLayer);
    // The reward is already paid and saved at this point; without the layer just the completion
    // pop-up is left out.
    if (!goSetParrent) {
        world().log().error("AdsManager: no \"BottomObj\" to place the completion pop-up under");
        return;
    }
    platform::SceneObject* popUp = MyLib::MyMethod::setInstantiate(world(), kCompletionTemplate);
    MyLib::MyMethod::setParrent(popUp, goSetParrent.get(), platform::Vec3::one(),
                                platform::Vec3::zero());
    OrvidAdsPopUpComp = popUp;
    platform::SceneObject* gray = MyLib::MyMethod::setInstantiate(world(), kGrayScreenTemplate);
    MyLib::MyMethod::setParrent(gray, goSetParrent.get(), platform::Vec3::one(),
                                platform::Vec3::zero());
    goGrayScreen = gray;
    if (gray) {
        if (auto* sprite = gray->getComponent<platform::Sprite>())
            sprite->setDepth(kGrayScreenDepth);
        gray->setActive(true);
    }
}

void AdsManager::setVideoReward(float fTarget) {
    world().log().info("Video Reward Success");
    platform::Sprite* power = gaugeSprite(world(), kPowerGauge);
    platform::Sprite* hidden = gaugeSprite(world(), kHiddenGauge);
    // The sprites keep their fills within 0..1.
    if (power) power->setFillAmount(power->fillAmount() + fTarget);
    if (hidden) hidden->setFillAmount(hidden->fillAmount() + fTarget);
    // Just the visible gauge decides what is saved; a missing hidden gauge changes nothing in the
    // store.
    if (!power) {
        world().log().error("AdsManager: no power gauge \"Exp\"; \"Power\" not saved");
    } else if (PPManager* pp = PPManager::instance()) {
        // Reads the fill back from the sprite instead of saving the sum: a fill of 0.8 plus a
        // reward of 0.5 is held at 1.0, and 1.0 is what gets stored.
        pp->setPPPower(power->fillAmount());
    } else {
        world().log().error("AdsManager: no PPManager; \"Power\" not saved");
    }
    world().destroy(world().find(kOfferPopUp));
    world().destroy(world().find(kGrayScreenClone));
}
