#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/TextAsset.h"

namespace MyLib {

// A cell is either a string (possibly empty) or absent. Scripts tell the two apart:
// comparing an absent cell with "" must not match. The view points into the grid's own
// storage and stays valid while that grid lives unchanged.
using Cell = std::optional<std::string_view>;

// A script table: rows x cols cells, row 0 is the header.
class CsvGrid {
  public:
    CsvGrid() = default;
    CsvGrid(const CsvGrid& other);
    CsvGrid& operator=(const CsvGrid& other);
    CsvGrid(CsvGrid&& other) noexcept;
    CsvGrid& operator=(CsvGrid&& other) noexcept;

    int rows() const { return rows_; }
    int cols() const { return cols_; }

    // Absent outside the grid too, so callers may probe freely.
    Cell at(int row, int col) const;
    // Owning copy of the cell, for values that outlive the grid.
    std::optional<std::string> str(int row, int col) const;
    // Present and equal to `s`.
    bool is(int row, int col, std::string_view s) const;

    // Replaces every byte `from` by `to` inside one cell and returns how many were replaced
    // (0 for an absent cell or one outside the grid). Lengths stay, so views of this grid's
    // cells stay valid. Safe for UTF-8 text when both bytes are ASCII: no byte of a multi-byte
    // character is below 0x80.
    int replaceInCell(int row, int col, char from, char to);

    // The buffer every present cell views into (used by the fuzzer's invariant checks).
    std::string_view storage() const { return {text(), textSize_}; }

  private:
    friend class MyCSV;

    struct Span {
        // Left unset: the reader writes every cell, and zeroing them first would cost a
        // pass over the whole array.
        Span() {}
        Span(uint32_t o, uint32_t l) : offset(o), length(l) {}
        uint32_t offset;
        uint32_t length;
    };
    static constexpr uint32_t kAbsent = UINT32_MAX;

    // One allocation per table: a script has tens of thousands of cells and allocating each
    // one would dominate loading. It holds `slots_` spans, then the table's text up to its last
    // LF, copied once, with each quoted cell's doubled quotes reduced in place; a span is a
    // cell's offset and length in that text. The first rows * cols spans are the cells, row
    // by row; the reader may scribble on the few after them, and on the text's room past
    // `textSize` (`textCapacity` bytes in all).
    void allocate(size_t slots, size_t textSize, size_t textCapacity);

    // Frees with the alignment the buffer was allocated with (large tables are aligned so
    // the system can back them with large pages).
    struct Free {
        Free() noexcept : align(alignof(Span)) {}
        explicit Free(size_t a) noexcept : align(a) {}
        size_t align;
        void operator()(Span* p) const;
    };
    char* text() const { return reinterpret_cast<char*>(buf_.get() + slots_); }

    int rows_ = 0;
    int cols_ = 0;
    size_t slots_ = 0;
    size_t textSize_ = 0;
    std::unique_ptr<Span[], Free> buf_;
};

class MyCSV {
  public:
    // The table name in error lines is the asset's resource path.
    static CsvGrid CSVLoad(const platform::TextAsset& asset, platform::Log& log);

    // Builds the grid of a whole table. Rows are the text's line feeds (text after the last
    // one is not a row); the header's field count fixes the width; each line's last field is
    // dropped (it is the empty one before the line end). Problems are logged, never thrown.
    static CsvGrid SplitCsvGrid(std::string_view text, platform::Log* log = nullptr,
                                std::string_view tableName = {});

    // Every field value of one line, the last one included, with doubled quotes left as they
    // are.
    static std::vector<std::string> SplitCsvLine(std::string_view line);
};

}  // namespace MyLib
