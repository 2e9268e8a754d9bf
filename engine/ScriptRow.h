#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "services/lib/MyCSV.h"

// The columns of a script row (stage, common and think tables share the layout).
namespace ScriptColumn {
constexpr int kColText = 0;
constexpr int kColSpeaker = 1;
constexpr int kColFace = 2;
constexpr int kColPose = 3;
constexpr int kColHand = 4;
constexpr int kColSave = 5;
constexpr int kColControl = 6;
constexpr int kColEffect = 7;
constexpr int kColSound = 8;
constexpr int kColSpeed = 9;
constexpr int kColSpeaker2 = 10;
constexpr int kColStill = 11;
constexpr int kColBg = 12;
constexpr int kColMusic = 13;
constexpr int kColPrompt = 14;
constexpr int kColPersonFirst = 15;
constexpr int kColumns = 16;
}  // namespace ScriptColumn

// A row's cells, copied: a hook run in the middle of a step (a stage that reloads its tables)
// must not leave the rest of the step reading freed text.
class RowCells {
  public:
    RowCells(const MyLib::CsvGrid& grid, int row) {
        for (int c = 0; c < ScriptColumn::kColumns; ++c)
            cells_[static_cast<size_t>(c)] = grid.str(row, c);
    }
    MyLib::Cell operator[](int col) const {
        const auto& c = cells_[static_cast<size_t>(col)];
        return c ? MyLib::Cell(*c) : std::nullopt;
    }
    bool is(int col, std::string_view s) const {
        const auto& c = cells_[static_cast<size_t>(col)];
        return c && *c == s;
    }

  private:
    std::array<std::optional<std::string>, ScriptColumn::kColumns> cells_;
};
