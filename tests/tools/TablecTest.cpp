/*
 * Compiles small table sources in memory, reads the resulting CSV back with an independent grid
 * reader and compares the cells with what the source meant. The reader is tested first on
 * hand-written text, so a later mismatch points at the compiler or the writer. Other tests feed a
 * filled grid straight to the writer, check the one diagnostic that a bad source yields, or
 * compare two texts line by line. The tests share no state and touch no disk; names such as
 * "bad.tbl" only appear in messages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ScriptColumns.h"
#include "tests/tools/GridReader.h"
#include "tools/tablec/Compiler.h"
#include "tools/tablec/CsvWriter.h"
#include "tools/tablec/TableSource.h"

namespace {

using namespace ScriptColumn;
using gridreader::Cell;
using gridreader::readGrid;

// Uses EXPECT because a fatal gtest assertion cannot sit in a function that returns a value. After
// a failed compile the caller therefore carries on with whatever csv holds, and its own checks
// fail too.
std::string compileOk(const std::string& source) {
    const tables::CompileResult result = tables::compileTable(source, "test.tbl");
    EXPECT_TRUE(result.ok()) << (result.errors.empty() ? "" : result.errors.front().str());
    return result.csv;
}

// A row of sixteen present cells, the ones named set.
std::vector<Cell> row(std::initializer_list<std::pair<int, std::string>> set) {
    // Filling with std::string() makes each cell present but empty. A default Cell would be
    // nullopt, which stands for a field missing from the line, and the two compare unequal.
    std::vector<Cell> cells(ScriptColumn::kColumns, std::string());
    for (const auto& [column, value] : set) cells[column] = value;
    return cells;
}

// The reader's own rules, on the cases the table format is defined by; the compiler tests
// below lean on this reader.
TEST(GridReader, FollowsTheTableTextRules) {
    // rows counts the header line as well, and row1 is the first line below it, with one entry for
    // each column of the header.
    struct Case {
        const char* text;
        size_t rows;
        size_t width;
        std::vector<Cell> row1;
    };
    const std::string none;
    // An empty field between commas is a present empty cell, but nothing after the last comma is a
    // missing one: "1,2," gives "1", "2" and nullopt. With bare line feeds the last column is
    // lost, so "A,B" has width 1. A field that is just two quote marks reads as one quote mark,
    // not as an empty cell.
    const Case cases[] = {
        {"A,B,C\r\n1,,3\r\n", 2, 3, {"1", "", "3"}},
        {"A,B,C\r\n1\r\n", 2, 3, {"1", std::nullopt, std::nullopt}},
        {"A,B,C\r\n1,2,\r\n", 2, 3, {"1", "2", std::nullopt}},
        {"A,B\n1,2\n", 2, 1, {"1"}},
        {"A,B\r\n\"say \"\"hi\"\"\",x\r\n", 2, 2, {"say \"hi\"", "x"}},
        {"A,B\r\n\"\",x\r\n", 2, 2, {"\"", "x"}},
        {"A,B\r\n\"x,y\",z\r\n", 2, 2, {"x,y", "z"}},
        {"A,B\r\n\r\n", 2, 2, {std::nullopt, std::nullopt}},
    };
    for (const Case& c : cases) {
        const auto grid = readGrid(c.text);
        EXPECT_EQ(grid.rows.size(), c.rows) << c.text;
        EXPECT_EQ(grid.width, c.width) << c.text;
        EXPECT_EQ(grid.rows.at(1), c.row1) << c.text;
    }
    // A last line without a line end is not counted as a row, so just the header is left here. A
    // line with more fields than the header makes the whole grid invalid.
    EXPECT_EQ(readGrid("A,B,C\r\n1,2,3").rows.size(), 1u);
    EXPECT_FALSE(readGrid("A,B\r\n1,2,3\r\n").valid);
}

TEST(TablecCompile, ReadsBackAsTheIntendedGrid) {
    // The first talk starts at row 2 and has four rows, and the second starts at row 7, so rows 1
    // and 6 have to be filled in. Together with the header that makes eight rows.
    const std::string csv = compileOk(
        "table stage\n"
        "speaker アリス = 1\n"
        "talk 2 speaker=アリス face=3   # the defaults hold for the whole talk\n"
        "save se=door music=tansaku | 扉を開ける。\n"
        "effect=quake speed=Low still=still_child bg=bg_room portrait2=8 pose=2 hand=1 | 揺れた！\n"
        "teiji speaker=5 prompt=\"証拠は, どれ?\" chartab |\n"
        "end face=\"\" | 終わり。@またね\n"
        "talk 7\n"
        "stgend row=7 | おしまい\n");
    const auto grid = readGrid(csv);
    ASSERT_TRUE(grid.valid);
    ASSERT_EQ(grid.width, 16u);
    // Fatal, because the loop at the end indexes grid.rows up to 7 and would run past the end of a
    // shorter grid.
    ASSERT_EQ(grid.rows.size(), 8u);

    // Row 4 replaces the talk's speaker 1 with its own 5 but keeps face 3; row 5 is back to
    // speaker 1, and its face="" clears the inherited face. Row 7 belongs to another talk and
    // inherits neither. Rows without a control word get "Next", and the bare word save becomes
    // "1".
    const std::vector<std::vector<Cell>> expected = {
        row({{kColText, "text"},
             {kColSpeaker, "speaker"},
             {kColFace, "face"},
             {kColPose, "pose"},
             {kColHand, "hand"},
             {kColSave, "save"},
             {kColControl, "control"},
             {kColEffect, "effect"},
             {kColSound, "se"},
             {kColSpeed, "speed"},
             {kColSpeaker2, "portrait2"},
             {kColStill, "still"},
             {kColBg, "bg"},
             {kColMusic, "music"},
             {kColPrompt, "prompt"},
             {kColPersonFirst, "chartab"}}),
        row({}),
        row({{kColText, "扉を開ける。"},
             {kColSpeaker, "1"},
             {kColFace, "3"},
             {kColSave, "1"},
             {kColControl, "Next"},
             {kColSound, "door"},
             {kColMusic, "tansaku"}}),
        row({{kColText, "揺れた！"},
             {kColSpeaker, "1"},
             {kColFace, "3"},
             {kColPose, "2"},
             {kColHand, "1"},
             {kColControl, "Next"},
             {kColEffect, "quake"},
             {kColSpeed, "Low"},
             {kColSpeaker2, "8"},
             {kColStill, "still_child"},
             {kColBg, "bg_room"}}),
        row({{kColSpeaker, "5"},
             {kColFace, "3"},
             {kColControl, "Teiji"},
             {kColPrompt, "証拠は, どれ?"},
             {kColPersonFirst, "1"}}),
        row({{kColText, "終わり。@またね"}, {kColSpeaker, "1"}}),
        row({}),
        row({{kColText, "おしまい"}, {kColControl, "StgEnd"}}),
    };
    for (size_t r = 0; r < expected.size(); ++r)
        EXPECT_EQ(grid.rows[r], expected[r]) << "row " << r;
}

TEST(TablecCompile, FillsGapsWithBlankRowsThatEndATalk) {
    // Talk 3 fills rows 3 and 4 and talk 8 fills row 8, which leaves rows 1, 2, 5, 6 and 7 as
    // gaps.
    const std::string csv = compileOk(
        "table common\n"
        "talk 3\n| a\nend | b\n"
        "talk 8\nend | c\n");
    const auto grid = readGrid(csv);
    ASSERT_EQ(grid.rows.size(), 9u);
    for (size_t r : {1u, 2u, 5u, 6u, 7u}) {
        EXPECT_EQ(grid.rows[r], row({})) << "row " << r;  // control word present and empty
    }
    // Row 3 names no control word and has a row after it in its talk, so it steps on with "Next".
    // The word end is written as an empty control cell, the same content a gap row has.
    EXPECT_EQ(*grid.at(3, kColControl), "Next");
    EXPECT_EQ(*grid.at(4, kColControl), "");
    EXPECT_EQ(*grid.at(8, kColText), "c");
}

TEST(TablecCompile, EveryLineEndsWithCrLfAndHoldsSixteenCells) {
    // The texts mix commas and quotes so that the writer has to quote cells. Text that merely
    // contains quotes is taken as it stands; text that starts with one is a quoted string with
    // backslash escapes.
    const std::string csv = compileOk(
        "table stage\n"
        "talk 1\n"
        "| he said \"a,b\" and \"c\"\n"
        "se=get | \"\\\"quoted, all\\\"\"\n"
        "end | ,\n"
        "talk 5\n"
        "teiji prompt=\"who, \\\"why\\\"\" |\n");
    size_t lines = 0;
    // Walks the raw text instead of using the reader, which accepts bare line feeds and silently
    // loses a column. The loop ends when start lands exactly on the end of the text, so an
    // unfinished last line fails the first assertion.
    for (size_t start = 0; start < csv.size(); ++lines) {
        const size_t lf = csv.find('\n', start);
        ASSERT_NE(lf, std::string::npos) << "the text ends with a line feed";
        const std::string line = csv.substr(start, lf - start);
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '\r') << "line " << lines;
        // The first carriage return must also be the last character, which rules out a stray one
        // inside the line.
        EXPECT_EQ(line.find('\r'), line.size() - 1) << "line " << lines;
        start = lf + 1;
    }
    const auto grid = readGrid(csv);
    ASSERT_TRUE(grid.valid);
    // Equal counts show that the reader splits the text into the same lines as this plain search,
    // with none merged by an open quote.
    ASSERT_EQ(grid.rows.size(), lines);
    for (size_t r = 0; r < grid.rows.size(); ++r) {
        // A line with too few commas would leave nullopt at its end, so this loop is what proves
        // that the full number of cells was written.
        for (size_t c = 0; c < grid.width; ++c)
            EXPECT_TRUE(grid.at(r, c).has_value()) << r << "," << c;
    }
    EXPECT_EQ(*grid.at(1, kColText), "he said \"a,b\" and \"c\"");
    EXPECT_EQ(*grid.at(2, kColText), "\"quoted, all\"");
    EXPECT_EQ(*grid.at(3, kColText), ",");
    EXPECT_EQ(*grid.at(5, kColPrompt), "who, \"why\"");
}

// Written into the first, a middle and the last column, where the reader drops a line's last
// field: every text must come back exactly.
TEST(TablecCsv, QuotingRoundTrips) {
    // clang-format off
    const std::string texts[] = {
        "a,b", "say \"hi\"", "\"", "\"\"", "\"x\"", ",", ",,", "x,\"y\",z", "  spaced  ",
        "a\tb", "\"a,b\"", "end\"", "\"start", "二人は、「はい」と言った", "@改行@", "",
    };
    // clang-format on
    for (const std::string& text : texts) {
        // Row 0 is the header and stays empty; the text goes into row 1.
        tables::Grid grid(2);
        for (int c : {0, 6, 15}) grid[1][c] = text;
        const auto read = readGrid(tables::writeCsv(grid));
        // The comparison below is with Cell(text), so the empty text has to come back as a present
        // cell and not as nullopt.
        ASSERT_TRUE(read.valid) << text;
        for (int c : {0, 6, 15})
            EXPECT_EQ(read.at(1, c), Cell(text)) << "[" << text << "] column " << c;
    }
}

// In a source, a line break inside a cell is reported as a diagnostic with its line. Code that
// fills a grid itself has no source line to point at and gets an exception instead.
TEST(TablecCsv, WriterRefusesLineBreaksInCells) {
    for (const char* cell : {"a\nb", "a\rb"}) {
        tables::Grid grid(2);
        grid[1][0] = cell;
        EXPECT_THROW(tables::writeCsv(grid), std::invalid_argument);
    }
}

TEST(TablecParse, RefusesBadSources) {
    // line is the source line the error must name, counted from 1, and message is a part of the
    // text that must occur in it.
    struct Case {
        const char* source;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"talk 1\nend | a\n", 1, "starts with 'table common', 'table think' or 'table stage'"},
        {"table stage\ntable stage\n", 2, "'table' given twice"},
        {"table stage\ntalk 1\nend | \"a\\nb\"\n", 3, "line feed inside a cell (text)"},
        {"table stage\ntalk 1\nend se=\"a\\nb\" | x\n", 3, "line feed inside a cell (se)"},
        {"table stage\ntalk 1\nend | a\rb\n", 3, "carriage return inside a cell (text)"},
        {"table stage\ntalk 5\n| a\nend | b\ntalk 6\nend | c\n", 5,
         "row 6 goes backwards: rows up to 6"},
        {"table stage\ntalk 5\nend | a\ntalk 3\nend | c\n", 4, "row 3 goes backwards"},
        {"table stage\ntalk 3\nend | a\ntalk 3\nend | b\n", 4,
         "talk 3 is repeated (first at line 2)"},
        {"table stage\ntalk 0\nend | a\n", 2, "row 0 is the header"},
        {"table stage\ntalk 1\ncolour=red end | a\n", 3, "unknown attribute 'colour'"},
        {"table stage\ntalk 1\nshout end | a\n", 3, "unknown attribute 'shout'"},
        {"table stage\ntalk 1\n| a\n| b\n", 4, "the last row of talk 1 needs a control word"},
        {"table stage\ntalk 2001\nend | a\n", 2, "row 2001 is past the last allowed row 2000"},
        {"table stage\ntalk 2000\n| a\nend | b\n", 4, "row 2001 is past the last allowed row 2000"},
        {"table stage\ntalk 1\nnext | a\ntalk 5\nend | b\n", 3,
         "row 1 steps with next into row 2, which is empty"},
        {"table stage\ntalk 1\n| a\nnext | b\n", 4, "row 2 steps with next into row 3"},
        {"table common\ntalk 1\nquestion | a\n", 3, "only the control words next and end"},
        {"table common\ntalk 1\nend save | a\n", 3, "a common table has no save column"},
        {"table common\ntalk 1 music=saiban\nend | a\n", 3, "a common table has no music column"},
        {"table think\ntalk 1\ngameover | a\n", 3, "only the control words next, end and teiji"},
        {"table think\ntalk 1\nteiji save |\n", 3, "think rows carry no save flag"},
        {"table think\ntalk 1\nteiji still=still_child |\n", 3,
         "'still' is not applied on a think teiji row"},
        {"table stage\ntalk 1\nend prompt=who | a\n", 3, "'prompt' only applies to a teiji row"},
        {"table stage\ntalk 1\nend chartab | a\n", 3, "'chartab' only applies to a teiji row"},
        {"table stage\ntalk 1\nend se=gett | a\n", 3, "unknown se word 'gett'"},
        {"table stage\ntalk 1\nend effect=shake | a\n", 3, "unknown effect word 'shake'"},
        {"table stage\ntalk 1\nend music=Saiban | a\n", 3, "unknown music word 'Saiban'"},
        {"table stage\ntalk 1\nend face=two | a\n", 3, "'face' is a number, not 'two'"},
        {"table stage\ntalk 1\nend speaker=ボブ | a\n", 3, "unknown speaker 'ボブ'"},
        {"table stage\ntalk 1\nend face=1 face=2 | a\n", 3, "'face' given twice"},
        {"table stage\ntalk 1\nend next | a\n", 3, "a row takes one control word"},
        {"table stage\ntalk 1\nend=1 | a\n", 3, "'end' takes no value"},
        {"table stage\ntalk 1\nend face | a\n", 3, "'face' needs a value"},
        {"table stage\ntalk 1\nend a\n", 3, "a row needs '|' between its attributes and its text"},
        {"table stage\ntalk 1\nend | \"a\" b\n", 3, "must be one quoted string"},
        {"table stage\ntalk 1\nend prompt=\"a | x\n", 3, "unterminated quoted string"},
        {"table stage\ntalk 1\nend row=2 | a\n", 3, "this is row 1, not row 2"},
        {"table stage\nend | a\n", 2, "a row outside a talk"},
        {"table stage\ntalk 1 end\nend | a\n", 2,
         "a talk header takes values such as speaker=..., not 'end'"},
        {"table stage\ntalk 1\ntalk 3\nend | a\n", 2, "talk 1 has no rows"},
        {"table stage\ntalk x\nend | a\n", 2, "write 'talk N'"},
        {"table stage\nspeaker 1 = 2\n", 2, "a speaker name may not be a number"},
        {"table stage\nspeaker a = 1\nspeaker a = 2\n", 3, "speaker 'a' defined twice"},
        {"table stage\ntalk 1\nend | \xff\xfe\n", 3, "not valid UTF-8"},
    };
    // One byte over the limit of 4096. The limit applies to text and prompt cells alike, hence the
    // second source.
    const std::string longText = "table stage\ntalk 1\n| a\nend | " + std::string(4097, 'x') + "\n";
    const std::string longPrompt =
        "table stage\ntalk 1\nteiji prompt=" + std::string(4097, 'p') + " | a\n";
    // Case keeps bare pointers, so the two strings above must stay alive until the loop has run.
    const Case longCells[] = {
        {longText.c_str(), 4, "the text cell is 4097 bytes; a cell holds at most 4096"},
        {longPrompt.c_str(), 3, "the prompt cell is 4097 bytes"},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.insert(all.end(), std::begin(longCells), std::end(longCells));
    for (const Case& c : all) {
        const tables::CompileResult result = tables::compileTable(c.source, "bad.tbl");
        // Exactly one error: a mistake that sets off follow-up errors fails here. The assertion is
        // fatal because front() needs an entry, so the first bad case also ends the test for those
        // after it.
        ASSERT_EQ(result.errors.size(), 1u)
            << c.source << "\n"
            << (result.errors.empty() ? "" : result.errors[0].str());
        const tables::Diagnostic& error = result.errors.front();
        EXPECT_EQ(error.line, c.line) << c.source;
        EXPECT_NE(error.message.find(c.message), std::string::npos) << c.source << "\n"
                                                                    << error.message;
        // rfind with start position 0 matches only at the beginning, so this is a prefix test, for
        // example for "bad.tbl:3: error: ".
        EXPECT_EQ(error.str().rfind("bad.tbl:" + std::to_string(c.line) + ": error: ", 0), 0u);
        // A failed compile hands out no partial table.
        EXPECT_TRUE(result.csv.empty());
    }
}

TEST(TablecParse, AcceptsByteOrderMarkAndCrLfSources) {
    const std::string lf = "table think\ntalk 1\n| あ\nteiji prompt=\"誰?\" |\n";
    // Starts with the UTF-8 byte order mark; if it were not skipped, the first word would no
    // longer be "table".
    std::string crlf = "\xEF\xBB\xBF";
    // Each line feed becomes a pair. A carriage return inside a line is an error, as the bad
    // sources show, so the one before a line feed has to be removed before the cells are checked.
    for (char c : lf) crlf += (c == '\n') ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(compileOk(crlf), compileOk(lf));
}

TEST(TablecCheck, FindsTheFirstDifferingLine) {
    struct Case {
        const char* a;
        const char* b;
        int line;
    };
    const Case cases[] = {
        {"x\r\ny\r\n", "x\r\ny\r\n", 0},
        {"x\r\ny\r\n", "x\r\nz\r\n", 2},
        {"x\r\ny\r\n", "x\ny\n", 1},
        {"x\r\ny\r\n", "x\r\n", 2},
        {"", "x", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tables::firstDifferingLine(c.a, c.b), c.line) << c.a << "|" << c.b;
}

}  // namespace

TEST(TablecParse, AcceptsACellOfTheLongestLength) {
    // The longest text that still passes; the bad sources hold its counterpart with one byte more.
    const std::string text(4096, 'x');
    const tables::CompileResult result =
        tables::compileTable("table stage\ntalk 1\nend | " + text + "\n", "long.tbl");
    ASSERT_TRUE(result.ok()) << result.errors.front().str();
    // Row 1 follows the header directly and text is its first column, so the cell sits between the
    // header's line end and a comma, uncut and unquoted.
    EXPECT_NE(result.csv.find("\r\n" + text + ","), std::string::npos);
}
