#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tables {

// Every script table has the stage table's sixteen columns.
inline constexpr int kColumnCount = 16;
// Rows past this are almost certainly a typo in a row number.
inline constexpr int kDefaultMaxRow = 2000;

namespace col {
inline constexpr int kText = 0;
inline constexpr int kSpeaker = 1;
inline constexpr int kFace = 2;
inline constexpr int kPose = 3;
inline constexpr int kHand = 4;
inline constexpr int kSave = 5;
inline constexpr int kControl = 6;
inline constexpr int kEffect = 7;
inline constexpr int kSe = 8;
inline constexpr int kSpeed = 9;
inline constexpr int kPortrait2 = 10;
inline constexpr int kStill = 11;
inline constexpr int kBg = 12;
inline constexpr int kMusic = 13;
inline constexpr int kPrompt = 14;
inline constexpr int kCharaTab = 15;
}  // namespace col

using Cells = std::array<std::string, kColumnCount>;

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

// The words the compiler accepts for a word attribute ("effect", "se", "speed", "music"); empty
// for any other name. A test holds them equal to the engine's own lists.
std::vector<std::string_view> knownWords(std::string_view attribute);

}  // namespace tables
