#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AlphaTween.h"
#include "platform/ui/Label.h"
#include "scenes/OpTypingText.h"
#include "scenes/Opening.h"
#include "services/lib/BtnMng.h"
#include "tests/scenes/SceneTestWorld.h"

using platform::Color32;
using platform::SceneObject;

namespace {

constexpr const char* kTap = "UI Root/Tap";
constexpr const char* kLabel = "UI Root/MiddleObj/OpTextLabel";
constexpr Color32 kRed{255, 0, 0, 255};
constexpr Color32 kWhite{255, 255, 255, 255};

// One line of an opening table: text, colour, control word and speed; nullopt leaves the cell
// absent (a row that stops before it).
struct Line {
    std::optional<std::string> text;
    std::optional<std::string> colour = std::string("2");
    std::optional<std::string> control = std::string("Next");
    std::optional<std::string> speed = std::string();
};

// The sixteen-column layout the table compiler writes: every cell followed by a comma, CR LF.
// A row is cut short at its first absent cell, as the reader would then see it.
std::string openingTable(const std::vector<Line>& lines) {
    std::string text =
        "text,speaker,face,pose,hand,save,control,effect,se,speed,portrait2,still,bg,music,prompt,"
        "chartab,\r\n";
    for (const Line& l : lines) {
        std::vector<std::optional<std::string>> cells(16, std::string());
        cells[Opening::kTextColumn] = l.text;
        cells[Opening::kColourColumn] = l.colour;
        cells[Opening::kControlColumn] = l.control;
        cells[Opening::kSpeedColumn] = l.speed;
        for (const auto& cell : cells) {
            if (!cell) break;
            text += *cell + ",";
        }
        text += "\r\n";
    }
    return text;
}

struct OpeningWorld : SceneTestWorld {
    explicit OpeningWorld(const std::vector<Line>& lines) {
        w.resources().addText("CSV/Opening", openingTable(lines));
        w.resources().addScene("Game", R"({"objects": [{"name": "GameRoot"}]})");
        enter("Opening");
    }
    Opening* opening() const { return find("SceneManager")->getComponent<Opening>(); }
    OpTypingText* typer() const { return opening()->ttOpTypingText.get(); }
    platform::Label* label() const { return find(kLabel)->getComponent<platform::Label>(); }
    std::string text() const { return label()->text(); }
    bool tapShown() const { return find(kTap) != nullptr; }
    // Steps until the tap area shows, at most `seconds`.
    bool untilTap(double seconds = 10.0) {
        return run.until([&] { return tapShown(); }, seconds);
    }
    bool untilTyping(double seconds = 5.0) {
        return run.until([&] { return typer() && typer()->bAnimeStatus; }, seconds);
    }
};

}  // namespace

// "AB@C" at 0.1 s a character (every 4th frame of 1/32 s): one character at a time, "@" as a
// line break, and the tap area one interval after the last character.
TEST(Opening, TypesOneCharacterAtATimeAndShowsTheTapOneIntervalLater) {
    OpeningWorld t({{"AB@C", "2", ""}});
    EXPECT_FALSE(t.typer()) << "a second of music before the first line";
    std::vector<std::string> shown;
    std::vector<uint64_t> frames;
    uint64_t tapFrame = 0;
    for (int i = 0; i < 80 && !tapFrame; ++i) {
        t.run.frame();
        if (t.text() != (shown.empty() ? "" : shown.back())) {
            shown.push_back(t.text());
            frames.push_back(t.w.frameCount());
        }
        if (t.tapShown()) tapFrame = t.w.frameCount();
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"A", "AB", "AB\n", "AB\nC"}));
    ASSERT_EQ(frames.size(), 4u);
    for (size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i] - frames[i - 1], 4u) << i;
    EXPECT_EQ(tapFrame - frames.back(), 4u) << "one interval after the last character";
    EXPECT_EQ(t.opening()->strOpLoadText.at(1, 0), std::optional<std::string_view>("AB\nC"))
        << "the line break is written back";
    EXPECT_FALSE(t.typer()->bAnimeStatus);
}

TEST(Opening, AFrameLongerThanTheIntervalStillAddsOneCharacter) {
    OpeningWorld t({{"あいうえ", "2", ""}});
    t.run.seconds(1.0);
    std::vector<std::string> shown;
    for (int i = 0; i < 4; ++i) {
        t.w.step(0.5f);
        shown.push_back(t.text());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"あ", "あい", "あいう", "あいうえ"}));
}

// The speed column sets the interval; a line that may be hurried drops to 0.01 s when it is
// shown again while it types, and the last line's tap hurries it whatever its speed.
TEST(Opening, SpeedColumnSetsTheIntervalAndOnlyNormalLinesHurry) {
    struct Case {
        std::optional<std::string> speed;
        float interval;
        bool hurries;
    };
    const Case cases[] = {
        {std::string("High"), Opening::kHighInterval, false},
        {std::string("Low"), Opening::kLowInterval, false},
        {std::string("normal"), Opening::kNormalInterval, true},
        {std::string(), Opening::kNormalInterval, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed.value_or("(absent)"));
        OpeningWorld t({{"一二三四五六七八", "2", "", c.speed}});
        ASSERT_TRUE(t.untilTyping());
        EXPECT_FLOAT_EQ(t.typer()->fIntervalQ, c.interval);
        EXPECT_EQ(t.opening()->bChangeSpeed, c.hurries);
        t.opening()->ctrlOpText(1);
        EXPECT_FLOAT_EQ(t.typer()->fIntervalQ, c.hurries ? Opening::kHurryInterval : c.interval);
        EXPECT_NE(t.text(), "") << "showing the typing row again does not restart it";
        t.opening()->setEndOpText({"1", "0"});
        EXPECT_FLOAT_EQ(t.typer()->fIntervalQ, Opening::kHurryInterval);
        EXPECT_EQ(t.w.sceneName(), "Opening");
        ASSERT_TRUE(t.untilTap());
    }
}

// Taps step through the rows; "1" turns the text red, "2" white, anything else keeps the row
// before's colour.
TEST(Opening, ColourColumnTurnsTheTextRedOrWhiteAndOtherwiseKeepsIt) {
    OpeningWorld t({{"a", "1"}, {"b", "x"}, {"c", "2"}, {"d", std::string()}, {"e", "1", ""}});
    const Color32 expected[] = {kRed, kRed, kWhite, kWhite, kRed};
    for (int row = 1; row <= 5; ++row) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(t.untilTap());
        EXPECT_EQ(t.label()->color(), expected[row - 1]);
        auto* button = t.find(kTap)->getComponent<MyLib::BtnMng>();
        if (row < 5) {
            EXPECT_EQ(button->strFuncName, "setNextOpText");
            EXPECT_EQ(button->strArrArg, (platform::Args{std::to_string(row + 1)}));
        } else {
            EXPECT_EQ(button->strFuncName, "setEndOpText");
            EXPECT_EQ(button->strArrArg, (platform::Args{"5", "0"}));
        }
        ASSERT_TRUE(t.tap(kTap));
        EXPECT_FALSE(t.tapShown()) << "hidden until the next row is typed";
    }
    EXPECT_EQ(t.plays("button"), 5);
}

// After the last row: the text and the music fade for 3 s, every sound slot is freed and the
// Game scene follows through the loading scene; the store and the stage number stay.
TEST(Opening, TheLastTapLeadsToTheGameThreeSecondsLaterWithEverySoundGone) {
    OpeningWorld t({{"一", "2"}, {"二", "2", ""}});
    t.app->iChallengeStgNum = 1;
    t.store.setInt("ClearStgNum", 0);
    EXPECT_TRUE(t.playing("saiban"));
    const SoundClass* music = AudioManager::instance()->findSlot("saiban");
    ASSERT_TRUE(music);
    EXPECT_TRUE(music->ASource->loop());
    EXPECT_FLOAT_EQ(music->ASource->volume(), Opening::kMusicVolume);
    ASSERT_TRUE(t.untilTap());
    ASSERT_TRUE(t.tap(kTap));
    ASSERT_TRUE(t.untilTap());
    ASSERT_TRUE(t.tap(kTap));
    const double end = t.w.time();
    EXPECT_FALSE(t.find("UI Root/TyperManager"));
    EXPECT_FALSE(t.opening()->ttOpTypingText);
    auto* fade = t.find(kLabel)->getComponent<platform::AlphaTween>();
    EXPECT_TRUE(fade->isPlaying());
    EXPECT_FLOAT_EQ(fade->duration(), Opening::kEndFadeSeconds);
    t.run.seconds(2.5);
    EXPECT_EQ(t.w.sceneName(), "Opening");
    EXPECT_LT(AudioManager::instance()->findSlot("saiban")->ASource->volume(),
              Opening::kMusicVolume / 4)
        << "the music fades with the text";
    ASSERT_TRUE(t.until("Game", 2.0));
    EXPECT_NEAR(t.w.time() - end, Opening::kEndFadeSeconds, 0.2);
    EXPECT_TRUE(t.w.log().contains("Load Start => Game"));
    EXPECT_EQ(AudioManager::instance()->usedSlotCount(), 0);
    EXPECT_EQ(t.app->iChallengeStgNum, 1);
    EXPECT_EQ(t.storeKeys(), keys({{"ClearStgNum", 0}}));
    EXPECT_EQ(t.w.log().errorCount(), 0);
}

// The reader drops an empty last field, so a row written without its control cell reads it as
// absent; so does an unknown word. Either would keep the previous binding and show the row
// again on every tap: both end the opening there instead.
TEST(Opening, ARowWithoutAKnownControlWordIsTheLastLineInsteadOfRepeating) {
    for (const std::optional<std::string>& control :
         {std::optional<std::string>(), std::optional<std::string>("Nxt")}) {
        SCOPED_TRACE(control.value_or("(absent)"));
        OpeningWorld t({{"一"}, {"二", "2", control, std::nullopt}, {"三", "2", ""}});
        ASSERT_TRUE(t.untilTap());
        ASSERT_TRUE(t.tap(kTap));
        ASSERT_TRUE(t.untilTap());
        EXPECT_EQ(t.text(), "二");
        EXPECT_EQ(t.find(kTap)->getComponent<MyLib::BtnMng>()->strFuncName, "setEndOpText");
        EXPECT_EQ(t.w.log().errorCount(), 1);
        ASSERT_TRUE(t.tap(kTap));
        ASSERT_TRUE(t.until("Game", 5.0)) << "row 3 is never shown";
    }
}

// A "Next" on the table's last row has no row to go to.
TEST(Opening, NextOnTheLastRowEndsTheOpening) {
    OpeningWorld t({{"一"}});
    ASSERT_TRUE(t.untilTap());
    EXPECT_EQ(t.find(kTap)->getComponent<MyLib::BtnMng>()->strFuncName, "setEndOpText");
    ASSERT_TRUE(t.tap(kTap));
    EXPECT_TRUE(t.until("Game", 5.0));
}

// The fade between two rows takes the text to nothing; every row must come up readable again,
// also one whose colour code changes nothing and one after a colour that lost its alpha.
TEST(Opening, EveryRowStartsReadableWhateverTheFadeLeft) {
    OpeningWorld t({{"一", "1"}, {"二", "x"}, {"三", "x"}, {"四", "2", ""}});
    auto* fade = t.find(kLabel)->getComponent<platform::AlphaTween>();
    for (int row = 1; row <= 4; ++row) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(t.untilTyping());
        EXPECT_FLOAT_EQ(t.label()->effectiveAlpha(), 1.0f);
        EXPECT_EQ(t.label()->color(), row < 4 ? kRed : kWhite);
        ASSERT_TRUE(t.untilTap());
        ASSERT_TRUE(t.tap(kTap));
        if (row == 4) break;
        t.run.seconds(0.9);
        EXPECT_LT(fade->alphaFactor(), 0.05f) << "the row fades out before the next";
        if (row == 2) {
            Color32 faded = t.label()->color();
            faded.a = 0;
            t.label()->setColor(faded);
        }
    }
}

TEST(Opening, ARowWithoutTextStillShowsTheTapArea) {
    OpeningWorld t({{"一"}, {""}, {"三", "2", ""}});
    ASSERT_TRUE(t.untilTap());
    ASSERT_TRUE(t.tap(kTap));
    ASSERT_TRUE(t.untilTap(2.0)) << "nothing to type, so the tap area shows at once";
    ASSERT_TRUE(t.tap(kTap));
    ASSERT_TRUE(t.untilTap());
    EXPECT_EQ(t.text(), "三");
}

// A table without a single line (or none at all) must not leave the player on a black screen.
TEST(Opening, WithoutAnyLineTheOpeningGoesOnToTheGame) {
    OpeningWorld t({});
    EXPECT_TRUE(t.until("Game", 6.0));
    EXPECT_TRUE(t.w.log().contains("the opening table has no row 1"));
}

// The game's own table plays to its end.
TEST(Opening, TheGamesOpeningTablePlaysToTheGame) {
    SceneTestWorld t;
    t.w.resources().addScene("Game", R"({"objects": [{"name": "GameRoot"}]})");
    t.enter("Opening");
    int taps = 0;
    const bool reached = t.run.until(
        [&] {
            if (t.w.sceneName() != "Opening") return t.w.sceneName() == "Game";
            if (t.find(kTap) && t.tap(kTap)) ++taps;
            return false;
        },
        120.0);
    EXPECT_TRUE(reached);
    EXPECT_GE(taps, 2);
    EXPECT_EQ(t.w.log().errorCount(), 0);
}

TEST(Opening, ResetAlphaMakesTheTextOpaqueWhite) {
    OpeningWorld t({{"一", "1", ""}});
    ASSERT_TRUE(t.untilTap());
    EXPECT_EQ(t.label()->color(), kRed);
    t.find("SceneManager")->sendMessage("resetAlpha");
    EXPECT_EQ(t.label()->color(), kWhite);
}
