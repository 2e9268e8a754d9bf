#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/tablec/TableSource.h"

namespace tables {

// Row 0 is the header; row r of the grid is line r of the CSV.
using Grid = std::vector<Cells>;

// Places every talk at its rows and fills the rows between talks with blank rows. A blank row
// still has all sixteen cells, so its control word is the empty one: if code ever jumps there,
// the talk ends instead of showing the row again and again.
Grid layOut(const TableSource& table);

// A field as the table reader reads it back: quoted when it holds a comma or a quote, with
// quotes doubled. Empty stays bare, since the reader turns a bare "" into one quote.
std::string quoteField(std::string_view cell);

// The CSV text. Every line is its sixteen fields each followed by a comma, then CR LF: the
// reader drops each line's last field, and the comma gives it an empty one to drop, so an
// empty sixteenth cell is read as empty rather than absent. Throws std::invalid_argument for a
// cell holding CR or LF (the parser refuses those with a source line first).
std::string writeCsv(const Grid& grid);

}  // namespace tables
