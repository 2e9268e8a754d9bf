/*
 * Maps the speaker key of a script row to a name, two colours and a portrait rule, all held in one
 * constant array. find hands back a reference to the matching row, or to a fallback row when the
 * key is absent or unlisted, so the caller gets a row in either case. A separate list answers
 * isColumn10Portrait, for rows whose portrait comes from column 10. Nothing here changes at run
 * time, so the calls may come in any order.
 */
#include "engine/SpeakerTable.h"

#include <algorithm>
#include <array>

namespace {

using platform::Color32;
using R = PortraitRule;

constexpr Color32 kWhite{255, 255, 255, 255};
constexpr Color32 kLightBlue{174, 239, 255, 255};
// A light red: it reads on the see-through talk window whatever stands behind it.
constexpr Color32 kRed{255, 120, 120, 255};
constexpr Color32 kBlack{0, 0, 0, 255};

// Alpha is fixed at 255, so a row that needs transparency spells out Color32 itself, as key 13
// does.
constexpr Color32 rgb(unsigned char r, unsigned char g, unsigned char b) {
    return {r, g, b, 255};
}

// The outline of Alice's spoken lines in the keys of the later stages.
constexpr Color32 kAliceBlue = rgb(0, 143, 215);

// The size has to follow the rows. With 40 here and 39 rows, the last entry would have an empty
// key, and find("") would return it with Keep and portrait 0 instead of the fallback.
const std::array<SpeakerEntry, 39> kSpeakers = {{
    {"1", "アリス", kLightBlue, kBlack, R::Keep, 1},
    {"2", "アリス", kWhite, rgb(0, 143, 255), R::Keep, 1},
    {"3", "三月ウサギ", kRed, kBlack, R::Keep, 3},
    {"4", "チェシャ猫", kWhite, rgb(128, 0, 200), R::Keep, 4},
    {"5", "ハートの女王", kWhite, rgb(255, 81, 102), R::Keep, 5},
    {"6", "いかれ帽子屋", kWhite, rgb(109, 212, 66), R::Keep, 6},
    {"7", "トゥイードル・ダム", kWhite, rgb(0, 39, 255), R::Keep, 7},
    {"8", "トゥイードル・ディー", kWhite, rgb(255, 228, 66), R::Keep, 8},
    {"9", "双子", kWhite, rgb(255, 228, 66), R::Keep, 9},
    {"10", "イモムシ先生", kWhite, rgb(9, 73, 30), R::Keep, 10},
    {"11", "赤の王様", kWhite, rgb(122, 0, 0), R::Keep, 11},
    {"12", "眠りネズミ", kWhite, rgb(158, 113, 0), R::Keep, 12},
    // The White Rabbit's outline is fully transparent: no visible outline.
    {"13", "白ウサギ", kWhite, Color32{255, 0, 0, 0}, R::Keep, 13},
    {"14", "トランプ兵", kWhite, rgb(200, 139, 92), R::Keep, 14},
    {"15", "???", kWhite, rgb(200, 139, 92), R::UnchangedCacheCleared},
    {"16", "???", kRed, kBlack, R::Keep, 3},
    {"17", "", kWhite, kBlack, R::UnchangedCacheCleared},
    {"18", "???", kWhite, kBlack, R::RemoveCacheCleared},
    // The twins unnamed: portrait 7, and with column 10 "8" both twins together. (Their keep
    // test names "Chara19(Clone)" and "Chara20(Clone)", which no portrait bears, so they
    // always replace.)
    {"19", "???", kWhite, rgb(0, 39, 255), R::Replace, 7, "8"},
    {"20", "???", kWhite, rgb(255, 228, 66), R::Replace, 8},
    {"21", "宇佐春美", kWhite, rgb(200, 139, 92), R::Keep, 22, "22"},
    {"22", "猫塚千明", kWhite, rgb(128, 0, 200), R::Keep, 22, "22"},
    {"23", "???", kRed, kBlack, R::Remove},
    {"24", "", kRed, kBlack, R::Remove},
    {"25", "赤の王ありす", kWhite, rgb(122, 0, 0), R::UnchangedCacheRefreshed},
    {"26", "???", kWhite, rgb(122, 0, 0), R::Replace, 11},
    {"27", "???", kWhite, rgb(128, 0, 200), R::Replace, 4},
    {"33", "赤の王様", kWhite, rgb(122, 0, 0), R::Keep, 33, "33"},
    {"50", "アリス", kLightBlue, kBlack, R::RemoveCacheCleared},
    {"51", "アリス", kWhite, kAliceBlue, R::RemoveCacheCleared},
    {"52", "アリス", kLightBlue, kBlack, R::UnchangedCacheRefreshed},
    {"53", "アリス", kWhite, kAliceBlue, R::UnchangedCacheRefreshed},
    {"54", "アリス", kLightBlue, kBlack, R::FromColumn10},
    {"55", "アリス", kWhite, kAliceBlue, R::FromColumn10},
    {"60", "", kWhite, kBlack, R::UnchangedCacheRefreshed},
    {"61", "神崎ありす", kLightBlue, kBlack, R::RemoveCacheCleared},
    {"62", "神崎ありす", kWhite, kAliceBlue, R::RemoveCacheCleared},
    {"63", "ありす", kLightBlue, kBlack, R::UnchangedCacheRefreshed},
    {"64", "ありす", kWhite, kAliceBlue, R::UnchangedCacheRefreshed},
}};

// Remove leaves the cached name, so an unlisted key differs from key 18, which takes the portrait
// away and clears the cache too.
const SpeakerEntry kFallback{"", "", kWhite, kBlack, R::Remove};

// "7" and "8" are not listed, so keys 54 and 55 cannot place one twin alone, while "9" is
// accepted.
constexpr std::array<std::string_view, 11> kColumn10Portraits = {"3",  "4",  "5",  "6",  "9", "10",
                                                                 "11", "12", "14", "22", "33"};

}  // namespace

std::span<const SpeakerEntry> SpeakerTable::entries() {
    return kSpeakers;
}

const SpeakerEntry& SpeakerTable::fallback() {
    return kFallback;
}

const SpeakerEntry& SpeakerTable::find(std::optional<std::string_view> key) {
    if (!key) return kFallback;
    // The whole string has to match: "5" finds key "5" and passes over "50" to "55", while "28"
    // matches no row.
    auto it = std::find_if(kSpeakers.begin(), kSpeakers.end(),
                           [&](const SpeakerEntry& e) { return e.key == *key; });
    // Both branches are lvalues of one type, so no temporary is made and the returned reference
    // stays valid for the whole run.
    return it == kSpeakers.end() ? kFallback : *it;
}

bool SpeakerTable::isColumn10Portrait(std::string_view number) {
    return std::find(kColumn10Portraits.begin(), kColumn10Portraits.end(), number) !=
           kColumn10Portraits.end();
}
