/*
 * Drives AdsManager against a simulated rewarded-video SDK in a headless world whose clock moves
 * 0.25 s a frame, so loads, retries and video ends fall on exact times. AdsWorld wires the store,
 * settings, SDK and managers together and runs one frame, so its tests begin with the first load
 * already requested. A test then shows a video through ctrlShowVideo, lets frames pass, and reads
 * the result from what Stage heard, from the SDK's load times and from the log. FinishOrvidAds,
 * which gives the reward, is a separate call and needs the objects that gameScene builds.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ads/AdSettings.h"
#include "platform/ads/SimulatedRewardedSdk.h"
#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/core/World.h"
#include "platform/store/MemoryStore.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiComponents.h"
#include "services/AdsManager.h"
#include "services/PPManager.h"

using namespace platform;

namespace {

constexpr const char* kUnit = "00112233aabbccdd";

// Stands in for the stage that sets the outcome handler and keeps what it heard.
struct Stage : Component {
    std::vector<MovieAdsStatus> heard;
};

// Member order matters: the store is declared before the world and so outlives it, while the SDK
// and the runner are built on a world that already exists.
struct AdsWorld {
    MemoryStore store;
    World w;
    AdSettings settings;
    std::unique_ptr<SimulatedRewardedSdk> sdk;
    headless::HeadlessRunner run{w, 0.25f};
    AdsManager* ads = nullptr;
    Stage* stage = nullptr;

    // The adjust function runs before the SDK is built from the settings, so a test's failure
    // flags already hold for the very first load.
    explicit AdsWorld(void (*adjust)(AdSettings&) = nullptr) {
        settings.sdkKey = std::string(80, 'k') + "-key-1";
        settings.rewardedAdUnitId = kUnit;
        settings.readyDelaySeconds = 1.0f;
        settings.videoSeconds = 3.0f;
        if (adjust) adjust(settings);
        sdk = std::make_unique<SimulatedRewardedSdk>(w, settings);
        // The Sprite type must be registered before a template that names it in its JSON, such as
        // Common/GrayScreen, can be built.
        registerUiComponents(w.registry());
        w.provide<AdSettings>(&settings);
        w.provide<RewardedVideoSdk>(sdk.get());
        w.provide<PreferenceStore>(&store);
        w.createObject("PPManager")->addComponent<PPManager>();
        ads = w.createObject("AdsManager")->addComponent<AdsManager>();
        stage = w.createObject("SceneManager")->addComponent<Stage>();
        ads->MovieAdsCallBack.set(*stage,
                                  [s = stage](MovieAdsStatus st) { s->heard.push_back(st); });
        // This frame runs the manager's start-up, so the first load is asked for at 0.25 s and,
        // with the default 1 s delay, is ready at 1.25 s.
        run.frame();
    }
    // Steps frames until an ad can be shown. On a timeout ASSERT_TRUE records the failure and
    // leaves this helper only.
    void waitReady(double maxSeconds = 10) {
        ASSERT_TRUE(run.until([&] { return ads->chkShowVideo(); }, maxSeconds));
    }
    void setSdk(void (*adjust)(AdSettings&)) {
        // Takes the SDK's current settings, changes a copy and hands it back, so a test can switch
        // one flag in mid-run and keep the rest.
        AdSettings s = sdk->settings();
        adjust(s);
        sdk->setSettings(s);
    }
    // The Game scene's parts the reward touches.
    void gameScene(float power, float hidden) {
        w.createObject("Exp")->addComponent<Sprite>()->setFillAmount(power);
        w.createObject("Exphide")->addComponent<Sprite>()->setFillAmount(hidden);
        SceneObject* bottom = w.createObject("BottomObj");
        // The scale of 2 here, and the odd position, scale and inactive state in the templates
        // below, differ from what the reward must leave behind, so a missing reset shows up in the
        // test.
        bottom->setLocalScale({2, 2, 1});
        w.createObject("OrvidAdsPopUp(Clone)", bottom);
        w.createObject("GrayScreen(Clone)", bottom);
        w.resources().addTemplate("OrvidAdsPopUpComp",
                                  R"({"name": "OrvidAdsPopUpComp", "position": [5, 5, 0]})");
        w.resources().addTemplate("Common/GrayScreen",
                                  R"({"name": "GrayScreen", "active": false, "scale": [3, 3, 1],
            "components": [{"type": "Sprite", "depth": 10}]})");
    }
    // Needs gameScene to have run: the object and its Sprite are used without a null check.
    float fill(const char* name) { return w.find(name)->getComponent<Sprite>()->fillAmount(); }
};

}  // namespace

TEST(AdsManager, TheFirstFrameSetsTheKeyInitialisesAndLoadsAnAd) {
    AdsWorld t;
    EXPECT_EQ(t.ads->rewardedAdUnitId, kUnit);
    EXPECT_EQ(t.sdk->sdkKey(), t.settings.sdkKey);
    EXPECT_TRUE(t.sdk->isInitialised());
    // One entry, at the end of the first 0.25 s step: the load is requested once and not repeated
    // while it is pending.
    EXPECT_EQ(t.sdk->loadRequests(), (std::vector<double>{0.25}));
    EXPECT_FALSE(t.ads->chkShowVideo());
    // Four frames bring the clock to 1.25 s, exactly the ready delay after the request at 0.25 s.
    t.run.seconds(1.0);
    EXPECT_TRUE(t.ads->chkShowVideo());
    EXPECT_EQ(t.w.log().count(LogLevel::Warning), 0);
}

TEST(AdsManager, FailedLoadsRetryAfterTwoFourAndUpToSixtyFourSecondsAndALoadStartsOver) {
    AdsWorld t([](AdSettings& s) {
        s.failToLoad = true;
        s.readyDelaySeconds = 0;
    });
    // Without a delay a load fails in the frame it is asked for, so the gaps between loads are
    // the retry delays.
    ASSERT_TRUE(t.run.until([&] { return t.sdk->loadRequests().size() == 9; }, 400));
    std::vector<double> gaps;
    for (size_t i = 1; i < t.sdk->loadRequests().size(); ++i)
        gaps.push_back(t.sdk->loadRequests()[i] - t.sdk->loadRequests()[i - 1]);
    // Nine loads give eight gaps. They double from 2 s to 64 s and then stay there, 254 s in all,
    // which fits in the 400 s limit above.
    EXPECT_EQ(gaps, (std::vector<double>{2, 4, 8, 16, 32, 64, 64, 64}));
    // The ninth load has failed as well by now, so the count is one more than the number of gaps.
    EXPECT_EQ(t.ads->retryAttempt, 9);

    // The listener is added only after the nine failures, so the list holds just the failures of
    // the second round.
    std::vector<double> failedAt;
    RewardedVideoListener l;
    l.loadFailed = [&](const std::string&, int) { failedAt.push_back(t.w.time()); };
    t.sdk->addListener(l);
    t.setSdk([](AdSettings& s) { s.failToLoad = false; });
    // The pending retry may be a full capped delay away, hence a limit of that delay plus one
    // second.
    t.waitReady(AdsManager::retryDelaySeconds(AdsManager::kMaxRetryExponent) + 1);
    EXPECT_EQ(t.ads->retryAttempt, 0) << "a load resets the count";

    t.setSdk([](AdSettings& s) { s.failToLoad = true; });
    // The ad that is already loaded can still be shown; the failure flag only hits the loads that
    // follow it.
    const size_t before = t.sdk->loadRequests().size();
    t.ads->ctrlShowVideo();
    t.run.frame();
    t.sdk->closeVideo();  // closing reloads, and that load fails
    ASSERT_TRUE(t.run.until([&] { return t.sdk->loadRequests().size() == before + 2; }, 10));
    ASSERT_EQ(failedAt.size(), 2u);
    // The first entry is the failed reload after closing and the last request is its retry. Had
    // the count been kept, the gap would be 64 s instead of 2 s.
    EXPECT_EQ(t.sdk->loadRequests().back() - failedAt[0], 2.0) << "the next retry waits 2 s again";
}

TEST(AdsManager, AVideoClosedAfterItsRewardIsFinishedBeforeItFailedAndBothLoadTheNext) {
    struct Case {
        const char* what;
        bool watch;
        MovieAdsStatus outcome;
    };
    for (const Case c : {Case{"watched", true, MovieAdsStatus::Finished},
                         Case{"closed early", false, MovieAdsStatus::Failed}}) {
        AdsWorld t;
        t.waitReady();
        const size_t loads = t.sdk->loadRequests().size();
        t.ads->ctrlShowVideo();
        // Started is reported inside ctrlShowVideo itself, before a frame has run.
        EXPECT_EQ(t.stage->heard, (std::vector<MovieAdsStatus>{MovieAdsStatus::Started})) << c.what;
        t.run.frame();
        EXPECT_FALSE(t.ads->canGetRewards) << c.what;
        // The watched case runs the full 3 s, which earns the reward; the other closes after a
        // single frame, before the reward is due.
        if (c.watch)
            t.run.seconds(3.0);
        else
            t.sdk->closeVideo();
        t.run.frame();
        EXPECT_EQ(t.stage->heard, (std::vector<MovieAdsStatus>{MovieAdsStatus::Started, c.outcome}))
            << c.what;
        EXPECT_EQ(t.ads->canGetRewards, c.watch) << c.what;
        EXPECT_EQ(t.sdk->loadRequests().size(), loads + 1) << c.what << ": the next ad is loading";
        t.waitReady();
    }
}

TEST(AdsManager, WithNoAdReadyNothingIsShownAndNothingReported) {
    AdsWorld t([](AdSettings& s) { s.neverReady = true; });
    t.run.seconds(5);
    EXPECT_FALSE(t.ads->chkShowVideo());
    t.ads->ctrlShowVideo();
    t.run.frame();
    // Not even Started is reported, so a stage that waits for an outcome must ask chkShowVideo
    // first.
    EXPECT_TRUE(t.stage->heard.empty());
    EXPECT_FALSE(t.sdk->isShowing());
}

TEST(AdsManager, AFailedDisplayLoadsANewAdAtOnce) {
    AdsWorld t([](AdSettings& s) { s.failToDisplay = true; });
    t.waitReady();
    const size_t loads = t.sdk->loadRequests().size();
    t.ads->ctrlShowVideo();
    t.run.frame();
    EXPECT_EQ(t.sdk->loadRequests().size(), loads + 1);
    // A display failure adds neither Finished nor Failed: the stage hears Started and nothing
    // after it.
    EXPECT_EQ(t.stage->heard, (std::vector<MovieAdsStatus>{MovieAdsStatus::Started}));
}

TEST(AdsManager, TheRewardRaisesBothGaugesWithinOneSavesThePowerAndPlacesTheCompletionPopUp) {
    struct Case {
        float recovery;
        float power, hidden;
        float powerAfter, hiddenAfter;
        const char* logged;
    };
    // The gauges are capped separately. In the last row 0.9 + 0.3 stops at 1.0 while 0.5 + 0.3
    // reaches 0.8; in the first, 0.5 + 0.15 gives 0.65 and nothing is capped.
    const Case cases[] = {
        {0.15f, 0.5f, 0.25f, 0.65f, 0.4f, "kaifukuvalue:::0.15"},
        {0.3f, 0.85f, 0.8f, 1.0f, 1.0f, "kaifukuvalue:::0.3"},
        {0.3f, 0.9f, 0.5f, 1.0f, 0.8f, "kaifukuvalue:::0.3"},
    };
    for (const Case& c : cases) {
        AdsWorld t;
        t.gameScene(c.power, c.hidden);
        // These references turn false once their objects are destroyed, which is how the removal
        // is checked after the reward.
        ObjRef offer = t.w.find("OrvidAdsPopUp(Clone)");
        ObjRef offerGray = t.w.find("GrayScreen(Clone)");
        t.ads->fKaifukuValue = c.recovery;
        t.ads->FinishOrvidAds();

        EXPECT_FLOAT_EQ(t.fill("Exp"), c.powerAfter) << c.logged;
        EXPECT_FLOAT_EQ(t.fill("Exphide"), c.hiddenAfter) << c.logged;
        // The default of -1 can't be a gauge value, so a save that never happened would fail here.
        EXPECT_FLOAT_EQ(t.store.getFloat("Power", -1), c.powerAfter)
            << "saved as the power gauge shows it";
        // The recovery amount holds for one reward only and then falls back to the default.
        EXPECT_EQ(t.ads->fKaifukuValue, AdsManager::kDefaultKaifukuValue);
        EXPECT_TRUE(t.w.log().contains(c.logged));
        EXPECT_TRUE(t.w.log().contains("Video Reward Success"));
        EXPECT_FALSE(offer) << "the offer pop-up goes";
        EXPECT_FALSE(offerGray) << "and its gray screen";

        SceneObject* bottom = t.w.find("BottomObj");
        ASSERT_TRUE(t.ads->OrvidAdsPopUpComp);
        EXPECT_EQ(t.ads->OrvidAdsPopUpComp->name(), "OrvidAdsPopUpComp(Clone)");
        EXPECT_EQ(t.ads->OrvidAdsPopUpComp->parent(), bottom);
        // The template sits at (5, 5, 0) and the gray screen at scale 3 and inactive, so these
        // values must have been set after the objects were made.
        EXPECT_EQ(t.ads->OrvidAdsPopUpComp->localPosition(), Vec3::zero());
        EXPECT_EQ(t.ads->OrvidAdsPopUpComp->localScale(), Vec3::one());
        ASSERT_TRUE(t.ads->goGrayScreen);
        EXPECT_EQ(t.ads->goGrayScreen->parent(), bottom);
        EXPECT_TRUE(t.ads->goGrayScreen->activeInHierarchy());
        EXPECT_EQ(t.ads->goGrayScreen->localScale(), Vec3::one());
        EXPECT_EQ(t.ads->goGrayScreen->getComponent<Sprite>()->depth(),
                  AdsManager::kGrayScreenDepth);
        EXPECT_EQ(t.ads->goSetParrent.get(), bottom);
        EXPECT_EQ(t.w.log().errorCount(), 0);
    }
}

TEST(AdsManager, ARewardOutsideTheGameSceneSavesNothingAndSaysWhy) {
    AdsWorld t;
    t.ads->fKaifukuValue = 0.15f;
    t.ads->FinishOrvidAds();
    EXPECT_FALSE(t.store.hasKey("Power"));
    // The amount is reset even when there was no gauge to raise, so it can't leak into a later
    // reward.
    EXPECT_EQ(t.ads->fKaifukuValue, AdsManager::kDefaultKaifukuValue);
    EXPECT_EQ(t.w.log().errorCount(), 2) << "no gauge, and nowhere to place the pop-up";
}

TEST(AdsManager, AWatchedVideoRewardsThroughTheStagesHandler) {
    AdsWorld t;
    t.gameScene(0.1f, 0.1f);
    t.ads->MovieAdsCallBack.set(*t.stage, [](MovieAdsStatus s) {
        if (s == MovieAdsStatus::Finished) AdsManager::Instance()->FinishOrvidAds();
    });
    t.waitReady();
    t.ads->ctrlShowVideo();
    // The video takes 3 s; the extra 0.25 s frame lets its end reach the handler.
    t.run.seconds(3.25);
    // No recovery amount was set, so the default of 0.3 applies: 0.1 + 0.3 = 0.4 on both gauges.
    EXPECT_FLOAT_EQ(t.fill("Exp"), 0.4f);
    EXPECT_FLOAT_EQ(t.fill("Exphide"), 0.4f);
    EXPECT_TRUE(t.w.find("BottomObj/OrvidAdsPopUpComp(Clone)"));
}

TEST(AdsManager, AHandlerWhoseSceneIsGoneIsNeverCalled) {
    AdsWorld t;
    t.w.resources().addScene("Title", R"({"objects": [{"name": "SceneManager"}]})");
    int calls = 0;
    t.ads->MovieAdsCallBack.set(*t.stage, [&calls](MovieAdsStatus) { ++calls; });
    t.waitReady();
    t.ads->ctrlShowVideo();
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(t.w.loadSceneNow("Title").ok());  // the Game scene and its stage are freed
    // The callback is tied to the stage it was set with and tests false as soon as that stage is
    // freed, while the manager itself lives on into the next scene.
    EXPECT_FALSE(t.ads->MovieAdsCallBack);
    t.run.seconds(3.25);  // the video ends: the freed stage must not hear it
    EXPECT_FALSE(t.sdk->isShowing());
    EXPECT_EQ(calls, 1);

    // The manager stays usable: a handler set by the new scene's stage hears the next video.
    auto* next = t.w.find("SceneManager")->addComponent<Stage>();
    t.ads->MovieAdsCallBack.set(*next, [next](MovieAdsStatus s) { next->heard.push_back(s); });
    t.waitReady();
    t.ads->ctrlShowVideo();
    EXPECT_EQ(next->heard, (std::vector<MovieAdsStatus>{MovieAdsStatus::Started}));
}

TEST(AdsManager, WithoutAnSdkThereIsNoVideoAndOneWarning) {
    World w;
    auto* ads = w.createObject("AdsManager")->addComponent<AdsManager>();
    w.step(0.25f);
    EXPECT_FALSE(ads->chkShowVideo());
    ads->ctrlShowVideo();
    ads->LoadRewardedAd();
    EXPECT_EQ(w.log().errorCount(), 0);
    // Both warnings come from start-up; asking for a video or a load afterwards adds no further
    // line.
    EXPECT_EQ(w.log().count(LogLevel::Warning), 2) << "no settings, no SDK: each said once";
}
