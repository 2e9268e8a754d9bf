/*
 * Fills in a button's BtnMng, copies object templates, reparents objects and destroys them by tag,
 * keeping no state of its own. Both setParrent overloads end in setParrentExec, as setBm does in
 * setBmExec, so a change to either behaviour belongs in the Exec version. Null objects are skipped
 * quietly, while a button without a BtnMng is logged as an error.
 */
#include "services/lib/MyMethod.h"

#include "platform/core/World.h"
#include "services/lib/BtnMng.h"

namespace MyLib {

void MyMethod::setBm(platform::SceneObject* button, const std::optional<std::string>& funcName,
                     MyDT::EnumBtnTarget target, const std::optional<Args>& args, bool wait) {
    setBmExec(button, funcName, target, args, wait);
}

void MyMethod::setBmExec(platform::SceneObject* button, const std::optional<std::string>& funcName,
                         MyDT::EnumBtnTarget target, const std::optional<Args>& args, bool wait) {
    if (!funcName || !button) return;
    auto* btn = button->getComponent<BtnMng>();
    if (!btn) {
        button->world().log().error("setBm: \"" + button->name() + "\" has no BtnMng");
        return;
    }
    btn->strFuncName = *funcName;
    btn->BtnTarget = target;
    // Assigned even when args is absent, so arguments from an earlier binding don't survive a
    // rebind.
    btn->strArrArg = args ? *args : Args{};
    btn->bWait = wait;
}

platform::SceneObject* MyMethod::setInstantiate(platform::World& world, std::string_view path) {
    return world.instantiate(path);
}

platform::SceneObject* MyMethod::setInstantiate(const platform::SceneObject* original) {
    if (!original) return nullptr;
    return original->world().instantiate(*original);
}

void MyMethod::setParrent(platform::SceneObject* child, platform::SceneObject* parent) {
    if (!child) return;
    // Read before reparenting, because keeping the world placement can change the local position.
    const platform::Vec3 before = child->localPosition();
    setParrentExec(child, parent, platform::Vec3::one(), before);
}

void MyMethod::setParrent(platform::SceneObject* child, platform::SceneObject* parent,
                          platform::Vec3 scale, platform::Vec3 position) {
    setParrentExec(child, parent, scale, position);
}

void MyMethod::setParrentExec(platform::SceneObject* child, platform::SceneObject* parent,
                              platform::Vec3 scale, platform::Vec3 position) {
    if (!child) return;
    child->setParent(parent, /*keepWorld=*/true);
    // Scale and position come after setParent so they replace whatever local values keepWorld
    // left; rotation stays as setParent leaves it.
    child->setLocalScale(scale);
    child->setLocalPosition(position);
}

void MyMethod::setLocalPosition(platform::SceneObject* object, platform::Vec3 position) {
    if (object) object->setLocalPosition(position);
}

void MyMethod::setLocalScale(platform::SceneObject* object, platform::Vec3 scale) {
    if (object) object->setLocalScale(scale);
}

void MyMethod::setDestroyTag(platform::World& world, std::string_view tag) {
    world.destroyWithTag(tag);
    // Runs after the destroy so that assets held only by those objects can count as unused.
    world.releaseUnusedAssets();
}

}  // namespace MyLib
