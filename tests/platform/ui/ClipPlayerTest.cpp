/*
 * Plays small keyframe clips on scene objects and compares position, scale and alpha frame by
 * frame, then loads clips from scene JSON. The playing tests add a clip, call play and advance the
 * world by frames. The loading test builds a fresh world per case and checks either the clip or
 * the reason for refusal.
 */
#include <gtest/gtest.h>

#include "platform/ui/ClipPlayer.h"
#include "tests/platform/ui/UiFixture.h"

using namespace platform;
using uitest::UiWorld;

namespace {

// The middle key sets scale alone, so position and alpha must be interpolated across it, while
// scale goes down to 0 and back in y.
MotionClip blink() {
    MotionClip c;
    c.name = "MabutaAnimation";
    c.keys = {{0.0f, Vec3{0, 0, 0}, Vec3{1, 1, 1}, 1.0f},
              {0.2f, std::nullopt, Vec3{1, 0, 1}, std::nullopt},
              {0.4f, Vec3{0, -10, 0}, Vec3{1, 1, 1}, 0.0f}};
    return c;
}

}  // namespace

TEST(ClipPlayer, PlaysKeysByNameAndHoldsTheLastValues) {
    UiWorld t;
    SceneObject* lid = t.w.createObject("Mabuta", t.root);
    auto* sprite = lid->addComponent<Sprite>();
    auto* player = lid->addComponent<ClipPlayer>();
    player->addClip(blink());
    // Starts away from the first key's position, so the next check can tell that play applied that
    // key without a frame.
    lid->setLocalPosition({7, 7, 0});
    ASSERT_TRUE(player->play("MabutaAnimation"));
    EXPECT_EQ(lid->localPosition(), Vec3(0, 0, 0)) << "the first key shows at once";
    EXPECT_TRUE(player->isPlaying("MabutaAnimation"));

    struct Step {
        Vec3 position, scale;
        float alpha;
    };
    // Each channel runs between the keys that set it: position from 0 to 0.4, alpha too.
    const Step steps[] = {
        {{0, -2.5f, 0}, {1, 0.5f, 1}, 0.75f}, {{0, -5, 0}, {1, 0, 1}, 0.5f},
        {{0, -7.5f, 0}, {1, 0.5f, 1}, 0.25f}, {{0, -10, 0}, {1, 1, 1}, 0.0f},
        {{0, -10, 0}, {1, 1, 1}, 0.0f},
    };
    // A frame is 0.1 s. After the first, position is a quarter of the way to -10, giving -2.5, and
    // alpha is 0.75, while scale is halfway to its own next key at 0.5. The fifth frame lies past
    // the end and must repeat the last values.
    for (size_t i = 0; i < std::size(steps); ++i) {
        t.run.frame();
        EXPECT_TRUE(nearlyEqual(lid->localPosition(), steps[i].position, 1e-3f)) << i;
        EXPECT_TRUE(nearlyEqual(lid->localScale(), steps[i].scale, 1e-3f)) << i;
        EXPECT_NEAR(sprite->effectiveAlpha(), steps[i].alpha, 1e-3) << i;
    }
    EXPECT_FALSE(player->isPlaying());
}

TEST(ClipPlayer, LoopsAndRefusesUnknownNames) {
    UiWorld t;
    SceneObject* o = t.w.createObject("o", t.root);
    auto* player = o->addComponent<ClipPlayer>();
    MotionClip c = blink();
    c.loop = true;
    player->addClip(c);
    ASSERT_TRUE(player->play("MabutaAnimation"));
    t.run.frames(5);  // 0.5 s into a 0.4 s loop
    // 0.5 s wraps to 0.1 s, where the y scale is 0.5. A clip that had stopped at its end would
    // show 1.
    EXPECT_TRUE(nearlyEqual(o->localScale(), {1, 0.5f, 1}, 1e-3f));
    EXPECT_TRUE(player->isPlaying());

    EXPECT_FALSE(player->play("Missing"));
    // The refused play is reported as exactly one logged error.
    EXPECT_EQ(t.w.log().errorCount(), 1);
    EXPECT_TRUE(player->isPlaying("MabutaAnimation")) << "an unknown name changes nothing";
}

TEST(ClipPlayer, ClipsComeFromSceneDataAndBrokenOnesAreRefusedWithTheReason) {
    struct Case {
        const char* clip;
        const char* error;  // "" when the file loads
    };
    // The error text is a fragment the full message must contain. Besides bad times, an unknown
    // field is refused by its name, so a misspelt channel does not vanish unnoticed.
    const Case cases[] = {
        {R"({"name": "Open", "keys": [{"time": 0, "scale": [1, 1]}, {"time": 0.5, "alpha": 0.5}]})",
         ""},
        {R"({"name": "Open", "keys": [{"time": 0.5}, {"time": 0.1}]})", "time order"},
        {R"({"name": "Open", "keys": [{"time": -1}]})", "negative"},
        {R"({"name": "Open", "keys": [{"scale": [1, 1]}]})", "needs a time"},
        {R"({"name": "Open", "keys": [{"time": 0, "colour": 1}]})", "colour"},
        {R"({"keys": []})", "needs a name"},
    };
    for (const Case& c : cases) {
        UiWorld t;
        const std::string json =
            std::string(R"({"name": "Lid", "components": [{"type": "ClipPlayer", "clips": [)") +
            c.clip + "]}]}";
        LoadResult r = t.w.instantiateJson(nlohmann::json::parse(json), "Lid.json", nullptr, false);
        if (std::string(c.error).empty()) {
            ASSERT_TRUE(r.ok()) << r.error;
            auto* player = r.root()->getComponent<ClipPlayer>();
            // Must stop the test on failure, because the next lines index the first clip.
            ASSERT_EQ(player->clips().size(), 1u);
            EXPECT_EQ(player->clips()[0].keys.size(), 2u);
            // The length is the time of the last key.
            EXPECT_FLOAT_EQ(player->clips()[0].length(), 0.5f);
        } else {
            EXPECT_FALSE(r.ok()) << c.clip;
            EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        }
    }
}
