#pragma once

#include <string>
#include <vector>

// The rows a stage's code plays and the lists they are proved against, gathered from the same
// constants and tables the code uses, so the route checker reads them from the stage itself.
struct StageRows {
    std::vector<int> stageTalks;    // stage-table rows a talk is started at
    std::vector<int> questionRows;  // stage-table rows that open the question menu
    std::vector<int> savePoints;    // the stage's save-point list
    std::vector<int> gameOverRows;  // their talks must end on "GameOver"
    // A trial has nothing to tap between talks: a talk may end on the empty word only where the
    // stage starts something at that row's end.
    bool endsMustBeRouted = false;
    std::vector<int> routedEnds;
    // Rows whose "Next" steps into the talk that starts on the row after: the stage plays the
    // two as one. Anywhere else a "Next" into a talk start is refused.
    std::vector<int> nextIntoTalkStart;
    // Rows whose end the stage acts on (a routine, a place change): a resume at a flagged row
    // waits idle and skips that act, so a save flag there is refused.
    std::vector<int> actedEnds;
    // Cells the stage relies on: the row's column holds `word` (an empty word: the cell is
    // empty), or with `absent` does not.
    struct CellRule {
        int row = 0;
        int column = 0;
        std::string word;
        bool absent = false;
    };
    std::vector<CellRule> cellRules;
    // No present step after this row (0: anywhere): a cost the stage never ends would follow.
    int lastPresentRow = 0;
    std::vector<int> commonTalks;  // common-table rows
    std::vector<int> thinkTalks;   // think-table rows
};
