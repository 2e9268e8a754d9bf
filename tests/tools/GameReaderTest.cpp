// The game's own table reader must see in the compiled tables exactly the grid the rules give.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "services/lib/MyCSV.h"
#include "tests/tools/GridReader.h"
#include "tools/tablec/Compiler.h"

namespace {

// GENTOU_SOURCE_DIR in the environment wins over the compiled-in path. A file that cannot be
// opened gives an empty string.
std::string sourceText(const std::string& name) {
    const char* dir = std::getenv("GENTOU_SOURCE_DIR");
    std::ifstream in(std::string(dir ? dir : GENTOU_SOURCE_DIR) + "/data/tables/" + name + ".tbl",
                     std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(GameReader, ReadsCompiledTablesCellForCell) {
    // The inline table puts quotes, commas and spaces into its cells, and the jump from talk 2 to
    // talk 9 leaves row numbers that no talk uses.
    const std::string samples[] = {
        sourceText("common"),
        sourceText("think"),
        "table stage\n"
        "talk 2\n"
        "| \"\\\"\" \n"
        "se=get | a,b \"c\"\n"
        "teiji prompt=\"x, \\\"y\\\"\" chartab |\n"
        "talk 9\n"
        "end | \"\\\"\\\"\"\n",
    };
    for (const std::string& source : samples) {
        const tables::CompileResult compiled = tables::compileTable(source, "sample.tbl");
        ASSERT_TRUE(compiled.ok());
        const auto rules = gridreader::readGrid(compiled.csv);
        const MyLib::CsvGrid game = MyLib::MyCSV::SplitCsvGrid(compiled.csv);
        // Both sizes must agree before the loops run: their bounds come from the game's grid, and
        // rules.at throws outside its own.
        ASSERT_EQ(static_cast<size_t>(game.rows()), rules.rows.size());
        ASSERT_EQ(static_cast<size_t>(game.cols()), rules.width);
        for (int r = 0; r < game.rows(); ++r) {
            for (int c = 0; c < game.cols(); ++c) {
                // rules.at gives an optional, so an empty string from the game does not match a
                // cell the rules leave absent.
                EXPECT_EQ(game.str(r, c), rules.at(r, c)) << "row " << r << ", column " << c;
            }
        }
    }
}

}  // namespace
