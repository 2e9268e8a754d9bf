#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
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
    std::string_view storage() const { return {text_.data, text_.used}; }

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

    // Where a row's cells are. A plain row (most of a script) keeps nothing but where it
    // ends: its cells lie between its commas, found when read in `mask`, so reading a table
    // writes a bit per byte and eight bytes per row. Any other row (quoted values, odd bytes,
    // more fields than the header) has its cells as spans, `cols` of them from
    // `spans + (extra & ~kSpanRow)`.
    struct RowAt {
        uint32_t end;    // offset of the row's LF
        uint32_t extra;  // kSpanRow | first span; or, for a plain row, 1 when it ends in CR LF
    };
    static constexpr uint32_t kSpanRow = uint32_t{1} << 31;

    // A part of the grid's one allocation (a table is read often, and parts allocated apart
    // would soon be handed back to the system and mapped afresh for the next table).
    template <class T>
    struct Part {
        T* data = nullptr;
        size_t capacity = 0;
        size_t used = 0;
    };

    // Frees with the alignment the store was allocated with (large tables are aligned so the
    // system can back them with large pages).
    struct Free {
        Free() noexcept : align(1) {}
        explicit Free(size_t a) noexcept : align(a) {}
        void operator()(char* p) const { ::operator delete (p, std::align_val_t{align}); }
        size_t align;
    };

    // A new store with room for each part: the text's in bytes (and the mask's for it), the
    // others' in entries. With `keep`, the old one's parts are copied into it (spans up to
    // `used`, the others whole).
    void allocate(size_t text, size_t rows, size_t spans, bool keep);

    // The cell as offset and length into the text, or nothing when absent.
    std::optional<Span> span(int row, int col) const;
    // In a plain row: the commas in [from, to), and the offset of comma k (from 0) at or
    // after `from`, which must be there.
    uint32_t commas(uint32_t from, uint32_t to) const;
    uint32_t comma(uint32_t from, uint32_t k) const;

    int rows_ = 0;
    int cols_ = 0;
    std::unique_ptr<char[], Free> store_;
    // The table's text up to its last LF, copied once, with each quoted cell's doubled quotes
    // reduced in place; `used` is its size, and the reader may scribble past it.
    Part<char> text_;
    Part<uint64_t> mask_;  // bit i of word i / 64 set when byte i is a comma or an LF
    Part<RowAt> rowAt_;
    Part<Span> spans_;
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
