/*
 * Carries out shared stage steps on state the caller owns: the cached label, the picture reference
 * and the gray screen's depth are passed in and updated here. Entry keys such as "Item3" are taken
 * apart by keyNumber before anything is saved or opened. writeCard pairs with forgetCardLabel, and
 * openDetailPicture with closeDetailPicture, each close undoing what its open left behind.
 * lastSavePoint reads the saved rows, and replaysRow judges a row by its control word.
 */
#include "stages/common/StageCommon.h"

#include <charconv>

#include "engine/GameManager.h"
#include "engine/ScriptRow.h"
#include "platform/core/World.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Label.h"
#include "platform/ui/Sprite.h"
#include "services/PPManager.h"

namespace StageCommon {

namespace {

constexpr const char* kGrayScreen = "GrayScreen(Clone)";
constexpr int kGrayUnderDetailDepth = 6004;

platform::Sprite* grayScreenSprite(platform::World& world) {
    platform::SceneObject* gray = world.find(kGrayScreen);
    return gray ? gray->getComponent<platform::Sprite>() : nullptr;
}

}  // namespace

// The whole rest must parse: "Item12" gives 12 and "Item07" gives 7, but "Item", "Item12b" and a
// number too big for int give none. A minus sign is accepted, so "Item-3" gives -3.
std::optional<int> keyNumber(std::string_view key, std::string_view word) {
    if (key.substr(0, word.size()) != word) return std::nullopt;
    const std::string_view rest = key.substr(word.size());
    int n = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
    if (rest.empty() || ec != std::errc() || end != rest.data() + rest.size()) return std::nullopt;
    return n;
}

void saveEntry(platform::World& world, const std::string& key) {
    PPManager* pp = PPManager::instance();
    if (!pp) return;
    // The setters take the number and build the key from it.
    if (const std::optional<int> n = keyNumber(key, "Item"))
        pp->setPPHaveItem(std::to_string(*n), *n);
    else if (const std::optional<int> c = keyNumber(key, "Chara"))
        pp->setPPHaveChara(std::to_string(*c), *c);
    else
        world.log().error("\"" + key + "\" is no item or character entry; not saved");
}

bool writeCard(StgBase& stage, platform::Ref<platform::Label>& label, const Cards& cards,
               const std::string& key) {
    const auto it = cards.find(key);
    if (it == cards.end()) return false;
    // An empty label means the detail object may still be inactive, as forgetCardLabel leaves it,
    // so it is switched on before its label is taken.
    if (!label) {
        GameManager* g = stage.GC_GameManager.get();
        platform::SceneObject* o = g ? g->goZmFileLabelDetail.get() : nullptr;
        if (!o) {
            stage.world().log().error("card text: the scene has no detail label");
            // Still true: the result tells whether the key has a card, not whether the text was
            // shown.
            return true;
        }
        o->setActive(true);
        label = o->getComponent<platform::Label>();
    }
    if (platform::Label* l = label.get()) {
        l->setEnabled(true);
        l->setText(it->second);
    }
    return true;
}

void forgetCardLabel(StgBase& stage, platform::Ref<platform::Label>& label) {
    if (platform::Label* l = label.get()) l->setText("");
    // Dropping the reference makes the next writeCard go through the scene object again and
    // reactivate it; a kept label would get its text on a hidden object.
    label.reset();
    if (GameManager* g = stage.GC_GameManager.get(); g && g->goZmFileLabelDetail)
        g->goZmFileLabelDetail->setActive(false);
}

void showButton(platform::SceneObject* button, bool on) {
    if (!button) return;
    if (auto* sprite = button->getComponent<platform::Sprite>()) sprite->setEnabled(on);
    if (auto* collider = button->getComponent<platform::BoxCollider>()) collider->setEnabled(on);
}

std::string placeBackground(int place) {
    constexpr int kTwoDigits = 10;
    // Place 7 gives "Bg_still/Bg07" and 12 gives "Bg_still/Bg12"; a negative number gets no zero.
    return std::string("Bg_still/Bg") + (place >= 0 && place < kTwoDigits ? "0" : "") +
           std::to_string(place);
}

void showDetailButton(platform::World& world, platform::ObjRef& button, bool on) {
    if (!button) button = world.find("ZmPicDetailButton");
    showButton(button.get(), on);
}

void openDetailPicture(StgBase& stage, const std::string& item, platform::ObjRef& picture,
                       int& grayDepth) {
    platform::World& world = stage.world();
    // Read before the depth is raised below, so that closeDetailPicture can be given the old
    // value; with no gray screen, grayDepth keeps what it had.
    if (platform::Sprite* gray = grayScreenSprite(world)) grayDepth = gray->depth();
    const std::optional<int> n = keyNumber(item, "Item");
    if (!n) return;
    // The gray screen rises over the zoom view's close button only under a picture that can
    // close itself.
    if (!stage.setMiddleObj("ZmItem/ZmItem" + std::to_string(*n) + "PicDetail", picture)) return;
    if (platform::Sprite* gray = grayScreenSprite(world)) gray->setDepth(kGrayUnderDetailDepth);
}

void closeDetailPicture(StgBase& stage, platform::ObjRef& picture, int grayDepth) {
    if (picture) {
        stage.world().destroy(picture.get());
        picture.reset();
    }
    if (platform::Sprite* gray = grayScreenSprite(stage.world())) gray->setDepth(grayDepth);
}

void unselectIcon(platform::World& world, const std::string& key) {
    if (key.empty()) return;
    if (platform::SceneObject* mark = world.find(key + "icon(Clone)/select"))
        if (auto* sprite = mark->getComponent<platform::Sprite>()) sprite->setEnabled(false);
    if (platform::SceneObject* icon = world.find(key + "icon(Clone)"))
        if (auto* collider = icon->getComponent<platform::BoxCollider>())
            collider->setEnabled(true);
}

int lastSavePoint(platform::World& world, const std::vector<int>& rows) {
    PPManager* pp = PPManager::instance();
    if (!pp) return 0;
    int last = 0;
    // With rows 10, 25 and 40 holding 10, 25 and 0, the result is 25. The last match in list order
    // wins, not the largest row, so the list's order matters.
    for (int row : rows) {
        const std::string key = "Talk" + std::to_string(row);
        const int value = pp->getPPTalk(key);
        if (value == 0) continue;
        if (value != row) {
            world.log().error("resume: \"" + key + "\" holds " + std::to_string(value) +
                              ", not its row; ignored");
            continue;
        }
        last = row;
    }
    return last;
}

bool replaysRow(const MyLib::CsvGrid& table, int row) {
    // Turns away 0, lastSavePoint's answer for none, before the table is read.
    if (row <= 0) return false;
    const RowCells cells(table, row);
    const StgBase::Cell control = cells[ScriptColumn::kColControl];
    return control && !control->empty() && *control != "StgEnd";
}

bool isSavePoint(StgBase::Cell flag) {
    return flag && *flag == "1";
}

}  // namespace StageCommon
