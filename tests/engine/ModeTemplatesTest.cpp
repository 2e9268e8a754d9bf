/*
 * Loads the templates used by the modes, the offer, the help and the menu, and checks that each
 * button's method exists on its target. collectButtons gathers the buttons of a whole tree, and
 * answers asks the message tables of the target's components. The target is looked up by tag in
 * the live scene, so the stage must be entered first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModeTestWorld.h"
#include "services/lib/BtnMng.h"

using namespace platform;
using Target = MyLib::MyDT::EnumBtnTarget;

namespace {

void collectButtons(SceneObject* o, std::vector<const MyLib::BtnMng*>& out) {
    for (const MyLib::BtnMng* b : o->getComponents<MyLib::BtnMng>()) out.push_back(b);
    for (SceneObject* c : o->children()) collectButtons(c, out);
}

// A null target counts as not answering, so a missing manager shows up as a failed check and not
// as a crash.
bool answers(const SceneObject* target, const std::string& method) {
    if (!target) return false;
    for (const Component* c : target->components())
        if (c->messageTable().answers(method)) return true;
    return false;
}

}  // namespace

// The templates of the modes, the offer, the help and the menu: each loads in the Game scene
// and every button names a method its target answers.
TEST(ModeTemplates, EveryButtonOfTheModeTemplatesReachesAMethodOfItsTarget) {
    const char* const templates[] = {"QuestionMenu",  "WrongModePart1",    "WrongModePart2",
                                     "OrvidAdsPopUp", "OrvidAdsPopUpComp", "Title/PopUpStgMenu",
                                     "Help/Help"};
    ModeWorld t;
    t.setTables(2, stageTable({}));
    t.enter(2);
    for (const char* path : templates) {
        SCOPED_TRACE(path);
        SceneObject* o = t.w.instantiate(path, t.gm()->goBottomObj.get());
        ASSERT_TRUE(o);
        std::vector<const MyLib::BtnMng*> buttons;
        collectButtons(o, buttons);
        // Every template in the list must hold at least one button, or its check would pass
        // without testing anything.
        EXPECT_FALSE(buttons.empty());
        for (const MyLib::BtnMng* b : buttons) {
            SCOPED_TRACE(b->gameObject().name() + ": " + b->strFuncName);
            // Any other target kind gives null and so fails below, Self included.
            const SceneObject* target =
                b->BtnTarget == Target::SceneManager ? t.w.findWithTag("SceneManager")
                : b->BtnTarget == Target::AppManager ? t.w.findWithTag("AppManager")
                                                     : nullptr;
            EXPECT_TRUE(answers(target, b->strFuncName));
        }
        t.w.destroy(o);
    }
    EXPECT_EQ(t.w.log().errorCount(), 0);
}
