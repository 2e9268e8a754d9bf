/*
 * Runs the simulated SDK with its widget presenter and checks the video as a player meets it:
 * objects in the scene, a countdown label and taps. A game button lies beneath, and its tap
 * counter shows whether the video lets input through. The SDK decides when the video ends and
 * sends the events; the presenter's objects must appear and vanish in step with it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ads/SimulatedRewardedSdk.h"
#include "platform/ads/WidgetAdPresenter.h"
#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Label.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiCamera.h"
#include "platform/ui/UiTestSupport.h"

using namespace platform;

namespace {

constexpr const char* kUnit = "0123456789abcdef";
constexpr const char* kVideo = "UI Root/SimulatedRewardedVideo";

// Counts clicks in an int owned by the test world; taps must be set before the first click.
struct Tapped : Component {
    int* taps = nullptr;
    void onClick() override { ++*taps; }
};

// A UI root with one game button under where the video will be, and the SDK drawing its video
// with widgets.
struct VideoWorld {
    World w;
    headless::HeadlessRunner run{w, 0.25f};
    std::vector<std::string> events;
    int gameTaps = 0;
    // Declared last so that it goes first, while the world holding its widgets is still alive.
    std::unique_ptr<SimulatedRewardedSdk> sdk;
    VideoWorld() {
        SceneObject* root = w.createObject("UI Root");
        root->addComponent<UiCamera>();
        SceneObject* button = w.createObject("GameButton", root);
        button->addComponent<Sprite>()->setDepth(100);
        button->addComponent<BoxCollider>()->setSize({600, 1000, 0});
        button->addComponent<Tapped>()->taps = &gameTaps;
        AdSettings s;
        // Exactly one frame, so the single frame run at the end of the constructor makes the ad
        // ready.
        s.readyDelaySeconds = 0.25f;
        s.videoSeconds = 2.0f;
        sdk = std::make_unique<SimulatedRewardedSdk>(w, s, std::make_unique<WidgetAdPresenter>(w));
        RewardedVideoListener l;
        l.hidden = [this](const std::string&) { events.push_back("hidden"); };
        l.rewardReceived = [this](const std::string&, const AdReward&) {
            events.push_back("reward");
        };
        sdk->addListener(l);
        sdk->load(kUnit);
        run.frame();
    }
    std::string countdown() {
        SceneObject* c = w.find(std::string(kVideo) + "/Countdown");
        // Empty text means that no video is up.
        return c ? c->getComponent<Label>()->text() : "";
    }
};

}  // namespace

TEST(WidgetAdPresenter, TheVideoCoversTheScreenCountsDownAndItsCloseButtonHidesIt) {
    VideoWorld t;
    ASSERT_TRUE(t.sdk->isReady(kUnit));
    t.sdk->show(kUnit);
    ASSERT_TRUE(t.w.find(kVideo));
    EXPECT_EQ(t.countdown(), "2");
    t.run.seconds(1.0);
    EXPECT_EQ(t.countdown(), "1");

    EXPECT_FALSE(tapObject(t.w, "UI Root/GameButton")) << "the video takes the tap";
    EXPECT_EQ(t.gameTaps, 0);

    EXPECT_TRUE(tapObject(t.w, std::string(kVideo) + "/Close"));
    // The widgets are gone as soon as the tap returns, but the hidden event needs one more frame.
    EXPECT_FALSE(t.w.find(kVideo));
    t.run.frame();
    EXPECT_EQ(t.events, (std::vector<std::string>{"hidden"}));
    EXPECT_TRUE(tapObject(t.w, "UI Root/GameButton")) << "the game takes taps again";
}

TEST(WidgetAdPresenter, AVideoWatchedToTheEndTakesItselfDown) {
    VideoWorld t;
    t.sdk->show(kUnit);
    t.run.seconds(2.0);
    EXPECT_FALSE(t.w.find(kVideo));
    // The order is part of the check: the reward must arrive before the video is reported hidden.
    EXPECT_EQ(t.events, (std::vector<std::string>{"reward", "hidden"}));
}
