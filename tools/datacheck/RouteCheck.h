#pragma once

#include <string>
#include <vector>

#include "services/lib/MyCSV.h"
#include "stages/common/StageRows.h"

// Proves a stage's script table against the rows its code plays: every talk the code starts
// exists, starts there and reaches an end the engine routes; save flags stand only on the
// stage's save points; the shared tables' talks stop short of every other entry row. (A line
// break inside a cell cannot reach a grid: the reader splits rows there and reports it.)
namespace routecheck {

struct Finding {
    std::string table;
    int row = 0;
    std::string rule;
    std::string str() const { return table + " row " + std::to_string(row) + ": " + rule; }
};

// What one stage's code names, in its own table and in the shared ones: the rows the stage
// reports (StageFrame::routeRows) and the name of its table.
struct StageRoutes : StageRows {
    std::string stageTable;  // "stg1"
};

enum class Kind { Stage, Common, Think };

// One talk from `first`: where it ends, with findings for what goes wrong on the way.
// `otherEntries` are rows no talk may run into (the shared tables' entry rows of every stage).
std::vector<Finding> checkTalk(const MyLib::CsvGrid& grid, const std::string& table, Kind kind,
                               int first, const std::vector<int>& otherEntries,
                               std::string* endWord = nullptr, int* endRow = nullptr);

// The stage table with its own lists.
std::vector<Finding> checkStage(const MyLib::CsvGrid& stage, const StageRoutes& routes);

// A shared table ("common" or "think") against the entry rows every stage plays in it.
std::vector<Finding> checkShared(const MyLib::CsvGrid& grid, const std::string& table, Kind kind,
                                 const std::vector<int>& entries);

}  // namespace routecheck
