// The two pauses of a talk that wait for the player: the question menu ("Question" rows) and
// wrong mode ("Mujyun" rows: point at the contradiction in a picture, then confirm with OK).
#include <algorithm>
#include <string>

#include "engine/GameManager.h"
#include "engine/StgBase.h"
#include "platform/core/World.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Label.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiCamera.h"
#include "services/SpriteNames.h"

namespace {

constexpr const char* kQuestionMenu = "QuestionMenu";
constexpr const char* kBlackScreen = "Common/BlackScreen";
constexpr const char* kMarkerName = "Circle";
constexpr const char* kOkButtonTag = "Tap";
constexpr const char* kTitleTag = "WrongPointTitle";

// A tap on the picture off the contradiction: the miss the OK button would confirm.
constexpr float kWrongPointDownPower = -0.05f;

void setActive(platform::SceneObject* o, bool active) {
    if (o) o->setActive(active);
}

platform::SceneObject* child(platform::SceneObject* parent, const char* name) {
    return parent ? parent->findChild(name) : nullptr;
}

void setCollider(platform::SceneObject* o, bool on) {
    if (!o) return;
    if (auto* collider = o->getComponent<platform::BoxCollider>()) collider->setEnabled(on);
}

}  // namespace

// ---- question menu -----------------------------------------------------------------------------

void StgBase::setQuestionMenu(int row) {
    if (isTyping()) return;
    if (GameManager* g = gm()) {
        setActive(g->C_TalkObj.goParrent.get(), false);
        setActive(g->TyperManager.get(), false);
    }
    ttTypingText.reset();
    platform::SceneObject* menu = setBottomObj(kQuestionMenu, goQuestionMenu);
    if (!menu)
        world().log().error("setQuestionMenu: no template \"QuestionMenu\"; row " +
                            std::to_string(row) + " has no answers");
    playSound("get");
    chkQuestionCheckPanel();
    // The hook may have destroyed the menu (stage 2 does, once every topic is heard).
    menu = goQuestionMenu.get();
    goQuestionText = child(menu, "QuestionText");
    goQuestionAns1 = child(menu, "Ans1");
    goQuestionAns2 = child(menu, "Ans2");
    goQuestionAns3 = child(menu, "Ans3");
    goQuestionAns4 = child(menu, "Ans4");
    goQuestionText1 = child(goQuestionAns1.get(), "QuestionText1");
    goQuestionText2 = child(goQuestionAns2.get(), "QuestionText2");
    goQuestionText3 = child(goQuestionAns3.get(), "QuestionText3");
    goQuestionText4 = child(goQuestionAns4.get(), "QuestionText4");
    setQuestionMenuOption(row);
}

// ---- wrong mode --------------------------------------------------------------------------------

void StgBase::setWrongModeStart() {
    if (platform::SceneObject* chara = goChara.get()) world().destroy(chara);
    goChara.reset();
    if (platform::SceneObject* gray = goGrayScreen.get()) world().destroy(gray);
    goGrayScreen.reset();

    GameManager* g = gm();
    platform::Sprite* power = powerGauge();
    const float v = power ? power->fillAmount() : 0.0f;
    if (!traits.wrongMode.picture.empty()) setBottomObj(traits.wrongMode.picture, goWrongModeBg);
    const float cost = traits.wrongMode.entryCost;
    // The first wrong mode of a run is free; later ones take the cost, down to 0 at most. A
    // preview: the hidden gauge changes when the answer's "Miss" commits fDownPower.
    if (bFirstWrongMode && power && cost > 0) power->setFillAmount(v - std::min(v, cost));

    setBottomObj(kBlackScreen, goBlackScreenStill);
    if (g) setActive(g->C_TalkObj.goParrent.get(), false);
    setMaskCollider(false);
    bFirstWrongMode = true;
    // Each picture starts unsolved: a hit of an earlier wrong mode must not confirm this one.
    bTriggerPoint = false;
}

void StgBase::setWrongUseObj() {
    if (goWrongModeTap) return;
    goWrongModeTap = world().findWithTag(kOkButtonTag);
    uisWrongModeOkButton =
        goWrongModeTap ? goWrongModeTap->getComponent<platform::Sprite>() : nullptr;
    platform::SceneObject* title = world().findWithTag(kTitleTag);
    uilWrongModeTitle = title ? title->getComponent<platform::Label>() : nullptr;
}

void StgBase::setWrongMode() {
    fDownPower = kWrongPointDownPower;
    setWrongUseObj();
    setCollider(goWrongModeTap.get(), true);
    if (platform::Sprite* ok = uisWrongModeOkButton.get()) ok->setSpriteName(SpriteName::kOkButton);
    setButtonColorGray();
}

void StgBase::setWrongModePos() {
    if (platform::SceneObject* ok = goWrongModeTap.get()) {
        if (platform::Sprite* sprite = uisWrongModeOkButton.get()) sprite->setEnabled(false);
        setCollider(ok, false);
    }
    if (platform::Label* title = uilWrongModeTitle.get()) title->setEnabled(false);
    GameManager* g = gm();
    platform::SceneObject* marker = g ? findMarker(*g) : nullptr;
    const platform::UiCamera* camera = world().findComponent<platform::UiCamera>();
    if (!marker || !camera) return;
    const platform::Vec3 touch = camera->screenToWorld(camera->lastTouchPosition());
    if (touch.y <= 0) return;
    placeMarker(*marker, platform::Vec3(touch.x, touch.y, gameObject().worldPosition().z));
}

void StgBase::InitWrongUseObj() {
    if (!goWrongModeTap) return;
    world().destroy(goWrongModeTap.get());
    if (platform::Sprite* ok = uisWrongModeOkButton.get()) world().destroy(ok);
    if (platform::Label* title = uilWrongModeTitle.get()) world().destroy(title);
    if (platform::SceneObject* picture = goWrongModeBg.get()) world().destroy(picture);
    goWrongModeTap.reset();
    uisWrongModeOkButton.reset();
    uilWrongModeTitle.reset();
    goWrongModeBg.reset();
}

platform::SceneObject* StgBase::findMarker(GameManager& g) {
    if (!g.goMarker) {
        g.goMarker = g.world().find(kMarkerName);
        if (!g.goMarker) {
            g.world().log().error("wrong mode: no tap marker \"Circle\" in the scene");
            return nullptr;
        }
        if (auto* sprite = g.goMarker->getComponent<platform::Sprite>()) sprite->setEnabled(true);
    }
    return g.goMarker.get();
}

void StgBase::placeMarker(platform::SceneObject& marker, platform::Vec3 worldPosition) {
    marker.setWorldPosition(worldPosition);
    // The scene's own marker waits hidden until the player points somewhere.
    if (auto* sprite = marker.getComponent<platform::Sprite>()) sprite->setEnabled(true);
}
