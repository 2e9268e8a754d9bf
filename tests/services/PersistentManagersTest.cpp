/*
 * Runs one set of checks over the audio, ad and social managers: the first one created becomes the
 * instance and survives scene loads, and a later one takes its whole object down with it.
 * instanceOf hides the different spellings of the accessors, LaunchWorld supplies the SDK and
 * settings the ad manager needs, and FirstFrameProbe shows whether a doomed object still gets a
 * first frame. The instance must also read empty once its world is gone, so that the next world
 * can start afresh.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/ads/AdSettings.h"
#include "platform/ads/SimulatedRewardedSdk.h"
#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/core/World.h"
#include "services/AdsDebugController.h"
#include "services/AdsManager.h"
#include "services/AudioManager.h"
#include "services/SocialManager.h"

using namespace platform;

namespace {

// Declared without a body, so a manager type added to ManagerTypes also needs its own
// specialization below.
template <class M>
M* instanceOf();
template <>
AudioManager* instanceOf<AudioManager>() {
    return AudioManager::instance();
}
template <>
AdsManager* instanceOf<AdsManager>() {
    return AdsManager::Instance();
}
template <>
SocialManager* instanceOf<SocialManager>() {
    return SocialManager::instance();
}

// Counts first frames, to show which objects got one.
struct FirstFrameProbe : Component {
    // start() writes through this pointer without a check, so it has to be set before the first
    // frame runs.
    int* starts = nullptr;
    void start() override { ++*starts; }
};

// A launch scene's world: the ad manager finds its SDK and settings.
struct LaunchWorld {
    World w;
    AdSettings settings;
    std::unique_ptr<SimulatedRewardedSdk> sdk;
    headless::HeadlessRunner run{w, 0.25f};
    LaunchWorld() {
        // Filled in before the SDK is built from the settings and before both are provided to the
        // world.
        settings.rewardedAdUnitId = "0123456789abcdef";
        sdk = std::make_unique<SimulatedRewardedSdk>(w, settings);
        w.provide<AdSettings>(&settings);
        w.provide<RewardedVideoSdk>(sdk.get());
        w.resources().addScene("Title", R"({"objects": [{"name": "SceneManager"}]})");
    }
};

}  // namespace

template <class M>
class PersistentManager : public ::testing::Test {};
using ManagerTypes = ::testing::Types<AudioManager, AdsManager, SocialManager>;
TYPED_TEST_SUITE(PersistentManager, ManagerTypes);

TYPED_TEST(PersistentManager, TheFirstInstanceStaysAcrossScenesAndALaterOneRemovesItsWholeObject) {
    int starts = 0;
    {
        LaunchWorld t;
        SceneObject* first = t.w.createObject("First");
        auto* kept = first->addComponent<TypeParam>();
        EXPECT_EQ(instanceOf<TypeParam>(), kept);

        SceneObject* second = t.w.createObject("Second");
        // The probe goes on before the manager, because adding the duplicate manager destroys the
        // object at once.
        second->addComponent<FirstFrameProbe>()->starts = &starts;
        ObjRef secondRef(second);
        auto* duplicate = second->addComponent<TypeParam>();
        EXPECT_TRUE(duplicate->isDestroyed());
        EXPECT_FALSE(secondRef) << "the duplicate's whole object goes at once";
        EXPECT_EQ(instanceOf<TypeParam>(), kept);

        t.run.frame();
        EXPECT_EQ(starts, 0) << "a removed object gets no first frame";
        ASSERT_TRUE(t.w.loadSceneNow("Title").ok());
        EXPECT_EQ(instanceOf<TypeParam>(), kept) << "kept across the scene load";
        EXPECT_TRUE(t.w.find("First"));
    }
    EXPECT_EQ(instanceOf<TypeParam>(), nullptr)
        << "the instance of a world that is gone reads empty";
    // A second world in the same process shows that no leftover of the first one makes a new
    // manager count as a duplicate.
    LaunchWorld next;
    auto* fresh = next.w.createObject("Again")->addComponent<TypeParam>();
    EXPECT_FALSE(fresh->isDestroyed()) << "a new world's first manager becomes the instance";
    EXPECT_EQ(instanceOf<TypeParam>(), fresh);
}

TEST(AdsManagerStartUp, ADuplicateNeverTouchesTheSdk) {
    LaunchWorld t;
    t.w.createObject("Ads")->addComponent<AdsManager>();
    t.w.createObject("Ads2")->addComponent<AdsManager>();
    // Two frames leave room for a late request by the duplicate; the count must still be one.
    t.run.frames(2);
    EXPECT_EQ(t.sdk->loadRequests().size(), 1u)
        << "only the kept manager's first frame loads an ad";
}

TEST(AdsDebugController, RemovesItsOwnObjectAtCreation) {
    World w;
    int starts = 0;
    SceneObject* panel = w.createObject("AdsDebugPanel");
    panel->addComponent<FirstFrameProbe>()->starts = &starts;
    ObjRef ref(panel);
    panel->addComponent<AdsDebugController>();
    // Checked before any frame has run: the controller goes at creation, not in its first frame.
    EXPECT_FALSE(ref);
    w.step(0.1f);
    EXPECT_EQ(starts, 0);
}
