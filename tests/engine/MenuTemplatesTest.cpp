/*
 * Instantiates the menus' templates in a running stage and checks that each button's method name
 * is answered by the object it is aimed at. Buttons find their methods by string, so a renamed
 * method or a typing error in a template would otherwise show only when a player taps.
 * menuTemplates builds the paths, collect flattens a copy into a list, and answeredOn searches the
 * message tables of the target's components.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuTestWorld.h"
#include "services/lib/BtnMng.h"

using namespace platform;

namespace {

// The menus' own templates, whose buttons reach the stage by name.
std::vector<std::string> menuTemplates() {
    std::vector<std::string> paths = {"ToMoveStg1", "ToMoveStg2", "File"};
    for (int n = 1; n <= 7; ++n) paths.push_back("NowPlacePanel" + std::to_string(n));
    // Each file box number gives four templates; for n = 1 they are Item/Item1icon,
    // Chara/Chara1icon, ZmItem/ZmItem_Item1 and ZmChara/ZmChara_Chara1.
    for (int n = 1; n <= StgBase::kMaxFileBox; ++n) {
        paths.push_back("Item/Item" + std::to_string(n) + "icon");
        paths.push_back("Chara/Chara" + std::to_string(n) + "icon");
        paths.push_back("ZmItem/ZmItem_Item" + std::to_string(n));
        paths.push_back("ZmChara/ZmChara_Chara" + std::to_string(n));
    }
    paths.push_back("ZmChara/ZmChara_Chara66");
    return paths;
}

// Adds the object itself before its children, so a button on the template's root is checked too.
void collect(SceneObject* o, std::vector<SceneObject*>& out) {
    out.push_back(o);
    for (SceneObject* c : o->children()) collect(c, out);
}

bool answeredOn(const SceneObject& o, const std::string& name) {
    for (const Component* c : o.components())
        if (c->messageTable().answers(name)) return true;
    return false;
}

}  // namespace

// Every button of the menus' templates names a method its target answers: the stage (through
// the scene root) or a component on the button itself.
TEST(MenuTemplates, EveryButtonNamesAMethodItsTargetAnswers) {
    MenuWorld t;
    t.enterStage(1);
    SceneObject* root = t.w.find("SceneManager");
    int buttons = 0;
    for (const std::string& path : menuTemplates()) {
        SCOPED_TRACE(path);
        SceneObject* copy = t.w.instantiate(path, t.gm()->goBottomObj.get());
        ASSERT_NE(copy, nullptr);
        std::vector<SceneObject*> objects;
        collect(copy, objects);
        for (SceneObject* o : objects)
            for (const MyLib::BtnMng* b : o->getComponents<MyLib::BtnMng>()) {
                ++buttons;
                switch (b->BtnTarget) {
                    case MyLib::MyDT::EnumBtnTarget::SceneManager:
                        EXPECT_TRUE(answeredOn(*root, b->strFuncName))
                            << o->name() << ": " << b->strFuncName;
                        break;
                    case MyLib::MyDT::EnumBtnTarget::Self:
                        EXPECT_TRUE(answeredOn(*o, b->strFuncName))
                            << o->name() << ": " << b->strFuncName;
                        break;
                    default:
                        // A target kind not handled above fails the test instead of being skipped
                        // unseen.
                        ADD_FAILURE() << o->name() << ": a target kind the menus do not use";
                }
            }
        t.w.destroy(copy);
    }
    // Keeps the test from passing emptily when no template yields a button.
    EXPECT_GT(buttons, 0);
    EXPECT_EQ(t.w.log().errorCount(), 0);
}
