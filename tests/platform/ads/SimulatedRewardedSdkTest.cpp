/*
 * Drives the simulated rewarded-video SDK frame by frame and checks which events it sends, in
 * which frame, and what it asks the placeholder to show. Calls such as load and show only start
 * something; the events come later, while the runner advances the world, and land in the journal
 * with their frame number. The presenter writes to a separate list, so screen changes and listener
 * events can be compared independently. With frames of 0.25 s, times in the settings turn into
 * exact frame counts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ads/SimulatedRewardedSdk.h"
#include "platform/backend/headless/HeadlessRunner.h"

using namespace platform;
using platform::headless::HeadlessRunner;

namespace {

constexpr const char* kUnit = "0123456789abcdef";

// Writes every event it hears as one line, with the frame it arrived in.
struct Journal {
    std::vector<std::string> lines;
    // Must be set before the first event arrives, since note reads the frame number through it.
    World* world = nullptr;
    void note(const std::string& s) {
        lines.push_back(std::to_string(world->frameCount()) + " " + s);
    }
    // The callbacks hold a pointer to this journal, so it must stay where it is for as long as the
    // SDK can call them.
    RewardedVideoListener listener() {
        RewardedVideoListener l;
        l.initialised = [this] { note("initialised"); };
        l.loaded = [this](const std::string& u) { note("loaded " + u); };
        l.loadFailed = [this](const std::string& u, int code) {
            note("loadFailed " + u + " " + std::to_string(code));
        };
        l.displayed = [this](const std::string& u) { note("displayed " + u); };
        l.displayFailed = [this](const std::string& u, int code) {
            note("displayFailed " + u + " " + std::to_string(code));
        };
        l.hidden = [this](const std::string& u) { note("hidden " + u); };
        l.rewardReceived = [this](const std::string& u, const AdReward& r) {
            note("reward " + u + " " + std::to_string(r.amount));
        };
        return l;
    }
};

// Records what the placeholder was asked to show.
struct FakePresenter : AdPlaceholderPresenter {
    // Borrowed: the list belongs to the test world and must outlive the presenter.
    std::vector<std::string>* log;
    // Kept from open, so a test can press the close button without any widgets.
    std::function<void()> closeButton;
    explicit FakePresenter(std::vector<std::string>* l) : log(l) {}
    void open(const std::string& unitId, int secondsLeft, std::function<void()> close) override {
        log->push_back("open " + unitId + " " + std::to_string(secondsLeft));
        closeButton = std::move(close);
    }
    void setSecondsLeft(int s) override { log->push_back(std::to_string(s)); }
    void close() override { log->push_back("close"); }
};

// At 0.25 s a frame, an ad is ready 4 frames after its load and a video lasts 12 frames.
AdSettings quickSettings() {
    AdSettings s;
    s.readyDelaySeconds = 1.0f;
    s.videoSeconds = 3.0f;
    return s;
}

// The SDK is declared last and so destroyed first, while the world, the screen list and the
// journal it uses still exist.
struct AdWorld {
    World w;
    HeadlessRunner run{w, 0.25f};
    std::vector<std::string> screen;
    FakePresenter* presenter = nullptr;
    Journal journal;
    std::unique_ptr<SimulatedRewardedSdk> sdk;
    explicit AdWorld(AdSettings settings = quickSettings()) {
        // The raw pointer is taken before ownership moves into the SDK; it stays valid as long as
        // the SDK keeps the presenter.
        auto p = std::make_unique<FakePresenter>(&screen);
        presenter = p.get();
        sdk = std::make_unique<SimulatedRewardedSdk>(w, settings, std::move(p));
        journal.world = &w;
        sdk->addListener(journal.listener());
    }
    void loadAndWait() {
        sdk->load(kUnit);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(run.until([&] { return sdk->isReady(kUnit); }, 10));
    }
};

}  // namespace

TEST(SimulatedRewardedSdk, BecomesReadyAfterTheDelayOfGameTime) {
    AdWorld t;
    t.sdk->setSdkKey("key");
    t.sdk->initialize();
    // The second call must add nothing: the journal below holds a single "initialised" line.
    t.sdk->initialize();
    t.sdk->load(kUnit);
    // Three frames make 0.75 s, just short of the 1 s delay; the fourth reaches it.
    t.run.frames(3);
    EXPECT_FALSE(t.sdk->isReady(kUnit));
    t.run.frame();
    EXPECT_TRUE(t.sdk->isReady(kUnit));
    EXPECT_FALSE(t.sdk->isReady("fedcba9876543210")) << "readiness is per unit";
    EXPECT_EQ(t.journal.lines,
              (std::vector<std::string>{"1 initialised", "4 loaded 0123456789abcdef"}))
        << "initialised once, loaded at 1 s";
    EXPECT_EQ(t.sdk->sdkKey(), "key");
}

TEST(SimulatedRewardedSdk, EventsArriveInTheWorldsFrameNeverInsideTheCall) {
    AdWorld t;
    t.loadAndWait();
    t.journal.lines.clear();
    t.sdk->show(kUnit);
    EXPECT_TRUE(t.journal.lines.empty());
    EXPECT_TRUE(t.sdk->isShowing());
    t.run.frame();
    ASSERT_EQ(t.journal.lines.size(), 1u);
    // The text after the first space is the event without its frame number, which depends on how
    // long the load took.
    EXPECT_EQ(t.journal.lines[0].substr(t.journal.lines[0].find(' ') + 1),
              "displayed 0123456789abcdef");
}

TEST(SimulatedRewardedSdk, WatchingToTheEndCountsDownThenRewardsThenHides) {
    AdWorld t;
    t.loadAndWait();
    t.journal.lines.clear();
    const uint64_t shownAt = t.w.frameCount();
    t.sdk->show(kUnit);
    EXPECT_FALSE(t.sdk->isReady(kUnit)) << "an ad is shown once";
    EXPECT_EQ(t.sdk->secondsLeft(), 3);
    // 3 s are 12 frames, so the end falls on shownAt + 12. Reward and hidden share that frame, and
    // their order matters: the reward comes first. The "3" is part of the open call, and no "0" is
    // shown before the close.
    t.run.seconds(3.0);
    const std::string end = std::to_string(shownAt + 12);
    EXPECT_EQ(t.journal.lines,
              (std::vector<std::string>{std::to_string(shownAt + 1) + " displayed 0123456789abcdef",
                                        end + " reward 0123456789abcdef 1",
                                        end + " hidden 0123456789abcdef"}));
    EXPECT_EQ(t.screen, (std::vector<std::string>{"open 0123456789abcdef 3", "2", "1", "close"}));
    EXPECT_FALSE(t.sdk->isShowing());
}

TEST(SimulatedRewardedSdk, ClosingEarlyHidesWithoutAReward) {
    AdWorld t;
    t.loadAndWait();
    t.sdk->show(kUnit);
    // Four frames are 1 s of the 3 s video, so it is closed well before the reward is due.
    t.run.frames(4);
    t.journal.lines.clear();
    t.presenter->closeButton();  // the placeholder's close button
    // The video is down at once, but its hidden event still waits for the next frame.
    EXPECT_FALSE(t.sdk->isShowing());
    // Runs far past the 2 s that were left, so a reward still pending from the closed video would
    // show up here.
    t.run.seconds(5);
    ASSERT_EQ(t.journal.lines.size(), 1u);
    EXPECT_NE(t.journal.lines[0].find("hidden"), std::string::npos);
    EXPECT_EQ(t.screen.back(), "close");
    t.sdk->closeVideo();  // nothing left to close
    EXPECT_EQ(t.journal.lines.size(), 1u);
}

TEST(SimulatedRewardedSdk, SettingsMakeItNeverReadyOrFail) {
    struct Case {
        const char* what;
        AdSettings settings;
        std::vector<std::string> afterLoad;  // events by the time 2 s have passed
        bool ready;
        std::string onShow;  // the event a show brings, "" for none expected
    };
    AdSettings never = quickSettings();
    never.neverReady = true;
    AdSettings failLoad = quickSettings();
    failLoad.failToLoad = true;
    AdSettings failShow = quickSettings();
    failShow.failToDisplay = true;
    // A unit that is never ready sends nothing at all after a load, not even a failure. Showing
    // without a ready ad gives code 409 whatever the reason, while a ready ad that fails to
    // display gives 500.
    const Case cases[] = {
        {"never ready", never, {}, false, "displayFailed 0123456789abcdef 409"},
        {"fail to load",
         failLoad,
         {"4 loadFailed 0123456789abcdef 204"},
         false,
         "displayFailed 0123456789abcdef 409"},
        {"fail to display",
         failShow,
         {"4 loaded 0123456789abcdef"},
         true,
         "displayFailed 0123456789abcdef 500"},
    };
    for (const Case& c : cases) {
        AdWorld t(c.settings);
        t.sdk->load(kUnit);
        t.run.seconds(2);
        EXPECT_EQ(t.journal.lines, c.afterLoad) << c.what;
        EXPECT_EQ(t.sdk->isReady(kUnit), c.ready) << c.what;
        t.journal.lines.clear();
        t.sdk->show(kUnit);
        t.run.frame();
        ASSERT_EQ(t.journal.lines.size(), 1u) << c.what;
        EXPECT_EQ(t.journal.lines[0].substr(t.journal.lines[0].find(' ') + 1), c.onShow) << c.what;
        EXPECT_FALSE(t.sdk->isShowing()) << c.what;
        // The third case was ready before the show, so a failed display uses up the ad too.
        EXPECT_FALSE(t.sdk->isReady(kUnit)) << c.what;
    }
}

TEST(SimulatedRewardedSdk, ASecondLoadWhileLoadingOrLoadedChangesNothing) {
    AdWorld t;
    t.sdk->load(kUnit);
    t.run.frames(2);
    // The first load is due at 1 s; a restart here, at 0.5 s, would move that to 1.5 s and fail
    // the check two frames on.
    t.sdk->load(kUnit);  // would move the ready time if it restarted the load
    t.run.frames(2);
    EXPECT_TRUE(t.sdk->isReady(kUnit));
    t.sdk->load(kUnit);
    t.run.seconds(2);
    EXPECT_EQ(t.journal.lines, (std::vector<std::string>{"4 loaded 0123456789abcdef"}));
    // Requests are recorded with their game time even when they have no effect.
    EXPECT_EQ(t.sdk->loadRequests(), (std::vector<double>{0.0, 0.5, 1.0}));
}

TEST(SimulatedRewardedSdk, AnEmptyUnitIdFailsToLoad) {
    AdWorld t;
    t.sdk->load("");
    t.run.frame();
    // The failure arrives in the next frame without waiting for the ready delay. The two spaces
    // surround the empty unit id.
    EXPECT_EQ(t.journal.lines, (std::vector<std::string>{"1 loadFailed  400"}));
}

TEST(SimulatedRewardedSdk, AListenerRemovedDuringDeliveryHearsNothingMore) {
    AdWorld t;
    std::vector<std::string> heard;
    RewardedVideoSdk::ListenerId id = 0;
    RewardedVideoListener l;
    l.loaded = [&](const std::string&) {
        heard.push_back("loaded");
        // The id is captured by reference because addListener returns it only after the callback
        // has been made.
        t.sdk->removeListener(id);
    };
    l.displayed = [&](const std::string&) { heard.push_back("displayed"); };
    id = t.sdk->addListener(l);
    t.loadAndWait();
    t.sdk->show(kUnit);
    t.run.frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"loaded"}));
    EXPECT_EQ(t.journal.lines.back().substr(t.journal.lines.back().find(' ') + 1),
              "displayed 0123456789abcdef")
        << "the other listener still hears";
}

TEST(SimulatedRewardedSdk, ShowingWhileAVideoIsUpFails) {
    AdWorld t;
    t.loadAndWait();
    t.sdk->show(kUnit);
    t.sdk->load(kUnit);
    // 1.5 s covers the 1 s ready delay of the second load and leaves the 3 s video running. The
    // refusal is therefore about the video on screen, with code 423, and not the 409 of a missing
    // ad.
    t.run.seconds(1.5);
    t.journal.lines.clear();
    t.sdk->show(kUnit);
    t.run.frame();
    ASSERT_EQ(t.journal.lines.size(), 1u);
    EXPECT_NE(t.journal.lines[0].find("displayFailed 0123456789abcdef 423"), std::string::npos);
    EXPECT_TRUE(t.sdk->isShowing()) << "the first video goes on";
}
