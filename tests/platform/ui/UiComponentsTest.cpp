/*
 * Loads one scene text that uses the UI component types and reads values back through their
 * accessors, which ties the type and field names in scene data to the code. The steps depend on
 * each other: register the types, add the scene, load it, then look objects up by path, and
 * finally copy a live subtree.
 */
#include <gtest/gtest.h>

#include "platform/ui/AlphaTween.h"
#include "platform/ui/ClipPlayer.h"
#include "platform/ui/Label.h"
#include "platform/ui/PositionShake.h"
#include "platform/ui/PositionTween.h"
#include "platform/ui/ScaleTween.h"
#include "platform/ui/SpriteAnimation.h"
#include "tests/platform/ui/UiFixture.h"

using namespace platform;

namespace {

// Several values are written in short form: two-number vectors leave z at 0, and a three-number
// colour is opaque. Enums are plain numbers, such as style 2 for PingPong and alignment 0 for
// Left. Object references are paths from the scene root, and defaultTapTarget names an object that
// comes later in the text, so it can be resolved only once that object exists.
constexpr const char* kScene = R"({"objects": [
  {"name": "Camera", "position": [0, 0, -10]},
  {"name": "UI Root", "components": [
     {"type": "UiCamera", "viewObject": "Camera", "defaultTapTarget": "UI Root/Talk/Tap"}],
   "children": [
     {"name": "Mask", "components": [
        {"type": "Sprite", "spriteName": "Mask", "depth": 64, "color": [0, 0, 0, 128],
         "size": [640, 1136], "fillAmount": 0.5, "renderQueue": 3100, "sortingLayer": "Default"},
        {"type": "BoxCollider", "size": [640, 1136], "center": [0, 10]}]},
     {"name": "Talk", "children": [
        {"name": "Tap", "position": [0, -300], "components": [
           {"type": "Sprite", "depth": 100}, {"type": "BoxCollider", "size": [600, 200]}]},
        {"name": "FullLabel", "components": [
           {"type": "Label", "text": "ア@イ", "color": [255, 0, 0], "outlineColor": [0, 0, 0, 0],
            "alignment": 0, "depth": 102, "size": [560, 38], "fontSize": 26},
           {"type": "AlphaTween", "enabled": false, "from": 1, "to": 0, "duration": 3, "delay": 0.5,
            "style": 0, "onFinishedTarget": "UI Root", "onFinishedMethod": "resetAlpha"}]},
        {"name": "Icon", "components": [
           {"type": "Sprite"},
           {"type": "PositionTween", "enabled": false, "from": [0, -57.37], "to": [0, 0], "duration": 0.3},
           {"type": "ScaleTween", "from": [1, 1, 1], "to": [1.5, 1.5, 1], "style": 2},
           {"type": "SpriteAnimation", "frames": ["a", "b"], "namePrefix": "eye", "frameCount": 3,
            "framesPerSecond": 12, "loop": false},
           {"type": "ClipPlayer", "clips": [{"name": "MabutaAnimation", "loop": true,
                                              "keys": [{"time": 0, "alpha": 1}, {"time": 1, "alpha": 0}]}]},
           {"type": "PositionShake", "strength": [0.02, 0], "duration": 0.5}]}]}]}
]})";

}  // namespace

TEST(UiComponents, SceneDataNamesEveryWidgetKitTypeAndField) {
    World w;
    // Must come before the load, which finds component types by name in this registry. The World
    // is bare, as the scene brings its own UI Root and camera.
    registerUiComponents(w.registry());
    for (const char* type :
         {"Sprite", "Label", "AlphaTween", "PositionTween", "ScaleTween", "SpriteAnimation",
          "BoxCollider", "ClipPlayer", "PositionShake", "UiCamera"})
        EXPECT_NE(w.registry().find(type), nullptr) << type;

    // Asserts rather than expects, since the lookups below dereference what they find and a failed
    // load would leave nothing to find.
    ASSERT_TRUE(w.resources().addScene("Game", kScene));
    LoadResult r = w.loadSceneNow("Game");
    ASSERT_TRUE(r.ok()) << r.error;

    auto* camera = w.findComponent<UiCamera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->viewObject(), w.find("Camera"));
    EXPECT_EQ(camera->defaultTapTarget(), w.find("UI Root/Talk/Tap"));

    auto* mask = w.find("UI Root/Mask")->getComponent<Sprite>();
    EXPECT_EQ(mask->spriteName(), "Mask");
    EXPECT_EQ(mask->depth(), 64);
    EXPECT_EQ(mask->color(), (Color32{0, 0, 0, 128}));
    EXPECT_EQ(mask->size(), Vec3(640, 1136, 0));
    EXPECT_EQ(mask->fillAmount(), 0.5f);
    EXPECT_EQ(mask->renderQueue(), 3100);
    auto* maskCollider = w.find("UI Root/Mask")->getComponent<BoxCollider>();
    EXPECT_EQ(maskCollider->center(), Vec3(0, 10, 0));

    SceneObject* text = w.find("UI Root/Talk/FullLabel");
    auto* label = text->getComponent<Label>();
    EXPECT_EQ(label->text(), "ア@イ");
    // The scene gives three numbers, and alpha becomes 255; the outline below states its alpha of
    // 0 and keeps it.
    EXPECT_EQ(label->color(), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(label->outlineColor(), (Color32{0, 0, 0, 0}));
    EXPECT_EQ(label->alignment(), TextAlignment::Left);
    EXPECT_EQ(label->fontSize(), 26);
    auto* fade = text->getComponent<AlphaTween>();
    EXPECT_FALSE(fade->enabled());
    EXPECT_EQ(fade->from(), 1.0f);
    EXPECT_EQ(fade->duration(), 3.0f);
    EXPECT_EQ(fade->delay(), 0.5f);
    // The path in the scene has become a reference to the live object, while the method stays a
    // name.
    EXPECT_EQ(fade->onFinishedTarget().get(), w.find("UI Root"));
    EXPECT_EQ(fade->onFinishedMethod(), "resetAlpha");

    SceneObject* icon = w.find("UI Root/Talk/Icon");
    EXPECT_EQ(icon->getComponent<PositionTween>()->from(), Vec3(0, -57.37f, 0));
    EXPECT_EQ(icon->getComponent<ScaleTween>()->style(), TweenStyle::PingPong);
    auto* anim = icon->getComponent<SpriteAnimation>();
    // The scene gives both a list of two frames and a prefix with frameCount 3.
    EXPECT_EQ(anim->frameCount(), 2) << "the list wins over the prefix";
    EXPECT_EQ(anim->framesPerSecond(), 12.0f);
    EXPECT_FALSE(anim->loop());
    EXPECT_NE(icon->getComponent<ClipPlayer>()->findClip("MabutaAnimation"), nullptr);
    EXPECT_EQ(icon->getComponent<PositionShake>()->strength(), Vec3(0.02f, 0, 0));

    // A copy of a live object carries the same values, references remapped into the copy.
    SceneObject* copy = w.instantiate(*w.find("UI Root/Talk"));
    ASSERT_NE(copy, nullptr);
    // Paths given to find on an object are relative to it, so these reach the copy's children and
    // not those of the original.
    auto* copiedLabel = copy->find("FullLabel")->getComponent<Label>();
    EXPECT_EQ(copiedLabel->text(), "ア@イ");
    EXPECT_EQ(copy->find("Icon")->getComponent<ClipPlayer>()->clips().size(), 1u);
}
