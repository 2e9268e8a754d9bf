#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/backend/sdl/PlaceholderLook.h"
#include "platform/core/World.h"

using platform::Color32;
using platform::sdl::knownSubject;
using platform::sdl::placeholderColor;
using platform::sdl::placeholderLook;

TEST(PlaceholderLook, TheSameNameAlwaysGetsTheSameColourAndNamesGetDifferentOnes) {
    EXPECT_EQ(placeholderColor("Button_start"), placeholderColor("Button_start"));
    // Alpha is left out of the triple, so two names that share r, g and b collapse into one entry
    // and the size falls below nine.
    std::set<std::tuple<int, int, int>> seen;
    for (const char* name : {"Button_start", "Button_stage", "Button_menu", "Button_help",
                             "title_bg", "top", "TalkWindow", "chara4_face01", "chara4_face02"})
        seen.insert({placeholderColor(name).r, placeholderColor(name).g, placeholderColor(name).b});
    EXPECT_EQ(seen.size(), 9u) << "neighbouring names (face 01 and 02) must still differ";
    const Color32 c = placeholderColor("anything");
    EXPECT_EQ(c.a, 255);
    EXPECT_LT(std::max({c.r, c.g, c.b}), 200) << "dark enough for white captions";
}

TEST(PlaceholderLook, KnowsThePlacesAndCharactersTheGameNames) {
    struct Case {
        const char* object;
        std::optional<std::string> subject;
    };
    // The rows fix the matching rules: "(Clone)" may be absent or repeated, case counts, and the
    // digits must match as written, so "Bg01" is known while "Bg1" is not.
    const Case cases[] = {
        {"Bg01(Clone)", "教室 classroom"},
        {"Bg03(Clone)", "体育館 gym"},
        {"Bg05(Clone)", "視聴覚室 audio-visual room"},
        {"Bg12(Clone)", "法廷 court"},
        {"Bg01", "教室 classroom"},
        {"Chara4(Clone)", "チェシャ猫"},
        {"Chara13(Clone)", "白ウサギ"},
        {"Chara22(Clone)", "宇佐春美 / 猫塚千明"},
        {"Bg1(Clone)", std::nullopt},
        {"Bg08(Clone)", std::nullopt},
        {"Chara2(Clone)", std::nullopt},
        {"Chara4(Clone)(Clone)", "チェシャ猫"},
        {"chara4", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(knownSubject(c.object), c.subject) << c.object;
}

TEST(PlaceholderLook, APortraitPartSaysWhoseItIs) {
    platform::World w;
    // Only the top object has a known name; the face sits two levels below it, so its caption
    // depends on a search up through the parents.
    platform::SceneObject* portrait = w.createObject("Chara10(Clone)");
    platform::SceneObject* body = w.createObject("FullBody", portrait);
    platform::SceneObject* face = w.createObject("FaceCommon", body);
    platform::SceneObject* button = w.createObject("StartButton");

    EXPECT_EQ(placeholderLook(*face, "chara10_face01").caption, "chara10_face01\nイモムシ先生");
    // With an empty sprite name the caption is the subject alone, with no leading line break.
    EXPECT_EQ(placeholderLook(*portrait, "").caption, "イモムシ先生");
    EXPECT_EQ(placeholderLook(*button, "Button_start").caption, "Button_start");
    EXPECT_EQ(placeholderLook(*button, "Button_start").fill, placeholderColor("Button_start"));
}
