#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A reader of script-table text written from the game's grid rules alone, so the compiler's
// output is checked against the rules rather than against the compiler's own idea of them.
namespace gridreader {

using Cell = std::optional<std::string>;  // nullopt: absent, which differs from empty

struct Grid {
    std::vector<std::vector<Cell>> rows;
    size_t width = 0;
    bool valid = true;  // false when a row has more fields than the header
    const Cell& at(size_t r, size_t c) const { return rows.at(r).at(c); }
};

// The match values of one line, last one included, quotes not yet reduced.
std::vector<std::string> splitLine(std::string_view line);

Grid readGrid(std::string_view text);

}  // namespace gridreader
