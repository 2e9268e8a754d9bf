/*
 * Removes an object named by a button message. The message form looks the name up and hands the
 * result to the pointer form, which ignores null and otherwise destroys first and releases assets
 * after.
 */
#include "services/lib/Destory_Fade.h"

#include "platform/core/World.h"

namespace MyLib {

const platform::MessageTable& Destory_Fade::messages() {
    static const platform::MessageTable table =
        platform::MessageTable(&platform::Component::messages())
            .method("setDestory_Fade", &Destory_Fade::setDestory_Fade);
    return table;
}

void Destory_Fade::setDestory_Fade(const std::vector<std::string>& strArrArg) {
    // A missing or empty name is logged as an error.
    if (strArrArg.empty() || strArrArg[0].empty()) {
        world().log().error("setDestory_Fade on \"" + gameObject().name() + "\": no object named");
        return;
    }
    setDestory_Fade(world().find(strArrArg[0]));
}

void Destory_Fade::setDestory_Fade(platform::SceneObject* t) {
    if (!t) return;
    platform::World& w = world();  // t may be this component's own object
    w.destroy(t);
    w.releaseUnusedAssets();
}

}  // namespace MyLib
