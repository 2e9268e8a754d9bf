#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "services/lib/MyDT.h"

namespace platform {
class World;
}

namespace MyLib {

// Static helpers for binding buttons at run time and placing object templates.
// Helpers that touch no object take the world explicitly.
class MyMethod {
  public:
    using Args = std::vector<std::string>;

    // Binds the button's BtnMng: name, target kind, arguments (none: an empty list) and wait.
    // An absent name leaves the button as it was; strTOName and fWaitSecond keep their values.
    static void setBm(platform::SceneObject* button, const std::optional<std::string>& funcName,
                      MyDT::EnumBtnTarget target, const std::optional<Args>& args, bool wait);
    static void setBmExec(platform::SceneObject* button, const std::optional<std::string>& funcName,
                          MyDT::EnumBtnTarget target, const std::optional<Args>& args, bool wait);

    // A copy of the object template at the path, or nullptr when there is none.
    static platform::SceneObject* setInstantiate(platform::World& world, std::string_view path);
    // A copy of a scene object.
    static platform::SceneObject* setInstantiate(const platform::SceneObject* original);

    // Under the parent with scale (1, 1, 1), keeping the local position it had before.
    static void setParrent(platform::SceneObject* child, platform::SceneObject* parent);
    static void setParrent(platform::SceneObject* child, platform::SceneObject* parent,
                           platform::Vec3 scale, platform::Vec3 position);
    static void setParrentExec(platform::SceneObject* child, platform::SceneObject* parent,
                               platform::Vec3 scale, platform::Vec3 position);

    static void setLocalPosition(platform::SceneObject* object, platform::Vec3 position);
    static void setLocalScale(platform::SceneObject* object, platform::Vec3 scale);

    // Destroys every active object with the tag, then drops assets nothing uses any more.
    static void setDestroyTag(platform::World& world, std::string_view tag);
};

}  // namespace MyLib
