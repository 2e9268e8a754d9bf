#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "GameTestWorld.h"

using namespace platform;

namespace {

// The Game scene with an idle stage and the typewriter awake, ready for a line.
struct TyperWorld : GameTestWorld {
    TypingText* tt = nullptr;
    TyperWorld() {
        setTables(1, stageTable({}));
        enter(1);
        gm()->TyperManager->setActive(true);
        run.frame();  // the typewriter's first frame: it finds its GameManager
        tt = typer();
    }
    void type(const std::string& line, float interval) {
        tt->fIntervalQ = interval;
        tt->strMessageText = line;
    }
};

}  // namespace

TEST(TypingText, TypesOneCharacterAnIntervalApartAndEndsOneIntervalAfterTheLast) {
    TyperWorld t;
    t.type("AB@C", 0.1f);
    std::map<int, std::string> changes;
    int endFrame = 0;
    std::string last;
    for (int frame = 1; frame <= 30 && endFrame == 0; ++frame) {
        t.run.frame();
        if (t.shownText() != last) changes[frame] = last = t.shownText();
        if (t.tt->strMessageText.empty())
            endFrame = frame;
        else
            EXPECT_EQ(t.tt->bAnimeStatus, frame >= 4)
                << "typing from the first character, frame " << frame;
    }
    // 0.1 s at 1/32 s a frame: a character every 4th frame; "@" is a line break.
    EXPECT_EQ(changes,
              (std::map<int, std::string>{{4, "A"}, {8, "AB"}, {12, "AB\n"}, {16, "AB\nC"}}));
    EXPECT_EQ(endFrame, 20);
    EXPECT_FALSE(t.tt->bAnimeStatus);
    EXPECT_FALSE(t.tt->bAnimeStatusFirstLoad);
    EXPECT_EQ(t.tt->iTextQLen, 0);
    EXPECT_TRUE(t.tt->strViewText.empty());
    EXPECT_TRUE(t.tap()->activeSelf()) << "a plain line shows the tap area";
}

TEST(TypingText, AddsAtMostOneCharacterPerFrameHoweverLongTheFrame) {
    TyperWorld t;
    t.type("ABCD", 0.1f);
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        t.w.step(0.5f);
        seen.push_back(t.shownText());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "AB", "ABC"}));
}

TEST(TypingText, CountsCodePointsNotBytes) {
    struct Case {
        std::string line;
        std::vector<std::string> steps;
    };
    const Case cases[] = {
        {"アリス", {"ア", "アリ", "アリス"}},
        {"白@兎", {"白", "白\n", "白\n兎"}},
        // A broken sequence types byte by byte and never reads past the end.
        {"a\xE3\x81", {"a", "a\xE3", "a\xE3\x81"}},
        {"\x80z", {"\x80", "\x80z"}},
    };
    for (const Case& c : cases) {
        TyperWorld t;
        t.type(c.line, 0.01f);
        std::vector<std::string> seen;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            t.run.frame();
            seen.push_back(t.shownText());
        }
        EXPECT_EQ(seen, c.steps) << c.line;
        t.run.frame();
        EXPECT_TRUE(t.tt->strMessageText.empty())
            << c.line << ": ends one interval after its last character";
    }
}

TEST(TypingText, SpeedWordsHideTheTapAreaWhileTypingAndOnlyStgEndKeepsItHidden) {
    struct Case {
        const char* name;
        bool TypingText::*flag;
        bool tapAfter;
        bool flagAfter;
    };
    const Case cases[] = {
        {"High", &TypingText::bHighSpeed, true, false},
        {"Low", &TypingText::bLowSpeed, true, false},
        {"normal", &TypingText::bNormalSpeed, true, false},
        {"StgEnd", &TypingText::bStgEnd, false, true},
    };
    for (const Case& c : cases) {
        TyperWorld t;
        t.type("AB", 0.05f);
        t.tt->*c.flag = true;
        int frames = 0;
        while (!t.tt->strMessageText.empty() && frames++ < 40) {
            t.run.frame();
            if (!t.tt->strMessageText.empty()) {
                EXPECT_FALSE(t.tap()->activeSelf()) << c.name << " frame " << frames;
            }
        }
        EXPECT_EQ(t.shownText(), "AB") << c.name;
        EXPECT_EQ(t.tap()->activeSelf(), c.tapAfter) << c.name;
        EXPECT_EQ(t.tt->*c.flag, c.flagAfter) << c.name;
    }
}

TEST(TypingText, TimeLeftAtTheEndOfALineCountsForTheNextLine) {
    TyperWorld t;
    t.type("A", 0.01f);
    t.run.frames(2);  // "A", then the end one frame later with 1/32 s gathered
    ASSERT_TRUE(t.tt->strMessageText.empty());
    t.type("B", 0.1f);
    t.run.frames(2);
    EXPECT_EQ(t.shownText(), "A") << "not yet: 3/32 s gathered";
    t.run.frame();
    EXPECT_EQ(t.shownText(), "B") << "4/32 s gathered counting the carried 1/32 s";
}

TEST(TypingText, WithoutATalkWindowNothingTypes) {
    TyperWorld t;
    t.gm()->C_TalkObj.goParrent.reset();
    t.type("AB", 0.01f);
    t.run.frames(5);
    EXPECT_EQ(t.tt->strMessageText, "AB");
    EXPECT_EQ(t.tt->fSumTimeQ, 0.0f);
    EXPECT_FALSE(t.tt->bAnimeStatus);
}

// The typewriter keeps its place in the line: deep into a long one it still adds exactly the
// next character, a multi-byte one or a line break.
TEST(TypingText, KeepsItsPlaceDeepIntoALongLine) {
    TyperWorld t;
    std::string line;
    for (int i = 0; i < 3000; ++i) line += i % 7 == 6 ? "@" : "証";
    t.type(line + "z", 0.01f);
    t.run.frames(3000);
    std::string expected;
    for (int i = 0; i < 3000; ++i) expected += i % 7 == 6 ? "\n" : "証";
    EXPECT_EQ(t.shownText(), expected);
    EXPECT_EQ(t.tt->iTextQLen, 3000);
    t.run.frame();
    EXPECT_EQ(t.shownText(), expected + "z");
}

// Whatever else writes the talk label while a line types, the next character shows the
// typed text whole, as it did before that write.
TEST(TypingText, RewritesTheLabelWhenSomethingElseChangedIt) {
    for (const char* other : {"", "xy", "something longer"}) {
        TyperWorld t;
        t.type("ABCD", 0.01f);
        t.run.frames(2);
        ASSERT_EQ(t.shownText(), "AB");
        t.gm()->C_TalkObj.uilFullLabel->setText(other);
        t.run.frame();
        EXPECT_EQ(t.shownText(), "ABC") << other;
        t.run.frame();
        EXPECT_EQ(t.shownText(), "ABCD") << other;
    }
}
