/*
 * Plays link buttons through to the device, using a scene loaded from JSON and recorders in place
 * of real audio and a real browser. LinkWorld registers the component types, provides the
 * recorders, loads the scene and runs one frame, so a test starts with the manager's links already
 * taken over. A tap or a direct OpenSns call then passes through the click log and the button
 * sound to the list of opened addresses. The tests compare that list, the sounds, the log and the
 * sprites, including for unknown keys, refused links and a missing device.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/backend/headless/RecordingAudioOutput.h"
#include "platform/backend/headless/RecordingDevice.h"
#include "platform/core/World.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiTestSupport.h"
#include "services/AudioManager.h"
#include "services/SocialManager.h"
#include "services/SoundAdsSocialComponents.h"
#include "services/lib/LibComponents.h"
#include "tests/services/ClipFolder.h"

using namespace platform;
using platform::headless::RecordingAudioOutput;
using platform::headless::RecordingDevice;

namespace {

// These three equal the Android_ links in the scene below. The iOS_ links there differ, so picking
// the wrong platform's set would fail the comparisons.
constexpr const char* kStore = "https://play.google.com/store/apps/details?id=jp.example.gentou";
constexpr const char* kTwitter = "https://twitter.com/gentou_game";
constexpr const char* kLine = "https://line.me/R/ti/p/@gentou";

// The launch scene's link manager as scene data sets it, and the ending's review pop-up with
// its button bound to EndingReview.
constexpr const char* kLaunchScene = R"({"objects": [
  {"name": "SocialManager", "tag": "SocialManager", "components": [{"type": "SocialManager",
    "Android_StoreUrl": "https://play.google.com/store/apps/details?id=jp.example.gentou",
    "Android_TwitterUrl": "https://twitter.com/gentou_game",
    "Android_LineUrl": "https://line.me/R/ti/p/@gentou",
    "iOS_StoreUrl": "https://apps.apple.com/app/id1", "iOS_TwitterUrl": "https://x", "iOS_LineUrl": "https://y"}]},
  {"name": "AudioManager", "components": [{"type": "AudioManager"}]},
  {"name": "UI Root", "components": [{"type": "UiCamera"}], "children": [
    {"name": "Review", "children": [
      {"name": "btn", "components": [
        {"type": "Sprite", "spriteName": "Button_review", "depth": 10},
        {"type": "BoxCollider", "size": [200, 80]},
        {"type": "BtnMng", "BtnTarget": 2, "strFuncName": "EndingReview"}]},
      {"name": "moji", "components": [{"type": "Sprite", "spriteName": "Text_review"}]}]},
    {"name": "LineButton", "position": [0, -300], "components": [
      {"type": "Sprite", "depth": 10}, {"type": "BoxCollider"},
      {"type": "BtnMng", "BtnTarget": 2, "strFuncName": "OpenSns", "strArrArg": ["Line"]}]}]}]})";

struct LinkWorld {
    // Declared before the world, which takes the folder's root in its constructor; being destroyed
    // last, the folder also outlives everything that may use its clips.
    ClipFolder clips{{"button"}};
    World w{WorldConfig{clips.root, 1}};
    RecordingAudioOutput out{w};
    RecordingDevice device{w.log()};
    headless::HeadlessRunner run{w};
    SocialManager* social = nullptr;

    explicit LinkWorld(SocialLinks* links = nullptr, const char* scene = kLaunchScene) {
        // The scene names its components as text, so their types must be registered before
        // loadSceneNow can build them.
        registerSoundAdsSocialComponents(w.registry());
        registerUiComponents(w.registry());
        MyLib::registerLibComponents(w.registry());
        w.provide<AudioOutput>(&out);
        w.provide<Device>(&device);
        // Provided before the scene loads, so the links are there when the manager starts; most
        // tests pass none.
        if (links) w.provide<SocialLinks>(links);
        w.resources().addScene("Launch", scene);
        const LoadResult r = w.loadSceneNow("Launch");
        EXPECT_TRUE(r.ok()) << r.error;
        social = SocialManager::instance();
        // The sound needs its entry in the AudioManager before the first click, and that manager
        // exists only once the scene has loaded.
        AudioManager::instance()->SetSoundData("button", enumSoundType::SE, false, 0.7f, false);
        // Gives the components their first frame, so tests see the state after start-up.
        run.frame();
    }
    int buttonSounds() const {
        int n = 0;
        // The recorder keeps other actions for a clip as well, so only Play events count as a
        // button sound.
        for (const auto& e : out.eventsOf("button"))
            if (e.action == RecordingAudioOutput::Action::Play) ++n;
        return n;
    }
    // The object and its Sprite must exist, as the result of neither lookup is checked.
    std::string sprite(const char* path) {
        return w.find(path)->getComponent<Sprite>()->spriteName();
    }
};

}  // namespace

TEST(SocialManager, StartUpTakesOverTheSceneLinksAndClearsThePerPlatformOnes) {
    LinkWorld t;
    ASSERT_TRUE(t.social);
    EXPECT_EQ(t.social->StoreUrl, kStore);
    EXPECT_EQ(t.social->TwitterUrl, kTwitter);
    EXPECT_EQ(t.social->LineUrl, kLine);
    // The six per-platform fields must be empty afterwards, those of the platform not in use
    // included.
    for (const std::string* s :
         {&t.social->Android_StoreUrl, &t.social->Android_TwitterUrl, &t.social->Android_LineUrl,
          &t.social->iOS_StoreUrl, &t.social->iOS_TwitterUrl, &t.social->iOS_LineUrl})
        EXPECT_TRUE(s->empty());
    EXPECT_TRUE(t.w.log().contains("SocialManager_Start"));
}

TEST(SocialManager, OpenSnsOpensThePageOfItsKeyAfterTheClickLineAndTheButtonSound) {
    struct Case {
        std::optional<std::string> key;
        std::string opens;  // "" for nothing
        bool zelvoLine;
    };
    // Keys match exactly, so "twitter" opens nothing. "Mail" and "ZelvoGame" lead to the same page
    // when no links are provided, and differ only in the extra log line.
    const Case cases[] = {
        {"Twitter", kTwitter, false},
        {"Line", kLine, false},
        {"Store", kStore, false},
        {"Mail", SocialLinks::kMakerStorePage, false},
        {"ZelvoGame", SocialLinks::kMakerStorePage, true},
        {"Help", "", false},
        {"twitter", "", false},
        {"", "", false},
        {std::nullopt, "", false},
    };
    for (const Case& c : cases) {
        // A new world for every key, so the sound and address counts start from zero.
        LinkWorld t;
        const std::string what = c.key.value_or("(none)");
        t.social->OpenSns(c.key);
        EXPECT_TRUE(t.w.log().contains("OpenSns:Click")) << what;
        // Keys that open nothing still play the sound: the click is acknowledged before the key is
        // looked at.
        EXPECT_EQ(t.buttonSounds(), 1) << what;
        EXPECT_EQ(t.device.openedUrls(),
                  c.opens.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opens})
            << what;
        EXPECT_EQ(t.w.log().contains("ZelvoGame:Click"), c.zelvoLine) << what;
        EXPECT_EQ(t.w.log().errorCount(), 0) << what;
    }
}

TEST(SocialManager, LinkButtonsReachItByTagWithTheKeyAsTheirFirstArgument) {
    LinkWorld t;
    EXPECT_TRUE(tapObject(t.w, "UI Root/LineButton"));
    // The button's strArrArg holds "Line", which arrives as the first argument and selects the
    // Line page.
    EXPECT_EQ(t.device.openedUrls(), (std::vector<std::string>{kLine}));
    t.social->OpenSns(Args{});  // a list without a key reads as a missing key
    EXPECT_EQ(t.device.openedUrls().size(), 1u) << "opens nothing";
    // One sound from the tap and one from the call without a key.
    EXPECT_EQ(t.buttonSounds(), 2);
    EXPECT_EQ(t.w.log().errorCount(), 0);
}

TEST(SocialManager, ProvidedLinksReplaceTheMakersPagesAndFillLinksTheSceneLeftEmpty) {
    SocialLinks links;
    links.contactPage = "https://maker.example/contact";
    links.gameCatalogue = "https://maker.example/games";
    links.storePage = "https://store.example/gentou";
    // The scene sets its own Twitter link, which takes precedence, so this page must not be
    // opened. No Line page is set in either place.
    links.twitterPage = "https://twitter.example/unused";
    const std::string scene = R"({"objects": [
      {"name": "SocialManager", "components": [{"type": "SocialManager",
        "Android_TwitterUrl": "https://twitter.com/gentou_game"}]},
      {"name": "AudioManager", "components": [{"type": "AudioManager"}]}]})";
    LinkWorld t(&links, scene.c_str());
    for (const char* key : {"Mail", "ZelvoGame", "Store", "Twitter", "Line"})
        t.social->OpenSns(std::string(key));
    // Five keys give four pages, in the order asked: Mail, ZelvoGame and Store from the provided
    // links, Twitter from the scene, and nothing for Line.
    EXPECT_EQ(t.device.openedUrls(),
              (std::vector<std::string>{
                  "https://maker.example/contact", "https://maker.example/games",
                  "https://store.example/gentou", "https://twitter.com/gentou_game"}));
    EXPECT_EQ(t.w.log().errorCount(), 0) << "a page left unset is a setting, not a fault";
    EXPECT_TRUE(t.w.log().contains("no page set for this link"));
}

TEST(SocialManager, ALinkThatIsNotAWebOrMailLinkIsRefusedAndLogged) {
    // The json delimiter is needed because the text contains a parenthesis followed by a quote, in
    // alert(1)", which would end a plain raw string right there.
    const std::string scene = R"json({"objects": [
      {"name": "SocialManager", "components": [{"type": "SocialManager",
        "Android_TwitterUrl": "javascript:alert(1)", "Android_LineUrl": "file:///etc/passwd"}]},
      {"name": "AudioManager", "components": [{"type": "AudioManager"}]}]})json";
    LinkWorld t(nullptr, scene.c_str());
    t.social->OpenSns(std::string("Twitter"));
    t.social->OpenSns(std::string("Line"));
    EXPECT_TRUE(t.device.openedUrls().empty());
    // One error for each refused link; the log line also carries the link's text, so bad scene
    // data can be traced.
    EXPECT_EQ(t.w.log().errorCount(), 2);
    EXPECT_TRUE(t.w.log().contains("javascript:alert(1)"));
}

TEST(SocialManager, TheEndingsReviewButtonOpensTheStorePageOnceAndThenShowsItIsSpent) {
    LinkWorld t;
    // The whole path is used: the tap hits the collider, the button finds the manager by its tag
    // and sends it EndingReview.
    EXPECT_TRUE(tapObject(t.w, "UI Root/Review/btn"));
    EXPECT_EQ(t.device.openedUrls(), (std::vector<std::string>{kStore}));
    EXPECT_EQ(t.buttonSounds(), 1);
    EXPECT_EQ(t.social->goReviewAfter.get(), t.w.find("UI Root/Review"));
    EXPECT_EQ(t.sprite("UI Root/Review/btn"), "Button_review_off");
    EXPECT_EQ(t.sprite("UI Root/Review/moji"), "Text_review2");
    // Switching off the collider is what makes the button one-shot: the second tap hits nothing,
    // so the address list stays at one.
    EXPECT_FALSE(t.w.find("UI Root/Review/btn")->getComponent<BoxCollider>()->enabled());
    EXPECT_FALSE(tapObject(t.w, "UI Root/Review/btn")) << "the button no longer reacts";
    EXPECT_EQ(t.device.openedUrls().size(), 1u);
}

TEST(SocialManager, ASecondManagerLeavesTheFirstInstancesLinksInUse) {
    LinkWorld t;
    SceneObject* later = t.w.createObject("SocialManager2");
    auto* dup = later->addComponent<SocialManager>();
    EXPECT_TRUE(dup->isDestroyed());
    // The duplicate has no links of its own, so if it had replaced the first, no store page would
    // open here.
    t.social->OpenSns(std::string("Store"));
    EXPECT_EQ(t.device.openedUrls(), (std::vector<std::string>{kStore}));
}

TEST(SocialManager, WithoutADeviceNothingOpensAndNothingBreaks) {
    // A bare world with neither device nor AudioManager, so the calls must cope with both missing.
    World w;
    auto* social = w.createObject("SocialManager")->addComponent<SocialManager>();
    social->OpenSns(std::string("Mail"));
    social->EndingReview();
    EXPECT_EQ(w.log().errorCount(), 0);
    // The two calls leave two warnings and no error: a missing device is reported but tolerated.
    EXPECT_EQ(w.log().count(LogLevel::Warning), 2);
}
