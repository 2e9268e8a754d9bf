#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/StgBase.h"

namespace platform {
class Label;
}

// What the investigation and the trial frames both do the same way: entry keys, card texts,
// detail pictures and finding the save point to resume at.
namespace StageCommon {

using Cards = std::map<std::string, std::string, std::less<>>;

// The number after a key's word: ("Item12", "Item") -> 12; none when the rest is not a whole
// number.
std::optional<int> keyNumber(std::string_view key, std::string_view word);

// Writes an entry's key: "Item"+n = n or "Chara"+n = n (anything else is logged).
void saveEntry(platform::World& world, const std::string& key);

// The card's text into the zoom view's detail label (enabled and kept in `label` on first use);
// a key the cards lack leaves the label as it is. False when the key has no card.
bool writeCard(StgBase& stage, platform::Ref<platform::Label>& label, const Cards& cards,
               const std::string& key);
// Clears and hides the detail label when the zoom view closes.
void forgetCardLabel(StgBase& stage, platform::Ref<platform::Label>& label);

// A button's sprite and collider on or off together (nothing for none).
void showButton(platform::SceneObject* button, bool on);

// The place background of place n: "Bg_still/Bg" and n in two digits.
std::string placeBackground(int place);

// The detail-picture button "ZmPicDetailButton" (found once into `button`): sprite and
// collider on or off.
void showDetailButton(platform::World& world, platform::ObjRef& button, bool on);
// The detail button's target: the item's picture "ZmItem/ZmItem"+n+"PicDetail" over the gray
// screen, whose depth is kept to be put back by closeDetailPicture.
void openDetailPicture(StgBase& stage, const std::string& item, platform::ObjRef& picture,
                       int& grayDepth);
void closeDetailPicture(StgBase& stage, platform::ObjRef& picture, int grayDepth);

// A selected icon of the open file ("Item3" -> "Item3icon(Clone)") loses its highlight and takes
// taps again.
void unselectIcon(platform::World& world, const std::string& key);

// The save point a resume goes back to: the last of the listed rows whose "Talk"+row key holds
// its row (a key holding anything else was not written by a save point: logged and ignored);
// 0 when there is none.
int lastSavePoint(platform::World& world, const std::vector<int>& rows);
// Whether a resume at the row replays it: not when its talk is over (control word empty,
// absent or "StgEnd") or there is no row.
bool replaysRow(const MyLib::CsvGrid& table, int row);

// The save points of a stage that keeps them all: "Talk"+row = row for a row flagged "1".
bool isSavePoint(StgBase::Cell flag);

}  // namespace StageCommon
