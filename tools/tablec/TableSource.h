#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ScriptColumns.h"

namespace tables {

// Rows past this are almost certainly a typo in a row number.
inline constexpr int kDefaultMaxRow = 2000;

// Every script table has the stage table's columns.
namespace col = ScriptColumn;

using Cells = std::array<std::string, ScriptColumn::kColumns>;

// The header row's field names; they match the source's attribute names.
std::string_view columnName(int column);

// What the table is for decides which columns and control words its rows may use. The opening
// is one talk from row 1 whose rows carry only text, colour (the speaker column) and speed.
enum class TableKind { Stage, Common, Think, Opening };

struct SourceRow {
    int number = 0;  // row of the grid
    int line = 0;    // line of the source
    Cells cells;
};

struct Talk {
    int firstRow = 0;
    int line = 0;
    std::vector<SourceRow> rows;
    int lastRow() const { return firstRow + static_cast<int>(rows.size()) - 1; }
};

struct TableSource {
    TableKind kind = TableKind::Stage;
    std::vector<Talk> talks;  // in row order, never overlapping
};

struct Diagnostic {
    std::string file;
    int line = 0;
    std::string message;
    // "file:line: error: message", the form editors jump to.
    std::string str() const;
};

struct ParseOptions {
    int maxRow = kDefaultMaxRow;
};

struct ParseResult {
    TableSource table;
    std::vector<Diagnostic> errors;
    bool ok() const { return errors.empty(); }
};

// Reads a table source (docs/tables.md). `file` only names the source in messages.
ParseResult parseTable(std::string_view text, std::string_view file,
                       const ParseOptions& options = {});

}  // namespace tables
