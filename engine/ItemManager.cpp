#include "engine/ItemManager.h"

#include "engine/GameManager.h"
#include "platform/core/World.h"
#include "services/lib/MyMethod.h"

namespace {
constexpr const char* kZoomFolder = "ZmItem/ZmItem_";
// The tag every zoom view carries (the stages' close button removes them by it as well).
constexpr const char* kZoomTag = "ItemZm";
}  // namespace

const platform::MessageTable& ItemManager::messages() {
    static const platform::MessageTable table =
        platform::MessageTable(&platform::Component::messages())
            .method("execZmItemOut", &ItemManager::execZmItemOut);
    return table;
}

void ItemManager::awake() {
    GC_GameManager = gameObject().getComponent<GameManager>();
}

void ItemManager::setZmItem(const std::string& strZmItemName) {
    GameManager* g = GC_GameManager.get();
    if (!g) {
        world().log().error("ItemManager: no GameManager beside it; \"" + strZmItemName +
                            "\" is not shown");
        return;
    }
    if (g->goZmItemBg) g->goZmItemBg->setActive(true);
    strNowZmItemName = strZmItemName;
    g->bZmItem = true;
    goZmItem = MyLib::MyMethod::setInstantiate(world(), kZoomFolder + strZmItemName);
    MyLib::MyMethod::setParrent(goZmItem.get(), g->goMiddleObj.get());
}

void ItemManager::execZmItemOut() {
    GameManager* g = GC_GameManager.get();
    if (g && g->goZmItemBg) g->goZmItemBg->setActive(false);
    strNowZmItemName.clear();
    if (g) g->bZmItem = false;
    // The views carry "ItemZm"; by any other tag the view would stay on screen.
    world().destroyWithTag(kZoomTag);
}
