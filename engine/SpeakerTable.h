#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "platform/core/Math.h"

// What a speaker key (column 1 of a script row) does to the portrait on screen.
enum class PortraitRule {
    Keep,                     // keep portrait n if it is the tracked one, else put n in its place
    Replace,                  // put portrait n in place of whatever is tracked, every time
    UnchangedCacheCleared,    // leave the portrait; forget the cached name
    UnchangedCacheRefreshed,  // leave the portrait; cache the tracked portrait's name
    RemoveCacheCleared,       // take the portrait away and forget the cached name
    Remove,                   // take the portrait away; the cached name stays
    FromColumn10,             // the portrait number comes from column 10
};

// One row of the speaker table: the name shown over the text, the text and outline colours,
// and the portrait rule with its portrait number and, for the keys that can bring a second
// figure, the column-10 value that does.
struct SpeakerEntry {
    std::string_view key;
    std::string_view name;
    platform::Color32 textColor;
    platform::Color32 outlineColor;
    PortraitRule rule;
    int portrait = 0;               // n of Keep and Replace
    std::string_view partner = {};  // column 10 equal to this places portrait `partner` as well

    bool hasPartner() const { return !partner.empty(); }
};

// The 39 speaker keys of the script tables as one table. Keys are exact strings ("01" is not
// "1"); an absent or unlisted key reads as the fallback row.
class SpeakerTable {
  public:
    static std::span<const SpeakerEntry> entries();
    static const SpeakerEntry& fallback();
    static const SpeakerEntry& find(std::optional<std::string_view> key);

    // Portrait numbers a FromColumn10 row may place; any other number shows no portrait.
    static bool isColumn10Portrait(std::string_view number);
};
