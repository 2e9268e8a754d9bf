#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ScriptColumns.h"
#include "services/lib/MyCSV.h"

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
