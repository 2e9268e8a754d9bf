#include "services/lib/BtnMng.h"

#include "platform/core/World.h"

namespace MyLib {

using Target = MyDT::EnumBtnTarget;

const platform::MessageTable& BtnMng::messages() {
    static const platform::MessageTable table =
        platform::MessageTable(&platform::Component::messages())
            .routine("scOnClick", &BtnMng::scOnClick);
    return table;
}

void BtnMng::onClick() {
    if (strFuncName.empty()) return;
    platform::World& w = world();
    switch (BtnTarget) {
        case Target::AppManager:
            goTarget = w.findWithTag("AppManager");
            break;
        case Target::SceneManager:
            goTarget = w.findWithTag("SceneManager");
            break;
        case Target::SocialManager:
            goTarget = w.findWithTag("SocialManager");
            break;
        case Target::Other:
            goTarget = strTOName.empty() ? nullptr : w.find(strTOName);
            break;
        case Target::Self:
            goTarget = &gameObject();
            break;
        case Target::Parrent:
            goTarget = gameObject().parent();
            break;
        case Target::BgScript:
            goTarget = w.findWithTag("BgScript");
            break;
        default:
            break;  // an unknown kind keeps the last tap's target
    }
    if (!goTarget) return;
    if (bWait) {
        startRoutine("scOnClick");
        return;
    }
    deliver(true);
}

platform::Routine BtnMng::scOnClick() {
    co_await platform::waitSeconds(fWaitSecond);
    // Name, arguments and target as they are now; a target that died meanwhile gets nothing.
    deliver(false);
}

void BtnMng::deliver(bool withDebugLines) {
    platform::SceneObject* target = goTarget.get();
    if (!target || strFuncName.empty()) return;
    if (strArrArg.empty()) {
        target->sendMessage(strFuncName);
        return;
    }
    if (withDebugLines) {
        world().log().info("strFuncName => " + strFuncName);
        // The list's type name, not its elements, as the original debug line printed it.
        world().log().info("strArrArg => std::vector<std::string>");
    }
    const std::vector<std::string> args = strArrArg;  // the receiver may rebind this button
    target->sendMessage(strFuncName, args);
}

}  // namespace MyLib
