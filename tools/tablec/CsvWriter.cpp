/*
 * Turns a parsed table into CSV text in two steps: layOut gives each row the grid index of its row
 * number, and writeCsv prints the grid in that order.
 */
#include "tools/tablec/CsvWriter.h"

#include <stdexcept>

namespace tables {

Grid layOut(const TableSource& table) {
    // Takes the last talk as the highest, so talks must be in ascending row order. Talks at rows
    // 1-3 and 10-11 give 12 grid rows, with 4 to 9 blank.
    const int last = table.talks.empty() ? 0 : table.talks.back().lastRow();
    Grid grid(static_cast<size_t>(last) + 1);
    for (int c = 0; c < col::kColumns; ++c) grid[0][c] = columnName(c);
    for (const Talk& talk : table.talks) {
        for (const SourceRow& row : talk.rows) grid[static_cast<size_t>(row.number)] = row.cells;
    }
    return grid;
}

std::string quoteField(std::string_view cell) {
    if (cell.find_first_of(",\"") == std::string_view::npos) return std::string(cell);
    std::string out = "\"";
    for (char c : cell) {
        // For example, a"b,c becomes "a""b,c".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string writeCsv(const Grid& grid) {
    std::string out;
    for (size_t r = 0; r < grid.size(); ++r) {
        for (const std::string& cell : grid[r]) {
            if (cell.find_first_of("\r\n") != std::string::npos) {
                throw std::invalid_argument("row " + std::to_string(r) +
                                            ": CR or LF inside a cell");
            }
            out += quoteField(cell);
            out += ',';
        }
        out += "\r\n";
    }
    return out;
}

}  // namespace tables
