#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "services/lib/MyCSV.h"

using namespace std::literals;
using MyLib::CsvGrid;
using MyLib::MyCSV;

namespace {

using Row = std::vector<std::optional<std::string>>;
constexpr auto kAbsent = std::nullopt;

// Reads the whole grid back so a mismatch prints every cell, absent and empty told apart.
std::vector<Row> cellsOf(const CsvGrid& g) {
    std::vector<Row> rows;
    for (int r = 0; r < g.rows(); ++r) {
        Row row;
        for (int c = 0; c < g.cols(); ++c) row.push_back(g.str(r, c));
        rows.push_back(row);
    }
    return rows;
}

struct GridCase {
    const char* name;
    std::string text;
    int cols;
    std::vector<Row> rows;
    int errors = 0;
};

const std::vector<GridCase> kGridCases = {
    {"empty field in the middle", "A,B,C\r\n1,,3\r\n", 3, {{"A", "B", "C"}, {"1", "", "3"}}},
    {"short row leaves absent cells",
     "A,B,C\r\n1\r\n",
     3,
     {{"A", "B", "C"}, {"1", kAbsent, kAbsent}}},
    {"trailing comma leaves the last cell absent",
     "A,B,C\r\n1,2,\r\n",
     3,
     {{"A", "B", "C"}, {"1", "2", kAbsent}}},
    {"text after the last line feed is not a row", "A,B,C\r\n1,2,3", 3, {{"A", "B", "C"}}},
    {"LF-only lines each lose their last field", "A,B\n1,2\n", 1, {{"A"}, {"1"}}},
    {"mixed line ends", "A,B\r\n1,2\n3,4\r\n", 2, {{"A", "B"}, {"1", kAbsent}, {"3", "4"}}},
    {"quoted field with doubled quotes", "A\r\n\"say \"\"hi\"\"\"\r\n", 1, {{"A"}, {"say \"hi\""}}},
    {"two quotes alone read as one quote", "A\r\n\"\"\r\n", 1, {{"A"}, {"\""}}},
    {"two quotes alone between commas",
     "A,B,C\r\n\"\",\"\",x\r\n",
     3,
     {{"A", "B", "C"}, {"\"", "\"", "x"}}},
    {"blank line is a row of absent cells",
     "A,B\r\n\r\n1,2\r\n",
     2,
     {{"A", "B"}, {kAbsent, kAbsent}, {"1", "2"}}},
    {"empty LF-only line", "A,B\r\n\n1,2\r\n", 2, {{"A", "B"}, {kAbsent, kAbsent}, {"1", "2"}}},
    {"comma inside quotes", "A,B\r\n\"x,y\",z\r\n", 2, {{"A", "B"}, {"x,y", "z"}}},
    {"quoted last field before CR LF", "A,B\r\nx,\"y,z\"\r\n", 2, {{"A", "B"}, {"x", "y,z"}}},
    {"quoted last field before a bare LF is the dropped last value",
     "A,B\r\nx,\"y\"\n",
     2,
     {{"A", "B"}, {"x", kAbsent}}},
    {"quoted field running past a 64-byte block",
     "A,B,C\r\n\"" + std::string(40, 'p') + "," + std::string(40, 'q') + "\",b,\"c\"\r\n",
     3,
     {{"A", "B", "C"}, {std::string(40, 'p') + "," + std::string(40, 'q'), "b", "c"}}},
    {"quoted field past the header's width",
     "A,B\r\n1,2,\"3\"\r\n",
     2,
     {{"A", "B"}, {"1", "2"}},
     1},
    {"CR inside quotes is kept", "A,B\r\n\"a\rb\",c\r\n", 2, {{"A", "B"}, {"a\rb", "c"}}},
    {"nothing is trimmed and an inner CR is a field",
     "A,B,C,D\r\n a ,b\rc\r\n",
     4,
     {{"A", "B", "C", "D"}, {" a ", "b", "", "c"}}},
    {"leading empty field", "A,B\r\n,b\r\n", 2, {{"A", "B"}, {"", "b"}}},
    {"bare quotes are reduced pairwise",
     "A,B\r\nx\"\"y,ab\"\"\"\"c\"\"\"\r\n",
     2,
     {{"A", "B"}, {"x\"y", "ab\"\"c\"\""}}},
    {"header quotes are reduced too", "\"a\"\"b\",c\r\n1,2\r\n", 2, {{"a\"b", "c"}, {"1", "2"}}},
    {"text after a closing quote is a new field", "A,B\r\n\"x\"y\r\n", 2, {{"A", "B"}, {"x", "y"}}},
    {"row wider than the header keeps the header's width",
     "A,B\r\n1,2,3\r\n4,5\r\n",
     2,
     {{"A", "B"}, {"1", "2"}, {"4", "5"}},
     1},
    {"as many commas as a header ending in one, and one more field",
     "A,B,\r\n1,2,3\r\n1,2,\r\n1,2,3\n",
     2,
     {{"A", "B"}, {"1", "2"}, {"1", "2"}, {"1", "2"}},
     1},
    {"CR LF across a 64-byte block",
     "A,B\r\n" + std::string(56, 'x') + ",y\r\n1,2\r\n",
     2,
     {{"A", "B"}, {std::string(56, 'x'), "y"}, {"1", "2"}}},
    {"lone CR at a block's end",
     "A,B\r\n" + std::string(56, 'x') + ",y\rz\r\n",
     2,
     {{"A", "B"}, {std::string(56, 'x'), "y"}},
     1},
    {"empty text", "", 0, {}, 1},
    {"empty header line", "\nA\n", 0, {{}, {}}, 1},
    {"header of a lone CR", "\r\n", 0, {{}}},
    {"no line feed: no rows", "A,B,C", 2, {}},
    {"no line feed, CR end", "A,B,C\r", 3, {}},
    {"Japanese text is byte-exact",
     "名前,台詞\r\n成歩堂,「異議あり！」、と叫んだ\r\n",
     2,
     {{"名前", "台詞"}, {"成歩堂", "「異議あり！」、と叫んだ"}}},
    {"NUL bytes are ordinary", "A,B\r\na\0b,c\r\n"s, 2, {{"A", "B"}, {"a\0b"s, "c"}}},
};

TEST(MyCSV, BuildsTheGridOfEachTable) {
    for (const GridCase& tc : kGridCases) {
        SCOPED_TRACE(tc.name);
        platform::Log log;
        const CsvGrid g = MyCSV::SplitCsvGrid(tc.text, &log, "cases");
        EXPECT_EQ(g.rows(), static_cast<int>(tc.rows.size()));
        EXPECT_EQ(g.cols(), tc.cols);
        EXPECT_EQ(cellsOf(g), tc.rows);
        EXPECT_EQ(log.errorCount(), tc.errors);
    }
}

// Raw field values of one line: doubled quotes stay doubled, the last value is kept.
TEST(MyCSV, SplitsLinesLikeThePattern) {
    struct LineCase {
        std::string line;
        std::vector<std::string> values;
    };
    const std::vector<LineCase> cases = {
        {"", {}},
        {"a,b", {"a", "b"}},
        {"a,b\r", {"a", "b", ""}},
        {"a,,b", {"a", "", "b"}},
        {",", {""}},
        {",,", {"", ""}},
        {"a,", {"a"}},
        {"\r\r", {"", ""}},
        {"a\rb", {"a", "", "b"}},
        {"a\n b", {"a", "", " b"}},
        {"\"x,y\",z", {"x,y", "z"}},
        {"\"x\"y", {"x", "y"}},
        {"\"a\"\"b\"", {"a\"\"b"}},
        {"\"a\rb\"", {"a\rb"}},
        {"\"a\"b\"c\"", {"a", "b\"c\""}},
        {"x\"y\"", {"x\"y\""}},
        // Lone quote right after the opening one: no quoted run, a bare one instead.
        {"\"\"", {"\"\""}},
        {"\"\",a", {"\"\"", "a"}},
        {"\"\",\"\"", {"\"\"", "\"\""}},
        {"\"\"\"\",x", {"\"\"", "x"}},
        // A run that reaches the line end closes at its last pair, if a unit stays inside.
        {"\"a\"\"b", {"a", "\"b"}},
        {"\"a\"\"b\"\"c", {"a\"\"b", "\"c"}},
        {"\"a\"\",b", {"a", "\"", "b"}},
        {"\"\"\"x", {"\"\"\"x"}},
        {"\"\"\"", {"\"\"\""}},
        // No pair at all: bare.
        {"\"", {"\""}},
        {"\"abc", {"\"abc"}},
        {"\"a,b", {"\"a", "b"}},
        {"\"a\r", {"\"a", ""}},
    };
    for (const LineCase& tc : cases) {
        SCOPED_TRACE(testing::PrintToString(tc.line));
        EXPECT_EQ(MyCSV::SplitCsvLine(tc.line), tc.values);
    }
}

TEST(MyCSV, WideRowErrorNamesTableRowAndCounts) {
    platform::Log log;
    const platform::TextAsset asset{"talk/ch1_court", "A,B\r\n1,2\r\n1,2,3,4\r\n"};
    const CsvGrid g = MyCSV::CSVLoad(asset, log);
    ASSERT_EQ(log.errorCount(), 1);
    const std::string& line = log.lines().back().text;
    EXPECT_NE(line.find("talk/ch1_court"), std::string::npos) << line;
    EXPECT_NE(line.find("row 2"), std::string::npos) << line;
    EXPECT_NE(line.find("4 fields"), std::string::npos) << line;
    EXPECT_NE(line.find("header has 2"), std::string::npos) << line;
    EXPECT_EQ(cellsOf(g), (std::vector<Row>{{"A", "B"}, {"1", "2"}, {"1", "2"}}));
}

TEST(MyCSV, EmptyHeaderErrorNamesTable) {
    for (const char* text : {"", "\n\n"}) {
        platform::Log log;
        const CsvGrid g = MyCSV::CSVLoad({"scene/empty", text}, log);
        EXPECT_EQ(log.errorCount(), 1);
        EXPECT_TRUE(log.contains("scene/empty"));
        EXPECT_EQ(g.cols(), 0);
    }
}

// A last line without a line end is still not a row, but it is never lost unnoticed.
TEST(MyCSV, LastLineWithoutLineEndIsWarnedNamingTheTable) {
    struct Case {
        const char* text;
        int rows;
        const char* warning;  // expected in the warning, or nullptr for none
    };
    const Case cases[] = {
        {"A,B\r\n1,2\r\n", 2, nullptr},
        {"A,B\n1,2\n", 2, nullptr},
        {"A,B\r\n1,2\r\ngameover,9", 2, "row 2, 10 bytes"},
        {"A,B\r\n1,2\r", 1, "row 1, 4 bytes"},
        {"A,B,C", 0, "row 0, 5 bytes"},
        {"", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        platform::Log log;
        const CsvGrid g = MyCSV::CSVLoad({"talk/stg1", c.text}, log);
        EXPECT_EQ(g.rows(), c.rows);
        std::vector<std::string> warnings;
        for (const platform::LogLine& line : log.lines())
            if (line.level == platform::LogLevel::Warning) warnings.push_back(line.text);
        if (c.warning == nullptr) {
            EXPECT_TRUE(warnings.empty()) << warnings.front();
            continue;
        }
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("'talk/stg1'"), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("no line end"), std::string::npos) << warnings[0];
    }
}

TEST(MyCSV, ReadsWithoutLogAndTellsAbsentFromEmpty) {
    // No log given: the bad row must still be handled quietly.
    const CsvGrid g = MyCSV::SplitCsvGrid("A,B,C\r\n,x\r\n1,2,3,4\r\n");
    ASSERT_EQ(g.rows(), 3);
    EXPECT_TRUE(g.is(1, 0, ""));
    EXPECT_FALSE(g.is(1, 2, ""));
    EXPECT_EQ(g.at(1, 2), std::nullopt);
    EXPECT_EQ(g.at(1, 0), std::optional<std::string_view>(""));
    EXPECT_TRUE(g.is(2, 2, "3"));
    EXPECT_FALSE(g.is(1, 1, "x "));
}

TEST(MyCSV, OutOfRangeReadsAsAbsent) {
    const CsvGrid g = MyCSV::SplitCsvGrid("A,B\r\n1,2\r\n");
    const CsvGrid empty;
    for (auto [r, c] : {std::pair{-1, 0},
                        {0, -1},
                        {2, 0},
                        {0, 2},
                        {-1, -1},
                        {1 << 30, 1 << 30},
                        {INT32_MIN, 0},
                        {0, INT32_MAX}}) {
        SCOPED_TRACE(testing::Message() << r << "," << c);
        EXPECT_EQ(g.at(r, c), std::nullopt);
        EXPECT_EQ(g.str(r, c), std::nullopt);
        EXPECT_FALSE(g.is(r, c, ""));
        EXPECT_EQ(empty.at(r, c), std::nullopt);
    }
    EXPECT_EQ(empty.rows(), 0);
    EXPECT_EQ(empty.cols(), 0);
}

TEST(MyCSV, CopiedGridOwnsItsText) {
    std::optional<CsvGrid> original =
        MyCSV::SplitCsvGrid("A,B\r\n\"long enough to leave the small buffer\",x\r\n");
    const CsvGrid copy = *original;
    const std::optional<std::string> owned = original->str(1, 0);
    original.reset();
    EXPECT_EQ(copy.at(1, 0),
              std::optional<std::string_view>("long enough to leave the small buffer"));
    EXPECT_EQ(owned, "long enough to leave the small buffer");
}

TEST(MyCSV, MovedGridKeepsItsViewsAndLeavesAnEmptyOne) {
    CsvGrid from = MyCSV::SplitCsvGrid("A,B\r\n1,\"2,\"\"3\"\"\"\r\n");
    const auto view = from.at(1, 1);
    CsvGrid to = std::move(from);
    EXPECT_EQ(view, std::optional<std::string_view>("2,\"3\""));
    EXPECT_EQ(to.at(1, 1), view);
    EXPECT_EQ(to.at(1, 1)->data(), view->data()) << "the cells stay where they were";
    EXPECT_EQ(from.rows(), 0);  // NOLINT(bugprone-use-after-move): a moved grid is empty
    EXPECT_EQ(from.storage().size(), 0u);
    from = std::move(to);
    EXPECT_EQ(cellsOf(from), (std::vector<Row>{{"A", "B"}, {"1", "2,\"3\""}}));
}

TEST(MyCSV, ReplaceInCellChangesOnlyThatCellAndKeepsViewsValid) {
    CsvGrid g = MyCSV::SplitCsvGrid("A,B,C\r\nx@y@,@,z\r\n@@\r\n");
    const auto before = g.at(1, 0);  // a view taken before the change
    ASSERT_TRUE(before);
    EXPECT_EQ(g.replaceInCell(1, 0, '@', '\n'), 2);
    EXPECT_EQ(*before, "x\ny\n") << "same length: the old view reads the new bytes";
    EXPECT_EQ(cellsOf(g),
              (std::vector<Row>{{"A", "B", "C"}, {"x\ny\n", "@", "z"}, {"@@", kAbsent, kAbsent}}));

    const CsvGrid copy = g;
    EXPECT_EQ(g.replaceInCell(2, 0, '@', '\n'), 2);
    EXPECT_EQ(copy.str(2, 0), "@@") << "a copy owns its text";
    EXPECT_EQ(g.replaceInCell(1, 0, '@', '\n'), 0) << "nothing left to replace";
    for (auto [r, c] : {std::pair{2, 1}, {-1, 0}, {1, 3}, {9, 0}, {0, -2}})
        EXPECT_EQ(g.replaceInCell(r, c, '@', '\n'), 0) << r << "," << c;
    EXPECT_EQ(g.str(1, 1), "@");
}

// Writes random fields the way a table editor would (quoting those that need it) and reads
// them back. An empty last field reads as absent: the line's last value is always dropped.
TEST(MyCSV, ReadsBackWhatAnEditorWrites) {
    std::mt19937 rng(20240611);
    const std::vector<std::string> alphabet = {"a",  "Z",  "0",  " ",  ",",  "\"",
                                               "\r", "証", "言", "。", "\t", "'"};
    // Mostly empty, now and then a long line of dialogue, as in the game's scripts.
    auto field = [&] {
        std::string s;
        const uint32_t roll = rng() % 10;
        const int n = roll < 6 ? 0 : roll < 9 ? 1 + static_cast<int>(rng() % 5) : 30;
        for (int i = 0; i < n; ++i) s += alphabet[rng() % alphabet.size()];
        return s;
    };
    auto encode = [](const std::string& f) {
        if (f.find_first_of(",\"\r") == std::string::npos) return f;
        std::string q = "\"";
        for (char ch : f) q += ch == '"' ? "\"\""s : std::string(1, ch);
        return q + "\"";
    };
    const int cols = 20;
    std::string text;
    std::vector<Row> expected;
    for (int r = 0; r < 300; ++r) {
        Row row;
        const int n = r == 0 ? cols : 1 + static_cast<int>(rng() % cols);
        for (int c = 0; c < n; ++c) {
            // An encoded field must not start with a bare quote, so quote-only fields are
            // always written quoted; an empty one is just nothing between commas.
            std::string f = r == 0 ? "H" + std::to_string(c) : field();
            text += (c ? "," : "") + encode(f);
            row.push_back(f);
        }
        if (row.back()->empty()) row.back() = kAbsent;
        row.resize(cols, kAbsent);
        text += "\r\n";
        expected.push_back(row);
    }
    platform::Log log;
    const CsvGrid g = MyCSV::SplitCsvGrid(text, &log, "roundtrip");
    EXPECT_EQ(log.errorCount(), 0);
    EXPECT_EQ(g.cols(), cols);
    EXPECT_EQ(cellsOf(g), expected);
}

// Doubled quotes reduced, pairs taken left to right.
std::string reduceQuotes(const std::string& v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        out += v[i];
        if (v[i] == '"' && i + 1 < v.size() && v[i + 1] == '"') ++i;
    }
    return out;
}

// What the grid must be, from SplitCsvLine alone: the text split at LF, the last value of each
// line dropped, doubled quotes reduced, fields past the header's width dropped.
std::vector<Row> gridFromLines(std::string_view text, int& width) {
    std::vector<std::string_view> lines;
    for (size_t start = 0;;) {
        const size_t lf = text.find('\n', start);
        lines.push_back(text.substr(start, lf == std::string_view::npos ? lf : lf - start));
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
    width = std::max(0, static_cast<int>(MyCSV::SplitCsvLine(lines[0]).size()) - 1);
    std::vector<Row> rows;
    for (size_t r = 0; r + 1 < lines.size(); ++r) {
        std::vector<std::string> v = MyCSV::SplitCsvLine(lines[r]);
        if (!v.empty()) v.pop_back();
        Row row(static_cast<size_t>(width), kAbsent);
        for (size_t c = 0; c < v.size() && c < row.size(); ++c) row[c] = reduceQuotes(v[c]);
        rows.push_back(row);
    }
    return rows;
}

// The grid is built by a block-at-a-time scan; SplitCsvLine takes one value at a time. On any
// text the grid must be what its lines give.
TEST(MyCSV, GridAgreesWithItsLinesOnRandomText) {
    // Heavy on the bytes that matter, with runs of commas longer than a block of cells and
    // lines longer than a 64-byte block.
    const std::vector<std::string> tokens = {",",  ",",    ",", ",,,,,,,,,,", "\r\n", "\n",  "\r",
                                             "\"", "\"\"", "a", "xyz",        "証",   "\0"s, " "};
    std::mt19937 rng(7);
    for (int i = 0; i < 400; ++i) {
        std::string text;
        const int n = static_cast<int>(rng() % (i % 4 == 0 ? 300 : 40));
        for (int k = 0; k < n; ++k) text += tokens[rng() % tokens.size()];
        SCOPED_TRACE(testing::PrintToString(text));
        int width = 0;
        const std::vector<Row> expected = gridFromLines(text, width);
        const CsvGrid g = MyCSV::SplitCsvGrid(text);
        ASSERT_EQ(g.cols(), width);
        ASSERT_EQ(cellsOf(g), expected);
    }
}

// Tables of tens of kilobytes, read a stretch at a time: rows cross from one stretch to the
// next, and some lines (quoted values among them) are longer than a stretch.
TEST(MyCSV, GridAgreesWithItsLinesOnLongText) {
    const std::vector<std::string> tokens = {",",
                                             ",",
                                             ",,,,",
                                             "\r\n",
                                             "\r\n",
                                             "\n",
                                             "\r",
                                             "\"",
                                             "\"\"",
                                             "a",
                                             "証言",
                                             "\"q,\"\"r\"\"\"",
                                             std::string(700, 'w'),
                                             "\"" + std::string(5000, 'L') + ",\"\"\","};
    std::mt19937 rng(11);
    for (int i = 0; i < 12; ++i) {
        std::string text;
        // Long tokens are rare, so most rows are short and many rows fill each stretch.
        while (text.size() < 40000) {
            const size_t t = rng() % (tokens.size() * 8);
            text += tokens[t < tokens.size() * 8 - 2 ? t % (tokens.size() - 2) : t % tokens.size()];
        }
        SCOPED_TRACE(i);
        int width = 0;
        const std::vector<Row> expected = gridFromLines(text, width);
        const CsvGrid g = MyCSV::SplitCsvGrid(text);
        ASSERT_EQ(g.cols(), width);
        ASSERT_EQ(cellsOf(g), expected);
    }
}

// The grid is sized from the text's start. A table whose rows turn short further on holds
// more rows than that start suggests; every one is still read, and what is said about them
// keeps its order: the missing line end first, then the wide rows.
TEST(MyCSV, TableWhoseRowsTurnShortReadsEveryRow) {
    std::string text = "A,B,C\r\n";
    while (text.size() < 80000) text += std::string(3000, 'x') + ",1,\"2,3\"\r\n";
    const int longRows = 27;
    for (int r = 0; r < 40000; ++r) text += r == 39990 ? "1,2,3,4,5\r\n" : "a,\"b\",c\r\n";
    text += "tail";
    int width = 0;
    const std::vector<Row> expected = gridFromLines(text, width);
    platform::Log log;
    const CsvGrid g = MyCSV::SplitCsvGrid(text, &log, "talk/long");
    ASSERT_EQ(g.rows(), 1 + longRows + 40000);
    ASSERT_EQ(g.cols(), 3);
    EXPECT_EQ(cellsOf(g), expected);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].level, platform::LogLevel::Warning);
    EXPECT_NE(log.lines()[0].text.find("row 40028, 4 bytes"), std::string::npos)
        << log.lines()[0].text;
    EXPECT_NE(log.lines()[1].text.find("row 40018 has 5 fields"), std::string::npos)
        << log.lines()[1].text;
}

// Rows with quoted values are kept as cells, the others as their separators only, and room
// for the quoted ones is guessed from the text's start. A table that starts plain and turns
// quoted moves its storage as it is read; its reduced values and every row must survive that.
TEST(MyCSV, TableWhoseRowsTurnQuotedReadsEveryRow) {
    std::string text = "A,B,C\r\n";
    while (text.size() < 20000) text += "plain,row,here\r\n";
    for (int r = 0; r < 3000; ++r)
        text += r % 3 == 0 ? "\"a\"\"b\",\"c,d\",e\r\n" : r % 3 == 1 ? "x,\"y\",z\r\n" : "p,q,r\n";
    text += "1,2,3\r\n";
    int width = 0;
    const std::vector<Row> expected = gridFromLines(text, width);
    const CsvGrid g = MyCSV::SplitCsvGrid(text);
    ASSERT_EQ(g.cols(), 3);
    EXPECT_EQ(cellsOf(g), expected);
    EXPECT_EQ(g.str(g.rows() - 4, 0), "a\"b");
}

// A row costs memory even in a table with no columns, so such a table is held to the same
// bound on its size as any other.
TEST(MyCSV, TableOfTooManyRowsWithNoColumnsIsRefused) {
    platform::Log log;
    const CsvGrid g = MyCSV::SplitCsvGrid(std::string((size_t{1} << 25) + 1, '\n'), &log, "lfs");
    EXPECT_EQ(g.rows(), 0);
    EXPECT_EQ(g.cols(), 0);
    EXPECT_TRUE(log.contains("too large")) << log.lines().back().text;
}

}  // namespace
