#pragma once

#include <string>
#include <vector>

#include "GameTestWorld.h"

namespace platform {
class Sprite;
}

// A small investigation stage for the menus: its hooks do what the stages' hooks do around the
// move menu, the evidence file and the talk menu (preview and commit the move cost, lay out
// the pages, open the file), and write a journal line each.
class MenuStage : public TestStage {
  public:
    // What opening the move menu takes from the power gauge (stage 9 takes nothing).
    float movePreview = 0.05f;
    // What arriving at a place takes from the hidden gauge.
    float moveCost = 0.05f;
    // The name setForSangatuTaiou gives for the picture of the entry "Chara3".
    std::string sangatuPicture = "Chara3";

    // Lines of the journal that start with `prefix`, in order.
    std::vector<std::string> lines(const std::string& prefix) const;

    void setMoveMenuPlace() override;
    void chkAddPlacePanel() override;
    void setPlaceButton() override;
    void setNowPlacePanel() override;
    void setNowPlacePanelOpt() override;
    void setNextMoveMenuOpt() override;
    void movePlaceOpt() override;
    platform::Routine scMoveStg(float f) override;

    void setFileMenuOpt() override;
    void resetToFileMenuOpt() override;
    void setItemText(const std::string& str) override;
    void setCharaText(const std::string& str) override;
    void setPicDetail(const std::string& str) override;
    std::string setForSangatuTaiou() override { return sangatuPicture; }

    void setSearchModeOpt() override;
    void setTalkFukidasi(const std::string& str) override;
    void setTalkMenuOpt(const std::string& str) override;
    void resetTalkButton() override;
    void setUseItemCharaAction(const std::string& strItem, const std::string& strChara) override;
    void setUseCharaItemAction(const std::string& strCharaItem,
                               const std::string& strChara) override;

  private:
    void note(std::string line) { journal.push_back(std::move(line)); }
};

// The Game scene of GameTestWorld with MenuStage as every stage, and a place background
// "Bg_still/Bg"+two digits for every place number.
struct MenuWorld : GameTestWorld {
    MenuWorld();

    // Empty tables, then the Game scene with the stage number.
    void enterStage(int stage = 1);
    MenuStage* st() const;

    // Taps an object through the UI camera, as a player would (one frame).
    bool tap(const std::string& nameOrPath);
    // Names of the live objects active in the scene that carry the tag, oldest first.
    std::vector<std::string> tagged(const std::string& tag) const;
    int maskDepth() const;
    bool maskCollider() const;
    float gauge() const;
    float hiddenGauge() const;
    void setGauges(float shown, float hidden);
    // Fills the file with "Item1".."Item"+items and "Chara1".."Chara"+charas.
    void fileEntries(int items, int charas);
};

platform::Sprite* spriteOn(platform::SceneObject* o);
// The sprite of the named object is on and its collider takes taps.
bool buttonShown(platform::World& w, const std::string& name);
