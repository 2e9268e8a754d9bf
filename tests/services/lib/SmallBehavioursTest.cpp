/*
 * Runs the small UI behaviours in a World without a display and checks what they leave behind on
 * sprites, labels, clip players and the log. In all but the last test a headless runner steps the
 * World by 0.1 s a frame, so a number of frames stands for a time. Components are added by hand
 * and the first frame is then run, because several of them act only from that frame on. The last
 * test has no runner: it loads a scene from JSON and checks that type names, fields and references
 * reach the components.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/core/World.h"
#include "platform/ui/ClipPlayer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiComponents.h"
#include "services/lib/BtnMng.h"
#include "services/lib/ButtonMotion.h"
#include "services/lib/Clickkun.h"
#include "services/lib/Destory_Fade.h"
#include "services/lib/EyeBlink.h"
#include "services/lib/LibComponents.h"
#include "services/lib/LineBtn.h"
#include "services/lib/Mabataki.h"
#include "services/lib/Mabuta.h"
#include "services/lib/RenderFrontThanTesk.h"
#include "services/lib/SortingLayerSetter.h"
#include "services/lib/coloerChange.h"

using namespace platform;
using namespace MyLib;

TEST(coloerChange, ShowsGreenOnItsFirstFrameThenYellowHalfASecondLaterAndSoOn) {
    World w;
    headless::HeadlessRunner run{w, 0.1f};
    auto* sprite = w.createObject("Arrow")->addComponent<Sprite>();
    auto* pulse = sprite->gameObject().addComponent<coloerChange>();
    // After frame k (k from 1): green through 0.5 s, then yellow, then green again.
    for (int k = 1; k <= 16; ++k) {
        run.frame();
        // Five frames of 0.1 s make one half-second phase: frames 1 to 5 are green, 6 to 10
        // yellow, 11 to 15 green, and frame 16 opens the next yellow phase.
        const Color32 expect =
            (k <= 5 || (k >= 11 && k <= 15)) ? coloerChange::kGreen : coloerChange::kYellow;
        EXPECT_EQ(sprite->color(), expect) << "frame " << k;
    }
    EXPECT_EQ(pulse->uisObj.get(), sprite);
    pulse->gameObject().sendMessage("changeColor");  // a second call does not start a second pulse
    // The loop ended on frame 16, the first of a yellow phase that lasts through frame 20. Four
    // more frames therefore keep the colour and frame 21 turns it; a second pulse running beside
    // the first would upset this count.
    const Color32 now = sprite->color();
    run.frames(4);
    EXPECT_EQ(sprite->color(), now);
    run.frame();
    EXPECT_NE(sprite->color(), now);
}

TEST(coloerChange, StopsWithItsObject) {
    World w;
    headless::HeadlessRunner run{w, 0.1f};
    SceneObject* o = w.createObject("Arrow");
    o->addComponent<Sprite>();
    o->addComponent<coloerChange>();
    // One frame lets the pulse start, so the object is destroyed while the pulse is under way.
    run.frame();
    w.destroy(o);
    // Three seconds span six half-second phases, enough for a pulse that outlived its sprite to
    // show up in the error log.
    run.seconds(3);
    EXPECT_EQ(w.log().errorCount(), 0);
}

TEST(RenderFrontThanTesk, RaisesItsOwnAndItsDirectChildrensRenderersOnTheFirstFrame) {
    World w;
    headless::HeadlessRunner run{w, 0.1f};
    SceneObject* effect = w.createObject("Effect");
    auto* own = effect->addComponent<Sprite>();
    auto* child = w.createObject("Text", effect)->addComponent<Label>();
    // The parent here is the label's object, not the effect, which puts this sprite two levels
    // down and out of reach.
    auto* grandchild = w.createObject("Deep", &child->gameObject())->addComponent<Sprite>();
    effect->addComponent<RenderFrontThanTesk>();
    EXPECT_EQ(own->renderQueue(), Widget::kDefaultRenderQueue) << "not before its first frame";
    run.frame();
    EXPECT_EQ(own->renderQueue(), RenderFrontThanTesk::kDefaultRenderQueue);
    EXPECT_EQ(child->renderQueue(), RenderFrontThanTesk::kDefaultRenderQueue);
    EXPECT_EQ(grandchild->renderQueue(), Widget::kDefaultRenderQueue);
}

TEST(SortingLayerSetter, SetsItsOwnRenderersLayerOnTheFirstFrame) {
    World w;
    headless::HeadlessRunner run{w, 0.1f};
    SceneObject* o = w.createObject("Effect");
    auto* own = o->addComponent<Sprite>();
    // Both sprites start away from "Default", so the change on the first and the absence of one on
    // the second can be told apart.
    own->setSortingLayer("Back");
    auto* child = w.createObject("Child", o)->addComponent<Sprite>();
    child->setSortingLayer("Back");
    o->addComponent<SortingLayerSetter>();
    run.frame();
    EXPECT_EQ(own->sortingLayer(), "Default");
    EXPECT_EQ(child->sortingLayer(), "Back");
}

TEST(Mabuta, PlaysTheEyelidClipOnItsFirstFrame) {
    World w;
    headless::HeadlessRunner run{w, 0.1f};
    SceneObject* lid = w.createObject("Mabuta");
    auto* player = lid->addComponent<ClipPlayer>();
    MotionClip clip;
    clip.name = Mabuta::kClipName;
    // The third value of each key is the scale: y goes from 1 to 0 in 0.3 s while x and z stay at
    // 1, which closes the lid.
    clip.keys = {{0.0f, std::nullopt, Vec3{1, 1, 1}, std::nullopt},
                 {0.3f, std::nullopt, Vec3{1, 0, 1}, std::nullopt}};
    player->addClip(clip);
    auto* mabuta = lid->addComponent<Mabuta>();
    EXPECT_FALSE(player->isPlaying());
    run.frame();
    EXPECT_EQ(mabuta->As.get(), player);
    EXPECT_TRUE(player->isPlaying(Mabuta::kClipName));
    // The first frame started the clip; three more of 0.1 s bring it to its last key at 0.3 s. The
    // comparison allows for the rounding in summed float steps.
    run.frames(3);
    EXPECT_TRUE(nearlyEqual(lid->localScale(), {1, 0, 1}));

    SceneObject* bare = w.createObject("NoPlayer");  // without a player it does nothing
    bare->addComponent<Mabuta>();
    run.frame();
    EXPECT_EQ(w.log().errorCount(), 0);
}

TEST(Destory_Fade, AButtonRemovesTheNamedObjectAndFreesWhatNothingUses) {
    // A template file, so that it sits in the cache until released.
    const std::filesystem::path assets = std::filesystem::temp_directory_path() /
                                         ("gentou-destory-fade-" + std::to_string(::getpid()));
    // The process id in the directory name keeps test runs that happen at the same time out of
    // each other's files.
    std::filesystem::create_directories(assets / "Resources/Common");
    std::ofstream(assets / "Resources/Common/BlackFadeOut.json")
        << R"({"name": "BlackFadeOut", "components": [{"type": "Sprite"}, {"type": "AlphaTween", "from": 1, "to": 0}]})";
    World w(WorldConfig{assets, 1});
    // The template names Sprite and AlphaTween as text, so both registries are filled before
    // anything is instantiated from it.
    registerUiComponents(w.registry());
    registerLibComponents(w.registry());
    headless::HeadlessRunner run{w, 0.1f};
    // The instance is named after its template with "(Clone)" added, and that full name is what
    // the button has to pass below.
    SceneObject* fade = w.instantiate("Common/BlackFadeOut");
    ASSERT_NE(fade, nullptr);
    w.createObject("Fader")->addComponent<Destory_Fade>();
    auto* button = w.createObject("Close")->addComponent<BtnMng>();
    // With the target Other, the button finds its receiver by strTOName and sends it strFuncName
    // with strArrArg as the arguments.
    button->BtnTarget = MyDT::EnumBtnTarget::Other;
    button->strTOName = "Fader";
    button->strFuncName = "setDestory_Fade";
    button->strArrArg = {"BlackFadeOut(Clone)"};

    EXPECT_EQ(w.resources().cachedTemplateCount(), 1u);
    button->onClick();
    // Checked before any frame runs: both the removal and the release of the cached template
    // happen within the click.
    EXPECT_EQ(w.find("BlackFadeOut(Clone)"), nullptr);
    EXPECT_EQ(w.resources().cachedTemplateCount(), 0u) << "unused assets released with it";
    run.frame();

    button->onClick();  // tapped again: already gone, nothing happens
    EXPECT_EQ(w.log().errorCount(), 0);
    button->strArrArg.clear();
    button->onClick();  // a binding without the object's name is a data mistake
    EXPECT_EQ(w.log().errorCount(), 1);
    std::filesystem::remove_all(assets);
}

TEST(Clickkun, TakesItsSpriteAndLogsNothingLater) {
    World w;
    headless::HeadlessRunner run{w, 0.1f};
    SceneObject* o = w.createObject("Clickkun");
    auto* sprite = o->addComponent<Sprite>();
    auto* c = o->addComponent<Clickkun>();
    // The reference is already set when addComponent returns, with no frame needed.
    EXPECT_EQ(c->uisObj.get(), sprite);
    run.seconds(2);
    // Looks at the whole log, not just its errors, so a plain message would fail this too.
    EXPECT_TRUE(w.log().lines().empty());
}

TEST(SmallBehaviours, SceneDataNamesEachOneWithItsFields) {
    World w;
    registerUiComponents(w.registry());
    registerLibComponents(w.registry());
    // "Face/Eye" is used twice with different results: goNicsEye takes the object at that path,
    // uisaNicsEye the SpriteAnimation on it. The path also points at a child that appears later in
    // the text than the component naming it, so references cannot be settled in reading order.
    ASSERT_TRUE(w.resources().addScene("Game", R"({"objects": [
      {"name": "Start", "components": [
         {"type": "Sprite"},
         {"type": "ButtonMotion", "Duration": 0.3, "MinScale": 1, "MaxScale": 1.2, "Elastic": 0.1},
         {"type": "LineBtn"}, {"type": "Clickkun"}, {"type": "Destory_Fade"},
         {"type": "coloerChange", "bColorFlg": true},
         {"type": "RenderFrontThanTesk", "_RenderQueue": 4100},
         {"type": "SortingLayerSetter", "_sortingLayerName": "Front"}]},
      {"name": "Face", "components": [
         {"type": "Sprite", "spriteName": "chara1"},
         {"type": "Mabataki", "goNicsEye": "Face/Eye", "uisaNicsEye": "Face/Eye"},
         {"type": "Mabuta"}],
       "children": [{"name": "Eye", "components": [
         {"type": "Sprite"}, {"type": "SpriteAnimation", "namePrefix": "eye", "frameCount": 3},
         {"type": "EyeBlink"}]}]}
    ]})"));
    LoadResult r = w.loadSceneNow("Game");
    ASSERT_TRUE(r.ok()) << r.error;
    SceneObject* start = w.find("Start");
    auto* motion = start->getComponent<ButtonMotion>();
    EXPECT_FLOAT_EQ(motion->Duration, 0.3f);
    // This holds only if mTime is set after the data has replaced the Duration the component was
    // built with.
    EXPECT_FLOAT_EQ(motion->mTime, 0.3f) << "at rest from creation, with the data's duration";
    EXPECT_FLOAT_EQ(motion->MaxScale, 1.2f);
    EXPECT_TRUE(start->getComponent<coloerChange>()->bColorFlg);
    // The data key has a leading underscore, "_RenderQueue", while the field it fills has none.
    EXPECT_EQ(start->getComponent<RenderFrontThanTesk>()->RenderQueue, 4100);
    EXPECT_EQ(start->getComponent<SortingLayerSetter>()->_sortingLayerName, "Front");
    EXPECT_NE(start->getComponent<LineBtn>(), nullptr);
    SceneObject* face = w.find("Face");
    auto* mabataki = face->getComponent<Mabataki>();
    EXPECT_EQ(mabataki->goNicsEye.get(), w.find("Face/Eye"));
    EXPECT_EQ(mabataki->uisaNicsEye.get(), w.find("Face/Eye")->getComponent<SpriteAnimation>());
    EXPECT_NE(face->getComponent<Mabuta>(), nullptr);
    EXPECT_NE(w.find("Face/Eye")->getComponent<EyeBlink>(), nullptr);
    // Buttons reach this method by its name as text, so the name has to be in the message table; a
    // rename in C++ alone would break the scene data.
    EXPECT_TRUE(start->getComponent<Destory_Fade>()->messageTable().answers("setDestory_Fade"));
}
