// The committed layout of CSV/common and CSV/think, against what the investigation stages play.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/GridReader.h"
#include "tools/tablec/Compiler.h"
#include "tools/tablec/TableSource.h"

namespace {

namespace col = ScriptColumn;

std::string sourceDir() {
    const char* dir = std::getenv("GENTOU_SOURCE_DIR");
    return dir ? dir : GENTOU_SOURCE_DIR;
}

// EXPECT records a missing file but lets the function go on and return an empty string; ASSERT
// cannot be used in a function that returns a value.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Two views of one text: the parsed source knows where talks begin and end, the grid knows what
// each cell holds after compiling. Row numbers mean the same in both.
struct Table {
    tables::TableSource source;
    gridreader::Grid grid;  // the compiled CSV as the game's reader sees it
    // Matches first rows only, so a row in the middle of a talk gives nullptr. The pointer leads
    // into this Table and lives as long as it does.
    const tables::Talk* talkAt(int first) const {
        for (const auto& talk : source.talks) {
            if (talk.firstRow == first) return &talk;
        }
        return nullptr;
    }
    // Absent cells get a visible marker, so comparing with "" passes only for a cell that is
    // present and empty. A row or column outside the grid throws.
    std::string cell(int row, int column) const {
        return grid.at(row, column).value_or("<absent>");
    }
};

// Loads each table once per run and keeps it in a static map. References to map elements stay
// valid when others are added, so callers may hold on to the result.
const Table& table(const std::string& name) {
    static std::map<std::string, Table> loaded;
    if (auto it = loaded.find(name); it != loaded.end()) return it->second;
    const std::string path = sourceDir() + "/data/tables/" + name + ".tbl";
    const std::string text = readFile(path);
    Table t;
    auto parsed = tables::parseTable(text, path);
    // Parse errors are reported in whichever test loads the table first; later tests get the
    // cached copy without a new report.
    for (const auto& error : parsed.errors) ADD_FAILURE() << error.str();
    t.source = std::move(parsed.table);
    t.grid = gridreader::readGrid(tables::compileTable(text, path).csv);
    return loaded.emplace(name, std::move(t)).first->second;
}

// Every row a stage starts a talk at, gathered from the stages' search, think and showing tables.
const std::map<std::string, std::vector<int>> kNamedRows = {
    {"common",
     {1,   3,   4,   5,   12,  13,  14,  15,  16,  18,  21,  24,  29,  31,  33,  39,  43,  45,  50,
      55,  57,  59,  70,  76,  80,  85,  94,  98,  99,  106, 110, 114, 118, 123, 127, 128, 131, 146,
      150, 156, 165, 171, 175, 177, 181, 182, 183, 185, 192, 194, 198, 205, 210, 214, 233, 243, 260,
      265, 269, 273, 277, 281, 285, 289, 293, 301, 305, 310, 314, 318, 322, 326, 329, 332, 335}},
    {"think", {2,   5,   8,   12,  14,  17,  20,  23,  26,  28,  42,  45,  56,
               66,  75,  80,  85,  94,  107, 120, 134, 150, 157, 164, 171, 176,
               186, 198, 239, 243, 258, 265, 271, 277, 282, 289, 295, 301}},
};

// Checks both directions: each listed row must start a talk, and each talk must start at a listed
// row. Moving, adding or removing a talk therefore means changing kNamedRows as well.
TEST(SharedTables, EachTalkStartsAtARowAStagePlays) {
    for (const auto& [name, rows] : kNamedRows) {
        const Table& t = table(name);
        for (int row : rows) EXPECT_NE(t.talkAt(row), nullptr) << name << " row " << row;
        std::set<int> named(rows.begin(), rows.end());
        for (const auto& talk : t.source.talks) {
            EXPECT_TRUE(named.count(talk.firstRow))
                << name << " talk " << talk.firstRow << " is played by no stage";
        }
    }
}

// The stage code acts on the row these talks end at (an item, a place, a scene change).
TEST(SharedTables, TalksWhoseEndTheStagesActOnHaveTheirLength) {
    // Both rows are inclusive: 45 to 48 is a talk of four rows, and 127 to 127 is a talk of one.
    struct Fixed {
        int first;
        int last;
    };
    const Fixed fixed[] = {{45, 48},   {85, 93},   {127, 127}, {131, 142}, {156, 161}, {171, 174},
                           {182, 182}, {183, 184}, {185, 188}, {233, 239}, {243, 255}, {332, 332}};
    const Table& common = table("common");
    for (const Fixed& f : fixed) {
        const tables::Talk* talk = common.talkAt(f.first);
        // Stops before the pointer is used if the talk has moved.
        ASSERT_NE(talk, nullptr) << f.first;
        EXPECT_EQ(talk->lastRow(), f.last) << "common talk " << f.first;
    }
    // Stepping to common row 37 hands out the crow memo, so its talk has to get there.
    ASSERT_NE(common.talkAt(33), nullptr);
    // A lower bound only: the talk may run on past row 37.
    EXPECT_GE(common.talkAt(33)->lastRow(), 37);
    // The notice board's close-up is the talk background during its card talk.
    for (int row = 131; row <= 142; ++row) EXPECT_EQ(common.cell(row, col::kColBg), "") << row;
}

TEST(SharedTables, TalksEndOnTheEmptyWordAndKeepToTheirColumns) {
    for (const std::string name : {"common", "think"}) {
        const Table& t = table(name);
        ASSERT_TRUE(t.grid.valid);
        // Checked before any cell is read, since the column lookups below rely on this layout.
        ASSERT_EQ(t.grid.width, 16u);
        for (const auto& talk : t.source.talks) {
            // Walks only the rows that belong to a talk; rows in the gaps between talks are not
            // looked at.
            for (int row = talk.firstRow; row <= talk.lastRow(); ++row) {
                const std::string where = name + " row " + std::to_string(row);
                // For the common talk at rows 45 to 48, rows 45, 46 and 47 must hold "Next" and
                // row 48 an empty word.
                EXPECT_EQ(t.cell(row, col::kColControl), row == talk.lastRow() ? "" : "Next")
                    << where;
                EXPECT_NE(t.cell(row, col::kColText), "") << where;
                EXPECT_NE(t.cell(row, col::kColSpeaker), "") << where;
                // These columns must be present but empty on each talk row; an absent cell reads
                // as "<absent>" and fails.
                EXPECT_EQ(t.cell(row, col::kColSave), "") << where;
                EXPECT_EQ(t.cell(row, col::kColPrompt), "") << where;
                EXPECT_EQ(t.cell(row, col::kColPersonFirst), "") << where;
                // Only common is held to an empty music column; think rows may set one.
                if (name == "common") {
                    EXPECT_EQ(t.cell(row, col::kColMusic), "") << where;
                }
            }
        }
    }
}

// LAYOUT.md is what later tables are checked by; it has to say what the sources say.
TEST(SharedTables, LayoutPageListsEveryTalk) {
    // Maps table name and first row to the row count and closing word given on the page.
    std::map<std::pair<std::string, int>, std::pair<int, std::string>> listed;
    std::istringstream page(readFile(sourceDir() + "/data/tables/LAYOUT.md"));
    for (std::string line; std::getline(page, line);) {
        // Keeps only the lines that begin with one of the two table names; headings and other text
        // on the page are skipped.
        if (line.rfind("| common |", 0) != 0 && line.rfind("| think |", 0) != 0) continue;
        std::vector<std::string> fields;
        // Dropping the leading bar keeps the first field from being empty. The closing bar adds no
        // field, because getline finds nothing after it.
        std::istringstream parts(line.substr(1));
        for (std::string field; std::getline(parts, field, '|');) {
            // Trims spaces only; a field made up of spaces finds no other character and becomes
            // empty.
            const auto b = field.find_first_not_of(' ');
            const auto e = field.find_last_not_of(' ');
            fields.push_back(b == std::string::npos ? "" : field.substr(b, e - b + 1));
        }
        // Guards the indexes up to 5 below. The second and third fields must also be numbers, or
        // stoi throws.
        ASSERT_EQ(fields.size(), 6u) << line;
        // emplace keeps the first entry when a key comes again, and its false result exposes the
        // duplicate. The fourth and fifth fields are not compared with anything.
        const bool added = listed
                               .emplace(std::pair{fields[0], std::stoi(fields[1])},
                                        std::pair{std::stoi(fields[2]), fields[5]})
                               .second;
        EXPECT_TRUE(added) << "listed twice: " << line;
    }
    // Counts the talks of both tables for the final comparison.
    size_t talks = 0;
    for (const std::string name : {"common", "think"}) {
        const Table& t = table(name);
        for (const auto& talk : t.source.talks) {
            ++talks;
            const auto it = listed.find({name, talk.firstRow});
            // Has to stop the test here, because the iterator is dereferenced below.
            ASSERT_NE(it, listed.end())
                << name << " talk " << talk.firstRow << " missing from LAYOUT.md";
            EXPECT_EQ(it->second.first, static_cast<int>(talk.rows.size()))
                << name << " " << talk.firstRow;
            // The page writes "end" where the compiled cell is empty; any other control word must
            // appear on the page as it is.
            const std::string control = t.cell(talk.lastRow(), col::kColControl);
            EXPECT_EQ(it->second.second, control.empty() ? "end" : control)
                << name << " " << talk.firstRow;
        }
    }
    // Each talk was found above, so equal counts mean the page lists no talk that the sources
    // lack.
    EXPECT_EQ(listed.size(), talks);
}

}  // namespace
