// Stage 3 played as a player plays it, on the shipped data: on from stage 2's clear through its
// result and the intro card, to its clear, to its game over, and quit and resumed.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/GameManager.h"
#include "platform/core/World.h"
#include "platform/store/PreferenceStore.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Sprite.h"
#include "stages/investigation/Stg3.h"
#include "tests/stages/PlayWorld.h"

namespace {

using Expected = std::map<std::string, std::string>;

Stg3* stage3(PlayWorld& p) {
    platform::SceneObject* sm = p.w().find("SceneManager");
    return sm ? sm->getComponent<Stg3>() : nullptr;
}

// The one save point the store holds at each mark, and what else it must (not) hold.
struct AtMark {
    int savePoint;
    Expected keys;
};
const std::map<std::string, AtMark> kAtMark = {
    {"opening",
     {22,
      {{"Start", "1"},
       {"Bg", "3"},
       {"Step", "1"},
       {"FirstPlace3", "3"},
       {"Item6", "6"},
       {"Chara11", "11"},
       {"Chara13", "13"},
       {"PlaceButton2", "2"},
       {"PlaceButton3", "3"}}}},
    {"queen", {22, {{"Talk1Chara5", "1"}, {"Talk2Chara5", "1"}, {"PlaceButton4", ""}}}},
    {"classroom", {83, {{"FirstPlace1", "1"}, {"Bg", "1"}}}},
    {"teacher",
     {83,
      {{"Talk1Chara10", "1"},
       {"Talk2Chara10", "1"},
       {"Talk3Chara10", "1"},
       {"PlaceButton4", "4"}}}},
    {"library", {250, {{"FirstPlace4", "4"}, {"Item7", "7"}, {"Bg", "4"}, {"Chara12", "12"}}}},
    {"searched", {250, {{"Item8", "8"}, {"Item9", "9"}, {"ThinkTosyositu1", ""}}}},
    {"event",
     {258,
      {{"FirstPlace2", "2"},
       {"Step", "2"},
       {"Item10", "10"},
       {"Chara4", "4"},
       {"Chara9", ""},
       {"Event1", ""}}}},
    {"flashback", {282, {{"Event1", "1"}, {"Bg", "4"}}}},
    {"return", {366, {{"Bg", "4"}}}},
};

// The stage's save points the store holds.
std::vector<int> savePointsHeld(PlayWorld& p) {
    std::vector<int> out;
    for (int row : Stg3().iMaxSavePoint)
        if (p.has("Talk" + std::to_string(row))) out.push_back(row);
    return out;
}

// Checks the save point, the store and the gauge at each mark.
MarkChecks storeChecks(PlayWorld& p) {
    auto check = [&p](const std::string& mark) {
        if (auto it = kAtMark.find(mark); it != kAtMark.end()) {
            EXPECT_EQ(savePointsHeld(p), std::vector<int>{it->second.savePoint}) << "at " << mark;
            for (const auto& [key, value] : it->second.keys) {
                EXPECT_EQ(p.value(key), value) << "at " << mark << ": " << key;
            }
            // A save point writes the gauge rounded to hundredths.
            const float power = std::stof(p.value("Power"));
            EXPECT_NEAR(power * 100, std::round(power * 100), 1e-3) << "at " << mark;
        }
    };
    return {check, "", {}};
}

bool buttonsTakeTaps(PlayWorld& p) {
    GameManager* g = p.w().find("SceneManager")->getComponent<GameManager>();
    auto* c = g->goParrent->getComponent<platform::BoxCollider>();
    return c && c->enabled();
}

// Stage 3 begun as a player reaches it: stage 1, stage 2, each result and intro card.
void reachStageThree(PlayWorld& p) {
    std::string error;
    ASSERT_TRUE(p.play("new-game", error)) << error;
    ASSERT_TRUE(p.play("stg1", error)) << error;
    ASSERT_TRUE(p.play("next-stage", error)) << error;
    ASSERT_TRUE(p.play("stg2", error)) << error;
    ASSERT_TRUE(p.play("next-stage", error)) << error;
}

}  // namespace

TEST(Stage3Playthrough, FromStageTwosClearThroughEveryTopicTheLibraryAndTheEventToItsClear) {
    PlayWorld p;
    reachStageThree(p);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(p.value("ChallengeStgNum"), "3");
    EXPECT_EQ(p.value("Talk375"), "") << "the card wiped stage 2's keys";
    MarkChecks marks = storeChecks(p);
    p.player.onMark = std::ref(marks);
    std::string error;
    ASSERT_TRUE(p.play("stg3", error)) << error;
    EXPECT_EQ(marks.reached,
              (std::vector<std::string>{"opening", "queen", "classroom", "teacher", "library",
                                        "searched", "event", "flashback", "return"}));
    EXPECT_EQ(p.w().sceneName(), "GameResult");
    EXPECT_EQ(p.value("ClearStgNum"), "3");
    EXPECT_EQ(p.value("ChallengeStgNum"), "4");
    EXPECT_EQ(p.value("Start"), "");
    EXPECT_EQ(savePointsHeld(p), std::vector<int>{384});
    // Six moves at 0.05: two of them the event's and the return's, with no menu to preview them.
    EXPECT_NEAR(std::stof(p.value("Power")), 0.7f, 1e-4);
    EXPECT_EQ(p.errors(), std::vector<std::string>{});
}

TEST(Stage3Playthrough, SpendingThePowerOnMovesEndsInTheGameOver) {
    PlayWorld p(std::nullopt, nextStage(3));
    std::string error;
    ASSERT_TRUE(p.play("enter-stage", error)) << error;
    ASSERT_TRUE(p.play("stg3-gameover", error)) << error;
    EXPECT_EQ(p.w().sceneName(), "GameOver");
    EXPECT_EQ(p.value("ClearStgNum"), "2");
    EXPECT_EQ(p.errors(), std::vector<std::string>{});
}

// Quit at a mark, start again over the same store: the stage resumes at its last save point
// and plays on to its clear.
TEST(Stage3Playthrough, QuitAndResumedItPlaysOnToItsClear) {
    struct Case {
        const char* mark;
        int row;    // the save point resumed at
        int place;  // where she stands
    };
    const Case cases[] = {
        {"teacher", 83, 1},
        {"event", 258, 2},
        {"return", 366, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mark);
        std::function<void(platform::PreferenceStore&)> saved;
        std::string error;
        {
            PlayWorld p(std::nullopt, nextStage(3));
            ASSERT_TRUE(p.play("enter-stage", error)) << error;
            p.player.onMark = [&](const std::string& mark) { return mark != c.mark; };
            EXPECT_FALSE(p.play("stg3", error));
            EXPECT_TRUE(p.has("Talk" + std::to_string(c.row)));
            saved = p.saved();
        }
        PlayWorld q(std::nullopt, saved);
        ASSERT_TRUE(q.play("enter-stage", error)) << error;
        q.run.frame();
        Stg3* s = stage3(q);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->iTalkSaveLastNum, c.row);
        EXPECT_EQ(s->iNowBg, c.place);
        EXPECT_FALSE(s->bDead);
        EXPECT_FALSE(buttonsTakeTaps(q)) << "the row plays again under grey buttons";
        // The replayed row's talk, then on from the mark's place in the route.
        ASSERT_TRUE(q.player.readTalk());
        ASSERT_TRUE(q.play("stg3", error, c.mark)) << error;
        EXPECT_EQ(q.w().sceneName(), "GameResult");
        EXPECT_EQ(q.value("ClearStgNum"), "3");
        EXPECT_EQ(q.errors(), std::vector<std::string>{});
    }
}
