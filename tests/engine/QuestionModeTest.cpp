/*
 * Plays the two modes in which the player answers by tapping: a menu of four answers, and a
 * picture on which a spot is pointed out. The control text of a table row, "Question" or "Mujyun",
 * starts the mode when ctrlTalk(1) runs that row. Taps go to an object or to a canvas point, and
 * the results show in the stage's journal, its answers list and the state of sprites and
 * colliders. On the picture a tap only marks a choice; the answer is recorded when the OK button
 * is tapped after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ModeTestWorld.h"
#include "engine/TypingText.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Label.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiCamera.h"

using namespace ScriptColumn;

using namespace platform;

namespace {

constexpr float kWorldPerPixel = UiCamera::kWorldPerCanvasPixel;

// Null and a missing collider both read as off.
bool colliderOn(SceneObject* o) {
    auto* c = o ? o->getComponent<BoxCollider>() : nullptr;
    return c && c->enabled();
}

bool spriteOn(SceneObject* o) {
    auto* s = o ? o->getComponent<Sprite>() : nullptr;
    return s && s->enabled();
}

// The placeholder lets a comparison fail with a readable text instead of a null access when the
// sprite is missing.
std::string spriteName(SceneObject* o) {
    auto* s = o ? o->getComponent<Sprite>() : nullptr;
    return s ? s->spriteName() : "(none)";
}

UiCamera* camera(ModeWorld& t) {
    return t.w.findComponent<UiCamera>();
}

// Taps a canvas point (not an object) and steps the frame the tap is handled in.
void tapAt(ModeWorld& t, Vec3 canvas) {
    camera(t)->tapCanvas(canvas);
    t.run.frame();
}

// A trial stage on its "Mujyun" row: the picture is up.
struct WrongMode {
    // The picture's name goes into the traits before enter, and the row runs last, so a test
    // starts with the picture already up.
    ModeWorld t;
    ModeStage* s = nullptr;
    WrongMode(int stage, const char* picture) {
        t.traits.wrongMode.picture = picture;
        t.setTables(stage, stageTable({{{kColText, "Where is it?"}, {kColControl, "Mujyun"}}}));
        t.enter(stage);
        s = t.st();
        s->ctrlTalk(1);
    }
    // These look the objects up on each call and hold no pointers, because a confirmed picture is
    // removed and a later ctrlTalk(1) puts up a new one.
    SceneObject* picture() const { return t.w.find("Bg01"); }
    SceneObject* trigger() const { return t.w.find("Trigger"); }
    SceneObject* ok() const { return t.w.findWithTag("Tap"); }
    SceneObject* marker() const { return t.gm()->goMarker.get(); }
};

}  // namespace

TEST(QuestionMenu, AQuestionRowGivesWayToTheMenuAndEachAnswerReachesTheStage) {
    // Each answer needs its own world, since choosing one takes the menu away.
    for (const char* answer : {"1", "2", "3", "4"}) {
        SCOPED_TRACE(answer);
        ModeWorld t;
        t.setTables(1, stageTable({{{kColText, "Which one?"}, {kColControl, "Question"}}}));
        t.enter(1);
        ModeStage* s = t.st();
        s->ctrlTalk(1);

        EXPECT_FALSE(t.gm()->C_TalkObj.goParrent->activeSelf());
        EXPECT_FALSE(t.gm()->TyperManager->activeSelf());
        EXPECT_FALSE(s->ttTypingText);
        EXPECT_EQ(t.plays("get"), 1);
        ASSERT_TRUE(s->goQuestionMenu);
        EXPECT_EQ(s->goQuestionMenu.get(), t.placed("QuestionMenu(Clone)"));
        // If the hook's line were missing, `panel` would be the journal's end and the comparison
        // below would fail as well, so only `option` needs its own check.
        const auto panel = std::find(s->journal.begin(), s->journal.end(), "chkQuestionCheckPanel");
        const auto option =
            std::find(s->journal.begin(), s->journal.end(), "setQuestionMenuOption(1)");
        ASSERT_NE(option, s->journal.end());
        EXPECT_LT(panel, option) << "the check panel hook runs before the texts are written";

        // The stage writes into the labels the menu found.
        const ObjRef texts[] = {s->goQuestionText1, s->goQuestionText2, s->goQuestionText3,
                                s->goQuestionText4};
        const ObjRef buttons[] = {s->goQuestionAns1, s->goQuestionAns2, s->goQuestionAns3,
                                  s->goQuestionAns4};
        EXPECT_EQ(s->goQuestionText->name(), "QuestionText");
        EXPECT_TRUE(s->goQuestionText->getComponent<Label>());
        // Button k and text k must belong together: the label is a child of its own button, so a
        // text written to it can't end up on another answer.
        for (int k = 0; k < 4; ++k) {
            const std::string n = std::to_string(k + 1);
            ASSERT_TRUE(buttons[k] && texts[k]) << n;
            EXPECT_EQ(buttons[k]->name(), "Ans" + n);
            EXPECT_EQ(texts[k]->parent(), buttons[k].get());
            EXPECT_TRUE(texts[k]->getComponent<Label>());
            // Stage 2's marks of the topics already heard wait hidden in the menu.
            SceneObject* mark = s->goQuestionMenu->findChild("AnsCheck" + n);
            ASSERT_TRUE(mark);
            EXPECT_FALSE(spriteOn(mark));
        }

        ASSERT_TRUE(t.tapOn(s->goQuestionMenu->findChild(std::string("Ans") + answer)));
        // The last journal line is compared, so the answer must also be the final thing the tap
        // led to.
        EXPECT_EQ(s->journal.back(), std::string("setQuestionAns(") + answer + ")");
        EXPECT_FALSE(t.placed("QuestionMenu(Clone)"));
    }
}

TEST(WrongMode, ATapOnThePictureMarksAMissThatTheOkButtonConfirms) {
    WrongMode m(2, "WrongModePart1");
    ModeWorld& t = m.t;
    ASSERT_TRUE(m.s->goWrongModeBg);
    EXPECT_EQ(m.s->goWrongModeBg->name(), "WrongModePart1(Clone)");
    EXPECT_FALSE(colliderOn(t.gm()->goMask.get())) << "the picture takes the taps";
    EXPECT_FALSE(t.tapOn(m.ok())) << "nothing to confirm before a point is chosen";
    EXPECT_FALSE(spriteOn(m.marker()));

    const Vec3 point(-200, 420, 0);  // on the picture, away from the hidden spot
    tapAt(t, point);
    // The cost of a miss is set by the tap on the picture, before anything is confirmed.
    EXPECT_FLOAT_EQ(m.s->fDownPower, -0.05f);
    EXPECT_TRUE(colliderOn(m.ok()));
    EXPECT_EQ(spriteName(m.ok()), "Button_OK");
    // With a choice made, the other buttons are darkened and take no taps, which leaves OK as the
    // way on.
    for (SceneObject* button :
         {t.gm()->goParrent.get(), t.gm()->goSearchButton.get(), t.gm()->goFileButton.get()}) {
        EXPECT_EQ(button->getComponent<Sprite>()->color(), (Color32{70, 70, 70, 255}));
        EXPECT_FALSE(colliderOn(button));
    }
    // The marker stands where the player pointed, and the choice is made: the picture is shut.
    const Vec3 world = camera(t)->canvasToWorld(point);
    EXPECT_NEAR(m.marker()->worldPosition().x, world.x, 1e-5f);
    EXPECT_NEAR(m.marker()->worldPosition().y, world.y, 1e-5f);
    EXPECT_TRUE(spriteOn(m.marker()));
    EXPECT_FALSE(colliderOn(m.picture()));
    EXPECT_FALSE(colliderOn(m.trigger()));

    ASSERT_TRUE(t.tapOn(m.ok()));
    // The miss enters the list at this point, as a single false.
    EXPECT_EQ(m.s->answers, (std::vector<bool>{false}));
    EXPECT_FALSE(m.s->goWrongModeBg);
    EXPECT_FALSE(spriteOn(m.marker())) << "the marker leaves with its picture";
}

TEST(WrongMode, AHitInOneWrongModeDoesNotConfirmTheNextOne) {
    WrongMode m(4, "WrongModePart2");
    ModeWorld& t = m.t;
    ASSERT_TRUE(t.tapOn(m.trigger()));
    EXPECT_TRUE(m.s->bTriggerPoint);
    EXPECT_EQ(spriteName(m.ok()), "Button_OK");
    EXPECT_TRUE(spriteOn(m.ok()));
    EXPECT_TRUE(m.s->uilWrongModeTitle->enabled());
    // On a hit the marker is expected at the hidden spot's own position.
    const Vec3 spot = m.trigger()->worldPosition();
    EXPECT_NEAR(m.marker()->worldPosition().x, spot.x, 1e-5f);
    EXPECT_NEAR(m.marker()->worldPosition().y, spot.y, 1e-5f);
    ASSERT_TRUE(t.tapOn(m.ok()));

    // The stage plays on and later reaches a "Mujyun" row again.
    m.s->ctrlTalk(1);
    // The new row has to clear the flag, or the miss that follows would be recorded as a second
    // hit.
    EXPECT_FALSE(m.s->bTriggerPoint);
    tapAt(t, Vec3(-200, 420, 0));
    ASSERT_TRUE(t.tapOn(m.ok()));
    EXPECT_EQ(m.s->answers, (std::vector<bool>{true, false}));
}

// The marker follows a tap in the upper half of the screen, snaps a tap just below the middle
// up to it, and ignores one far below. The world's y is moved with the view (UI root and
// camera together), so the picture looks and taps the same in every case.
TEST(WrongMode, TheMarkerFollowsSnapsOrIgnoresATapByItsWorldHeight) {
    struct Case {
        float viewY;
        bool moves;
        bool snapsToMiddle;
        bool pictureStaysOpen;
    };
    // The tap's canvas point is the same in each row, so moving the view down by 20 lowers its
    // world height by 20. At -20 and -36.5 it lies below the middle but close enough to snap, at
    // -40 it is too far down. The picture is shut only in the first row, where no snapping takes
    // place.
    const Case cases[] = {{0, true, false, false},
                          {-20, true, true, true},
                          {-36.5f, true, true, true},
                          {-40, false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewY);
        WrongMode m(2, "WrongModePart1");
        ModeWorld& t = m.t;
        // The root's z of 0.5 puts the picture off the zero plane, so the later check on the
        // marker's z can tell the two apart.
        t.w.find("UI Root")->setLocalPosition(Vec3(0, c.viewY, 0.5f));
        t.w.find("Camera")->setLocalPosition(Vec3(0, c.viewY, 0));
        // A position that no tap in this test leads to, so an unmoved marker is easy to recognise.
        const Vec3 before(3, 3, 3);
        m.marker()->setWorldPosition(before);
        const Vec3 point(-200, 420, 0);
        const Vec3 world = camera(t)->canvasToWorld(point);
        tapAt(t, point);
        // Without this, the row in which the marker stays put would also pass if the tap had
        // missed the picture.
        ASSERT_EQ(m.s->fDownPower, -0.05f) << "the tap reached the picture";
        const Vec3 at = m.marker()->worldPosition();
        if (c.moves) {
            EXPECT_NEAR(at.x, world.x, 1e-4f);
            EXPECT_NEAR(at.y, c.snapsToMiddle ? 0.0f : world.y, 1e-4f);
            EXPECT_NEAR(at.z, m.picture()->worldPosition().z, 1e-6f) << "on the picture's plane";
        } else {
            EXPECT_EQ(at, before);
        }
        EXPECT_EQ(colliderOn(m.picture()), c.pictureStaysOpen);
        EXPECT_EQ(colliderOn(m.trigger()), c.pictureStaysOpen);
    }
}

TEST(WrongMode, SetWrongModePosHidesTheOkButtonAndTitleButMovesTheMarkerOnlyForTheUpperHalf) {
    WrongMode m(2, "WrongModePart1");
    ModeWorld& t = m.t;
    // The title and the button are then switched on by hand, so that setWrongModePos has something
    // to turn off.
    m.s->setWrongMode();
    m.s->uilWrongModeTitle->setEnabled(true);
    m.s->uisWrongModeOkButton->setEnabled(true);
    const Vec3 before(0.25f, 0.5f, 0);
    m.marker()->setWorldPosition(before);

    // setWrongModePos takes no argument and works from the latest tap, so a tap comes before each
    // call. This one hides the button and the title but leaves the marker where it was.
    tapAt(t, Vec3(0, -450, 0));  // the black cover, below the middle
    m.s->setWrongModePos();
    EXPECT_FALSE(m.s->uisWrongModeOkButton->enabled());
    EXPECT_FALSE(colliderOn(m.ok()));
    EXPECT_FALSE(m.s->uilWrongModeTitle->enabled());
    EXPECT_EQ(m.marker()->worldPosition(), before);

    // The stage object gets a z of its own, which shows where the marker's z comes from when it
    // moves.
    m.s->gameObject().setLocalPosition(Vec3(0, 0, 2));
    tapAt(t, Vec3(100, 540, 0));  // the cover again, near the top
    m.s->setWrongModePos();
    const Vec3 world = camera(t)->canvasToWorld(Vec3(100, 540, 0));
    EXPECT_NEAR(m.marker()->worldPosition().x, world.x, 1e-5f);
    EXPECT_NEAR(m.marker()->worldPosition().y, world.y, 1e-5f);
    EXPECT_NEAR(m.marker()->worldPosition().z, 2.0f, 1e-6f) << "the stage object's z";
}

TEST(WrongMode, TheMarkerIsFoundByNameWhenTheSceneNamesNone) {
    WrongMode m(2, "WrongModePart1");
    ModeWorld& t = m.t;
    // With the reference cleared, the tap has to find the marker again and store it, as the checks
    // below expect.
    t.gm()->goMarker.reset();
    tapAt(t, Vec3(-200, 420, 0));
    ASSERT_TRUE(t.gm()->goMarker);
    EXPECT_EQ(t.gm()->goMarker->name(), "Circle");
    EXPECT_TRUE(spriteOn(t.gm()->goMarker.get()));
}

TEST(WrongMode, InitWrongUseObjRemovesThePartsOnlyOnceTheyWereFound) {
    WrongMode m(2, "WrongModePart1");
    ModeWorld& t = m.t;
    // The picture is up but setWrongUseObj has not run, so this call must leave everything in
    // place.
    m.s->InitWrongUseObj();
    EXPECT_TRUE(m.s->goWrongModeBg) << "nothing found yet: nothing removed";

    m.s->setWrongUseObj();
    // Fetched before the removal, because afterwards the stage no longer refers to it and only
    // this pointer can show that it was destroyed.
    SceneObject* title = t.w.findWithTag("WrongPointTitle");
    ASSERT_TRUE(m.s->goWrongModeTap && m.s->uisWrongModeOkButton && m.s->uilWrongModeTitle);
    m.s->InitWrongUseObj();
    EXPECT_FALSE(m.s->goWrongModeTap);
    EXPECT_FALSE(m.s->uisWrongModeOkButton);
    EXPECT_FALSE(m.s->uilWrongModeTitle);
    EXPECT_FALSE(m.s->goWrongModeBg);
    EXPECT_FALSE(t.placed("WrongModePart1(Clone)"));
    EXPECT_TRUE(title->isDestroyed());
    EXPECT_TRUE(m.s->goBlackScreenStill) << "the cover is the stage's to remove";
    // A repeated call must pass over the references it has already cleared without logging an
    // error.
    m.s->InitWrongUseObj();  // again: nothing left to do
    EXPECT_EQ(t.w.log().errorCount(), 0);
}
