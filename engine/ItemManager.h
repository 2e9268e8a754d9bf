#pragma once

#include <array>
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

class GameManager;

// The item zoom and the evidence file's icon slots, on the Game scene's root object beside
// GameManager. The stage takes it at creation; the file places its icons in the slots, and the
// card view and a newly obtained item show their zoom views through it.
class ItemManager : public platform::Component {
  public:
    static constexpr int kIconSlots = 12;

    platform::Ref<GameManager> GC_GameManager;
    platform::ObjRef goZmItem;      // the item zoom view last made
    platform::ObjRef goZmItemTmp;   // the item zoom view on screen
    platform::ObjRef goZmChara;     // the character zoom view last made
    platform::ObjRef goZmCharaTmp;  // the character zoom view on screen
    std::string strNowZmItemName;   // the item setZmItem shows
    // The file's icon slots in the bottom layer, row by row (entry i of a page sits in slot i).
    // clang-format off
    std::array<platform::Vec3, kIconSlots> v3ArrIconPosition{{
        {-133, -219, 0}, {-26, -219, 0}, {83, -219, 0}, {189, -219, 0},
        {-133, -320, 0}, {-26, -320, 0}, {83, -320, 0}, {189, -320, 0},
        {-133, -420, 0}, {-26, -420, 0}, {83, -420, 0}, {189, -420, 0},
    }};
    // clang-format on

    static const platform::MessageTable& messages();
    const platform::MessageTable& messageTable() const override { return messages(); }

    void awake() override;

    // A newly obtained item: its zoom view over the zoom background.
    void setZmItem(const std::string& strZmItemName);
    // Takes the zoom view down again (a button of the zoom view).
    void execZmItemOut();
};
