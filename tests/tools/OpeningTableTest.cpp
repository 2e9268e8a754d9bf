/*
 * Checks how opening tables compile, using small tables written in the tests and the game's own
 * Opening.tbl. Source text goes through compileTable; a refused table is judged by its single
 * error, an accepted one by feeding its CSV to readGrid and looking cells up by ScriptColumn
 * index. Row 0 of that grid is the header, so talk 1 starts at grid row 1. Cells are optionals,
 * which lets the tests tell an empty cell from an absent one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/tools/GridReader.h"
#include "tools/tablec/Compiler.h"
#include "tools/tablec/TableSource.h"

namespace {

using gridreader::readGrid;
namespace col = ScriptColumn;

// The environment variable is read at run time and wins over the path compiled in, so the same
// binary can test another source tree.
std::string sourceDir() {
    const char* dir = std::getenv("GENTOU_SOURCE_DIR");
    return dir ? dir : GENTOU_SOURCE_DIR;
}

// Reads in binary so the compiler gets the file's bytes unchanged. A file that cannot be opened
// gives an empty string, which the caller has to check for.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Everything the opening scene would show wrongly or never reach is refused at compile time.
TEST(TablecOpening, RefusesWhatTheOpeningSceneCannotShow) {
    // The line counts from 1 in the source text, and the message is only a fragment that the full
    // error text must contain.
    struct Case {
        const char* source;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"table opening\n", 1, "needs 'talk 1'"},
        {"table opening\ntalk 2\nend | a\n", 2, "the opening is talk 1"},
        {"table opening\ntalk 1\nend | a\ntalk 3\nend | b\n", 4, "an opening table is one talk"},
        {"table opening\ntalk 1\nend | a\n| b\nend | c\n", 3, "ends at its first end"},
        {"table opening\ntalk 1\n| a\n| b\n", 4, "the last row of talk 1 needs a control word"},
        {"table opening\ntalk 1\nstgend | a\n", 3, "only the control words next and end"},
        {"table opening\ntalk 1\nend speaker=3 | a\n", 3, "1 (red) or 2 (white), not '3'"},
        {"table opening\ntalk 1\nend speed=StgEnd | a\n", 3, "High, Low and normal, not 'StgEnd'"},
        {"table opening\ntalk 1\nend face=2 | a\n", 3, "no 'face' column"},
        {"table opening\ntalk 1\nend save | a\n", 3, "no 'save' column"},
        {"table opening\ntalk 1\nend music=saiban | a\n", 3, "no 'music' column"},
        {"table opening\ntalk 1\nend se=get | a\n", 3, "no 'se' column"},
        {"table opening\ntalk 1\nend still=still_child | a\n", 3, "no 'still' column"},
        {"table paper\n", 1, "(common, think, stage or opening)"},
    };
    for (const Case& c : cases) {
        const tables::CompileResult result = tables::compileTable(c.source, "op.tbl");
        // Exactly one error is required, so a mistake that sets off follow-on errors fails too. It
        // must be an ASSERT because errors[0] is read next.
        ASSERT_EQ(result.errors.size(), 1u)
            << c.source << "\n"
            << (result.errors.empty() ? "" : result.errors[0].str());
        EXPECT_EQ(result.errors[0].line, c.line) << c.source;
        EXPECT_NE(result.errors[0].message.find(c.message), std::string::npos)
            << c.source << "\n"
            << result.errors[0].message;
        // A refused table must not leave partial CSV behind.
        EXPECT_TRUE(result.csv.empty());
    }
}

// The scene steps on "Next" and ends on an empty control word; an absent one would keep the
// previous binding and show the row again for ever, so every row must carry the cell.
TEST(TablecOpening, EveryRowCarriesItsColourSpeedAndControlCells) {
    // The talk sets speaker 2 for its rows, and the second row overrides it through the named
    // speaker, which stands for 1. The third row must be back at 2, which shows that an override
    // lasts for one row.
    const tables::CompileResult result = tables::compileTable(
        "table opening\n"
        "speaker 赤字 = 1\n"
        "talk 1 speaker=2\n"
        "| 一行目\n"
        "speaker=赤字 speed=Low | 二行目\n"
        "end | 三行目\n",
        "op.tbl");
    ASSERT_TRUE(result.ok()) << result.errors.front().str();
    const auto grid = readGrid(result.csv);
    ASSERT_TRUE(grid.valid);
    // The header plus the three lines.
    ASSERT_EQ(grid.rows.size(), 4u);
    struct Row {
        const char* text;
        const char* colour;
        const char* control;
        const char* speed;
    };
    const Row expected[] = {
        {"一行目", "2", "Next", ""},
        {"二行目", "1", "Next", "Low"},
        {"三行目", "2", "", ""},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        // Skips the header: expected[0] is checked against grid row 1.
        const size_t r = i + 1;
        EXPECT_EQ(grid.at(r, col::kColText), expected[i].text) << r;
        EXPECT_EQ(grid.at(r, col::kColSpeaker), expected[i].colour) << r;
        // An absent cell is a nullopt, which never equals a string, not even an empty one.
        EXPECT_EQ(grid.at(r, col::kColControl), expected[i].control)
            << r << ": present, not absent";
        EXPECT_EQ(grid.at(r, col::kColSpeed), expected[i].speed) << r;
    }
}

// The game's own opening: it compiles, starts at row 1, steps through every row and ends on the
// last one.
TEST(OpeningTable, TheGamesOpeningIsOneChainFromRowOneToItsLastRow) {
    const std::string source = readFile(sourceDir() + "/data/tables/Opening.tbl");
    // Catches a missing file here, before the compiler reports on empty text.
    ASSERT_FALSE(source.empty());
    const tables::CompileResult result = tables::compileTable(source, "Opening.tbl");
    ASSERT_TRUE(result.ok()) << result.errors.front().str();
    const auto grid = readGrid(result.csv);
    ASSERT_TRUE(grid.valid);
    // Also keeps the subtraction below from wrapping around on an empty grid.
    ASSERT_GE(grid.rows.size(), 3u) << "a header and at least two lines";
    const size_t last = grid.rows.size() - 1;
    for (size_t r = 1; r <= last; ++r) {
        // Stops the test on an absent cell, because the next line dereferences it.
        ASSERT_TRUE(grid.at(r, col::kColText).has_value()) << r;
        EXPECT_FALSE(grid.at(r, col::kColText)->empty()) << r;
        // With three lines, rows 1 and 2 must hold "Next" and row 3 an empty word. Any row after
        // the closing one would fail here, since last is the final row of the grid.
        EXPECT_EQ(grid.at(r, col::kColControl), std::string(r == last ? "" : "Next")) << r;
    }
}

}  // namespace
