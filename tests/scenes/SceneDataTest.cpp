/*
 * Checks the scene data against the components by loading the real scenes and asking the live
 * objects whether they answer the method names bound to them. A binding is only a string, so a
 * misspelled or renamed method still compiles; unansweredBindings() finds such names by resolving
 * each target with targetOf() and searching its message tables with answers(). The tests step each
 * scene for a while, check the bindings in scenes and title templates, then check names that only
 * code binds and the layout of the stage select. Each scene gets its own SceneTestWorld, with
 * stopAtLoad() called before the load where only that scene matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Tween.h"
#include "scenes/SceneFlow.h"
#include "scenes/TitleManager.h"
#include "services/lib/BtnMng.h"
#include "tests/scenes/SceneTestWorld.h"

using platform::SceneObject;
using Target = MyLib::MyDT::EnumBtnTarget;

namespace {

const char* const kScenes[] = {"Opening",    "Title",    "GameStart",
                               "GameResult", "GameOver", "Endding"};
const char* const kTitleTemplates[] = {"Title/PopUpTitleMenu", "Title/PopUpContinue",
                                       "Help/HelpMain"};

// Returns the first match in the world's own order, so the answer is clear-cut only while the name
// is unique.
SceneObject* anyNamed(const SceneTestWorld& t, const std::string& name) {
    for (SceneObject* o : t.w.allObjects())
        if (o->name() == name) return o;
    return nullptr;
}

// The object a button's target kind leads to, as a tap would find it (inactive objects
// included, since a button may wait in an inactive pop-up).
SceneObject* targetOf(const SceneTestWorld& t, const MyLib::BtnMng& button) {
    SceneObject& self = button.gameObject();
    // There is no default branch: a kind outside these cases drops to the null return, which
    // answers() turns into a reported binding.
    switch (button.BtnTarget) {
        case Target::AppManager:
            return t.w.findWithTag("AppManager");
        case Target::SceneManager:
            return t.w.findWithTag("SceneManager");
        case Target::SocialManager:
            return t.w.findWithTag("SocialManager");
        case Target::BgScript:
            return t.w.findWithTag("BgScript");
        case Target::Other:
            return anyNamed(t, button.strTOName);
        case Target::Self:
            return &self;
        case Target::Parrent:
            return self.parent();
    }
    return nullptr;
}

// One component with the method is enough, whichever it is. A null target answers nothing, so a
// binding to an absent object is listed as bad instead of crashing the check.
bool answers(const SceneObject* target, const std::string& method) {
    if (!target) return false;
    for (const platform::Component* c : target->components())
        if (c->messageTable().answers(method)) return true;
    return false;
}

// Every button binding and tween end binding of the live objects: "object: method" for each one
// its target does not answer.
std::vector<std::string> unansweredBindings(const SceneTestWorld& t) {
    std::vector<std::string> bad;
    for (SceneObject* o : t.w.allObjects()) {
        for (const MyLib::BtnMng* b : o->getComponents<MyLib::BtnMng>()) {
            // An empty method name means the button is not bound to anything, so it is no error.
            if (b->strFuncName.empty()) continue;
            if (!answers(targetOf(t, *b), b->strFuncName))
                bad.push_back(o->name() + ": " + b->strFuncName);
        }
        for (const platform::Tween* tw : o->getComponents<platform::Tween>()) {
            if (tw->onFinishedMethod().empty()) continue;
            // A tween holds its target directly, so no target kind has to be resolved; an empty
            // reference yields null and is reported like an unknown method.
            if (!answers(tw->onFinishedTarget().get(), tw->onFinishedMethod()))
                bad.push_back(o->name() + " (tween end): " + tw->onFinishedMethod());
        }
    }
    return bad;
}

}  // namespace

TEST(SceneData, EverySceneOfTheFlowLoadsAndRunsWithoutAnError) {
    for (const char* scene : kScenes) {
        SCOPED_TRACE(scene);
        SceneTestWorld t;
        t.stopAtLoad();
        t.app->iChallengeStgNum = 2;  // as the scenes before them leave it
        const platform::LoadResult loaded = t.w.loadSceneNow(scene);
        // A failed load ends the whole test, so the scenes after it in kScenes go unchecked in
        // that run.
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        // Two seconds are 64 frames of 1/32 s, enough for first-frame work and short timers to log
        // their errors.
        t.run.seconds(2.0);
        EXPECT_EQ(t.w.log().errorCount(), 0);
        // The count alone does not say what went wrong, so each error's text is added as a failure
        // of its own.
        for (const auto& line : t.w.log().lines())
            if (line.level == platform::LogLevel::Error) ADD_FAILURE() << line.text;
        EXPECT_TRUE(t.w.findWithTag("SceneManager"))
            << "the manager sits on the object tagged SceneManager";
        EXPECT_EQ(t.w.findWithTag("SceneManager")->name(), "SceneManager");
    }
}

TEST(SceneData, EveryBindingOfTheScenesAndTheTitleTemplatesNamesAMethodItsTargetAnswers) {
    for (const char* scene : kScenes) {
        SCOPED_TRACE(scene);
        SceneTestWorld t;
        t.stopAtLoad();
        ASSERT_TRUE(t.w.loadSceneNow(scene).ok());
        EXPECT_EQ(unansweredBindings(t), std::vector<std::string>{});
    }
    SceneTestWorld t;
    t.enter("Title");
    // The templates are added to a running title scene, so that buttons aimed at the SceneManager
    // tag find the title's manager. They stay side by side, and the final check covers them
    // together with the scene's own objects.
    for (const char* path : kTitleTemplates) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(t.w.instantiate(path)) << "the template loads";
    }
    EXPECT_EQ(t.w.log().errorCount(), 0);
    EXPECT_EQ(unansweredBindings(t), std::vector<std::string>{});
}

// The names the code binds at run time answer too.
TEST(SceneData, TheNamesBoundAtRunTimeAreAnswered) {
    struct Case {
        const char* scene;
        const char* method;
    };
    for (const Case& c : {Case{"Opening", "setNextOpText"}, Case{"Opening", "setEndOpText"},
                          Case{"Endding", "moveTitleScene"}, Case{"Endding", "setBgMethod"}}) {
        SceneTestWorld t;
        t.stopAtLoad();
        ASSERT_TRUE(t.w.loadSceneNow(c.scene).ok());
        EXPECT_TRUE(answers(t.w.findWithTag("SceneManager"), c.method))
            << c.scene << ": " << c.method;
    }
}

// The title's stage select holds the nine buttons the title looks for, each bound to its own
// number and carrying its lock mark.
TEST(SceneData, TheStageSelectHoldsNineNumberedButtonsWithLockMarks) {
    SceneTestWorld t;
    t.enter("Title");
    SceneObject* popUp = t.w.instantiate("Title/PopUpContinue");
    ASSERT_TRUE(popUp);
    EXPECT_EQ(popUp->name(), "PopUpContinue(Clone)");
    // The number ties three things together: for k = 3 the button is "stg3Btn", its argument is
    // "3" and its mark is the direct child "Lock3".
    for (int k = 1; k <= TitleManager::kStageButtons; ++k) {
        SceneObject* b = popUp->find("Btns/stg" + std::to_string(k) + "Btn");
        ASSERT_TRUE(b) << k;
        auto* button = b->getComponent<MyLib::BtnMng>();
        ASSERT_TRUE(button) << k;
        EXPECT_EQ(button->strFuncName, "setStartStg");
        EXPECT_EQ(button->strArrArg, (platform::Args{std::to_string(k)}));
        EXPECT_TRUE(b->findChild("Lock" + std::to_string(k))) << k;
    }
}
