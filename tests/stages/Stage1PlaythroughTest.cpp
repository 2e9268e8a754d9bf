// Stage 1 played from the title as a player plays it, on the shipped data, by the routes in
// data/routes (the autoplayer replays the same files).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/StgBase.h"
#include "platform/ads/AdSettings.h"
#include "platform/core/World.h"
#include "platform/ui/Sprite.h"
#include "tests/stages/PlayWorld.h"

namespace fs = std::filesystem;

namespace {

using Expected = std::map<std::string, std::string>;

// What the store must hold at each mark of the stage's route ("" = absent).
const std::map<std::string, Expected> kAtMark = {
    {"classroom",
     {{"Start", "1"},
      {"Talk1", "1"},
      {"Talk10", "10"},
      {"Chara1", "1"},
      {"Bg", "1"},
      {"Step", "1"}}},
    {"items", {{"Item1", "1"}, {"Item2", "2"}, {"Talk11", ""}}},
    {"question",
     {{"ThinkKyousitu1", "1"},
      {"Talk11", "11"},
      {"Talk12", "12"},
      {"Talk22", "22"},
      {"Talk42", "42"},
      {"PlaceButton2", ""}}},
    {"answered",
     {{"PlaceButton2", "2"},
      {"Talk63", "63"},
      {"Talk79", "79"},
      {"Step", "2"},
      {"Chara2", "2"},
      {"Talk55", ""}}},
    {"corridor",
     {{"FirstPlace2", "2"},
      {"PlaceButton3", "3"},
      {"Talk89", "89"},
      {"Talk119", "119"},
      {"Step", "3"},
      {"Bg", "2"},
      {"Talk1", "1"}}},
    {"gym", {{"FirstPlace3", "3"}, {"Talk127", "127"}, {"Step", "4"}, {"Bg", "3"}}},
};

// Checks the store at each mark; a test may stop the route at one.
MarkChecks storeChecks(PlayWorld& p, std::string stop) {
    // The lambda holds the world by reference, so the returned checks must not outlive it. A mark
    // that has no entry in the table passes without a check, and a mismatch does not end the loop,
    // so one run reports every wrong key of a mark.
    auto check = [&p](const std::string& mark) {
        if (auto it = kAtMark.find(mark); it != kAtMark.end()) {
            for (const auto& [key, value] : it->second) {
                EXPECT_EQ(p.value(key), value) << "at " << mark << ": " << key;
            }
        }
    };
    // An empty stop names no mark, so the route runs through to its end.
    return {check, std::move(stop), {}};
}

// Owns one fresh directory and deletes it with all its content at the end of the scope. A copy
// would delete the same path a second time, so keep a single instance per test.
struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp writes the unique name over the six X in place, so it needs a writable string
        // and not a literal.
        std::string tmpl = (fs::temp_directory_path() / "gentou-play-XXXXXX").string();
        path = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        // With an error code remove_all reports a failed removal there instead of throwing out of
        // the destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

}  // namespace

TEST(Stage1Playthrough, ANewGameFromTheTitleClearsStageOne) {
    PlayWorld p;
    MarkChecks marks = storeChecks(p, "");
    // std::ref lets the player call this very object. A copy would gather the reached marks in
    // itself and leave the list compared below empty.
    p.player.onMark = std::ref(marks);
    std::string error;
    ASSERT_TRUE(p.play("new-game", error)) << error;
    ASSERT_TRUE(p.play("stg1", error)) << error;
    // Comparing the whole list also catches a mark that was skipped, repeated or reached out of
    // order, which the checks at the single marks cannot notice.
    EXPECT_EQ(marks.reached, (std::vector<std::string>{"classroom", "items", "question", "answered",
                                                       "corridor", "gym"}));
    EXPECT_EQ(p.w().sceneName(), "GameResult");
    EXPECT_EQ(p.value("ClearStgNum"), "1");
    EXPECT_EQ(p.value("ChallengeStgNum"), "2");
    EXPECT_EQ(p.value("Start"), "") << "a cleared stage is not resumed";
    EXPECT_EQ(p.value("Talk147"), "147");
    // The gauge starts full: 1.0 - 2 * 0.05 = 0.9. The store hands out text, so it is parsed
    // first, and the float comparison allows for rounding.
    EXPECT_FLOAT_EQ(std::stof(p.value("Power")), 0.9f) << "two moves at 0.05";

    // On through the result to the intro card of stage 2.
    ASSERT_TRUE(p.player.tapWhenTappable("UI Root/NextButton"));
    ASSERT_TRUE(p.player.untilScene("GameStart"));
    EXPECT_EQ(p.value("ChallengeStgNum"), "2");
    EXPECT_EQ(p.value("Talk147"), "147") << "the result and the card write nothing";
    platform::SceneObject* card = p.w().find("UI Root/MiddleObj/StageTitle");
    // A missing card and a card without a sprite both end as null, so the assertion below reports
    // either one instead of the test crashing.
    auto* sprite = card ? card->getComponent<platform::Sprite>() : nullptr;
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->spriteName(), "start_2");
    EXPECT_EQ(p.errors(), std::vector<std::string>{});
}

TEST(Stage1Playthrough, SpendingThePowerOnMovesEndsInTheGameOver) {
    PlayWorld p;
    std::string error;
    ASSERT_TRUE(p.play("new-game", error)) << error;
    // Set only after the new-game route, so it sees the marks of the game-over route alone.
    // Returning true lets the route go on, returning false stops it.
    p.player.onMark = [&](const std::string& mark) {
        StgBase* s = p.stage();
        // The fatal ASSERT macros need a function returning void. This lambda returns bool, so it
        // notes the failure and leaves by hand.
        EXPECT_NE(s, nullptr) << mark;
        if (!s) return false;
        if (mark == "offered") {
            EXPECT_FLOAT_EQ(std::stof(p.value("Power")), 0.3f);
            EXPECT_TRUE(s->bAdOrvidVideo) << "the band offers the video";
            EXPECT_FALSE(s->bDead);
        } else if (mark == "declined") {
            // One move's cost below the offered mark: 0.3 - 0.05 = 0.25.
            EXPECT_FLOAT_EQ(std::stof(p.value("Power")), 0.25f);
            EXPECT_FALSE(s->bAdOrvidVideo);
            EXPECT_EQ(p.w().find("OrvidAdsPopUp(Clone)"), nullptr) << "the pop-up is gone";
            EXPECT_FALSE(s->bDead || s->bGameOverTextStart)
                << "declining in the band costs nothing";
        } else if (mark == "empty") {
            EXPECT_FLOAT_EQ(std::stof(p.value("Power")), 0.0f);
            // Being dead and playing the game-over row are separate states: the first is set as
            // soon as the gauge is empty, the second waits for the answer to the offer.
            EXPECT_TRUE(s->bDead);
            EXPECT_TRUE(s->bAdOrvidVideo) << "the zero offer stands";
            EXPECT_FALSE(s->bGameOverTextStart) << "the offer holds the game over back";
            EXPECT_EQ(p.value("Talk150"), "");
        } else if (mark == "spent") {
            // Gauge and dead flag are the same as at the empty mark. What declining changes is the
            // offer, the game-over flag and the saved row 150.
            EXPECT_FLOAT_EQ(std::stof(p.value("Power")), 0.0f);
            EXPECT_TRUE(s->bDead);
            EXPECT_FALSE(s->bAdOrvidVideo);
            EXPECT_TRUE(s->bGameOverTextStart) << "declining at zero plays the game-over row";
            EXPECT_EQ(p.value("Talk150"), "150");
        }
        return true;
    };
    ASSERT_TRUE(p.play("stg1-gameover", error)) << error;
    EXPECT_EQ(p.w().sceneName(), "GameOver");
    EXPECT_EQ(p.value("ClearStgNum"), "0");
    EXPECT_EQ(p.errors(), std::vector<std::string>{});
}

TEST(Stage1Playthrough, WatchingTheOfferedVideoAtZeroRefillsTheGaugeAndPlayGoesOn) {
    PlayWorld p;
    std::string error;
    ASSERT_TRUE(p.play("new-game", error)) << error;
    // Stops the route at the empty mark with the zero offer still open, so play is expected to
    // return false on the next line.
    p.player.onMark = [](const std::string& mark) { return mark != "empty"; };
    EXPECT_FALSE(p.play("stg1-gameover", error));
    StgBase* s = p.stage();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->bDead && s->bAdOrvidVideo);

    ASSERT_TRUE(p.player.tapWhenTappable("OrvidAdsPopUp(Clone)/btn"));
    // The simulated video plays for its length; then the reward and its pop-up.
    p.run.seconds(platform::AdSettings::kDefaultVideoSeconds + 1.0);
    EXPECT_FLOAT_EQ(std::stof(p.value("Power")), 0.3f) << "the refill is saved";
    // Gives -1 when the object or its sprite is missing, so the comparison with 0.3 fails plainly
    // instead of reading through a null pointer.
    auto fill = [&](const char* name) {
        platform::SceneObject* o = p.w().find(name);
        auto* sprite = o ? o->getComponent<platform::Sprite>() : nullptr;
        return sprite ? sprite->fillAmount() : -1.0f;
    };
    // The gauge on screen is checked apart from the stored value, since one could be refilled
    // without the other.
    EXPECT_FLOAT_EQ(fill("Exp"), 0.3f);
    EXPECT_FALSE(s->bDead || s->bAdOrvidVideo || s->bGameOverTextStart);
    ASSERT_TRUE(p.player.tapWhenTappable("OrvidAdsPopUpComp(Clone)/btn"));

    // She walks on with the refill: the next move costs 0.05 and plays no game over.
    ASSERT_TRUE(p.player.tapWhenTappable("MoveMenuButton"));
    ASSERT_TRUE(p.player.tapWhenTappable("Place2"));
    p.run.seconds(1.5);
    // 0.3 - 0.05 = 0.25, counted from the refill and not from the empty gauge.
    EXPECT_FLOAT_EQ(std::stof(p.value("Power")), 0.25f);
    EXPECT_FALSE(s->bDead || s->bGameOverTextStart);
    EXPECT_TRUE(s->bAdOrvidVideo) << "0.25 lies in the band: offered again";
    EXPECT_EQ(p.value("Talk150"), "");
    EXPECT_EQ(p.w().sceneName(), "Game");
    EXPECT_EQ(p.errors(), std::vector<std::string>{});
}

TEST(Stage1Playthrough, QuittingMidStageResumesAtTheLastSavePoint) {
    // Declared before both worlds and therefore destroyed after them, so the directory is there
    // for as long as a world uses the save file.
    TempDir dir;
    const fs::path file = dir.path / "save.json";
    {
        PlayWorld p(file);
        MarkChecks marks = storeChecks(p, "corridor");
        p.player.onMark = std::ref(marks);
        std::string error;
        ASSERT_TRUE(p.play("new-game", error)) << error;
        // The false result is the wanted one: the checks stop the route at the corridor, before
        // the gym and the end of the stage.
        EXPECT_FALSE(p.play("stg1", error)) << "stopped at the corridor";
        EXPECT_EQ(marks.reached.back(), "corridor");
        EXPECT_EQ(p.errors(), std::vector<std::string>{});
    }  // the player quits: the game is gone, the store file stays

    // A second world on the same file starts with only what the first one stored, so everything
    // expected below must have come through the save.
    PlayWorld p(file);
    std::string error;
    ASSERT_TRUE(p.player.untilScene("Title")) << p.w().sceneName();
    ASSERT_TRUE(p.player.tapWhenTappable("UI Root/Panel01/StartButton"));
    ASSERT_TRUE(p.player.untilScene("Game"));
    p.run.frame();
    StgBase* s = p.stage();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->iFirstStartFlg, 1);
    EXPECT_EQ(s->iNowBg, 2) << "back at the corridor";
    EXPECT_EQ(s->strThinkStatus, "Step3");
    EXPECT_EQ(s->listItem, (std::vector<std::string>{"Item1", "Item2"}));
    EXPECT_TRUE(s->bPlaceButton3);
    EXPECT_TRUE(s->bFirstShowPlace2) << "the corridor's first talk is not played again";
    EXPECT_EQ(s->goHelp.get(), nullptr);

    // The earlier checks were bound to the world that is gone, so the resumed run needs its own.
    // The empty stop lets it play to the end.
    MarkChecks marks = storeChecks(p, "");
    p.player.onMark = std::ref(marks);
    // The third argument takes up the route behind the corridor mark, which is why the list of
    // reached marks holds the gym alone.
    ASSERT_TRUE(p.play("stg1", error, "corridor")) << error;
    EXPECT_EQ(marks.reached, std::vector<std::string>{"gym"});
    EXPECT_EQ(p.w().sceneName(), "GameResult");
    EXPECT_EQ(p.value("ClearStgNum"), "1");
    EXPECT_EQ(p.errors(), std::vector<std::string>{});
}
