/*
 * Follows script talks from row to row and gathers a finding wherever the table and the rows the
 * stage code names disagree. checkTalk does the walking: it steps down through "Next" rows until a
 * control word ends the talk, then hands back that word and its row. checkStage runs it for the
 * stage's talks and game-over rows, tests where they end, and then compares the lists with the
 * table. checkShared runs it once per distinct entry row. Row 0 is never treated as a script row,
 * and nothing is kept between calls.
 */
#include "tools/datacheck/RouteCheck.h"

#include <algorithm>
#include <set>

#include "engine/ScriptColumns.h"
#include "engine/ScriptWords.h"

namespace routecheck {

namespace {

namespace col = ScriptColumn;
namespace ctl = ScriptWords::Control;

bool contains(const std::vector<int>& list, int row) {
    return std::find(list.begin(), list.end(), row) != list.end();
}

// Every word the table's talk engine acts on but "Next" ends the talk.
bool endsTalk(Kind kind, std::string_view word) {
    // Tested before the lists, so "Next" never counts as an end even if a list of control words
    // holds it.
    if (word == ctl::kNext) return false;
    switch (kind) {
        case Kind::Stage:
            return ScriptWords::listed(ScriptWords::kControlWords, word);
        case Kind::Think:
            return ScriptWords::listed(ScriptWords::kThinkControlWords, word);
        case Kind::Common:
            return ScriptWords::listed(ScriptWords::kCommonControlWords, word);
    }
    return false;
}

// A missing text cell counts the same as an empty one, so a row that holds only a control word is
// still blank.
bool blank(const MyLib::CsvGrid& grid, int row) {
    const MyLib::Cell text = grid.at(row, col::kColText);
    return !text || text->empty();
}

}  // namespace

std::vector<Finding> checkTalk(const MyLib::CsvGrid& grid, const std::string& table, Kind kind,
                               int first, const std::vector<int>& otherEntries,
                               std::string* endWord, int* endRow) {
    std::vector<Finding> out;
    // In a table of 10 rows, starts 1 to 9 pass. This return and the next one leave endWord and
    // endRow untouched, so callers still hold the values they put there.
    if (first < 1 || first >= grid.rows()) {
        out.push_back({table, first, "the code plays this row, but the table has no such row"});
        return out;
    }
    if (blank(grid, first)) {
        out.push_back({table, first, "the code starts a talk here, but the row is blank"});
        return out;
    }
    // (In the shared tables the talk before reports running into this one.)
    if (otherEntries.empty() && first > 1 && !blank(grid, first - 1) &&
        grid.is(first - 1, col::kColControl, ctl::kNext))
        out.push_back(
            {table, first, "the code starts a talk here, but the row before steps into it"});
    std::set<int> seen;
    // Only a "Next" row advances the loop; every other path returns. With "Next" on rows 5 and 6
    // and an ending word on 7, a talk from 5 passes two rows and reports 7 as its end. A table of
    // "Next" rows still stops, at the bounds test below.
    for (int row = first;; ++row) {
        if (row >= grid.rows()) {
            // Row equals rows() here, so the finding is put on the row before it, the last one
            // that exists.
            out.push_back({table, row - 1,
                           "the talk from row " + std::to_string(first) + " runs off the table"});
            return out;
        }
        if (row != first && blank(grid, row)) {
            out.push_back(
                {table, row,
                 "the talk from row " + std::to_string(first) + " steps into a blank row"});
            return out;
        }
        // The start row is exempt because checkShared passes the full list of entries, this talk's
        // own row included; without the exemption each talk would stop where it begins.
        if (row != first && contains(otherEntries, row)) {
            out.push_back(
                {table, row,
                 "the talk from row " + std::to_string(first) + " runs into another entry row"});
            return out;
        }
        const MyLib::Cell control = grid.at(row, col::kColControl);
        if (!control) {
            // With no control word the tap keeps its old binding and the row repeats for ever.
            out.push_back({table, row, "the row has no control word"});
            return out;
        }
        if (*control == ctl::kNext) continue;
        // An unknown word is reported but still stops the walk, and it is handed out below like a
        // known one, so the caller's tests on the end see it too.
        if (!endsTalk(kind, *control))
            out.push_back({table, row, "unknown control word \"" + std::string(*control) + "\""});
        if (endWord) *endWord = std::string(*control);
        if (endRow) *endRow = row;
        return out;
    }
}

std::vector<Finding> checkStage(const MyLib::CsvGrid& stage, const StageRoutes& routes) {
    const std::string& name = routes.stageTable;
    std::vector<Finding> out;
    const auto add = [&](std::vector<Finding> more) {
        out.insert(out.end(), more.begin(), more.end());
    };
    // A "Next" may step into a talk start only where the stage plays the two as one.
    std::set<int> joined;
    for (int row : routes.nextIntoTalkStart) {
        // A listed row 12 puts 13 in the set: the set holds the start that is stepped into, not
        // the row that steps.
        joined.insert(row + 1);
        if (!stage.is(row, col::kColControl, ctl::kNext) || !contains(routes.stageTalks, row + 1))
            out.push_back({name, row,
                           "listed as stepping into the talk on the next row, but it does not: "
                           "no \"Next\" here or no talk starts there"});
    }
    for (int row : routes.stageTalks) {
        // These values survive when checkTalk returns without finding an end, for instance on a
        // blank row.
        std::string word = "-";
        int end = 0;
        // Every other talk start stops the walk, but those joined to the talk before.
        std::vector<int> others;
        // With talks at 5, 9 and 20 and row 8 listed as stepping into 9, the walk from 5 gets only
        // 20 as a barrier and may pass through 9 to the shared end.
        for (int start : routes.stageTalks)
            if (start != row && !joined.count(start)) others.push_back(start);
        if (others.empty()) others.push_back(0);  // never a row: still no check of the row before
        // checkTalk skips its own look at the row before when it is given other entries, so the
        // test is made here, where rows listed in nextIntoTalkStart can be excused. The bounds
        // leave a start outside the table to checkTalk, which reports it.
        if (row > 1 && row < stage.rows() && !blank(stage, row - 1) &&
            stage.is(row - 1, col::kColControl, ctl::kNext) &&
            !contains(routes.nextIntoTalkStart, row - 1))
            out.push_back(
                {name, row, "the code starts a talk here, but the row before steps into it"});
        add(checkTalk(stage, name, Kind::Stage, row, others, &word, &end));
        if (word == ctl::kQuestion && !contains(routes.questionRows, end))
            out.push_back({name, end,
                           "the talk from row " + std::to_string(row) +
                               " asks a question the stage does not know"});
        // Ends are held against routedEnds only for a stage that sets endsMustBeRouted; for other
        // stages an unrouted end is accepted.
        if (word == ctl::kEnd && routes.endsMustBeRouted && !contains(routes.routedEnds, end))
            out.push_back({name, end,
                           "the talk from row " + std::to_string(row) +
                               " ends where the stage starts nothing: no way on"});
    }
    // This goes from the list to the table; the row loop further down goes from the table to the
    // list, and so also catches question rows that no talk reaches.
    for (int row : routes.questionRows)
        if (!stage.is(row, col::kColControl, ctl::kQuestion))
            out.push_back(
                {name, row,
                 "the code asks its question here, but the row does not open the question menu"});
    for (const StageRows::CellRule& rule : routes.cellRules) {
        // A missing cell is read as empty, so a rule with an empty word treats both alike.
        const MyLib::Cell cell = stage.at(rule.row, rule.column);
        const std::string_view held = cell ? *cell : std::string_view();
        const bool holds = held == rule.word;
        // A rule is met when the cell holds the word and absent is false, or when it does not and
        // absent is true. For an empty word with absent set, a cell "3" gives holds = false, which
        // equals !absent, and the rule passes.
        if (holds == !rule.absent) continue;
        const std::string column = std::to_string(rule.column);
        if (rule.absent)
            out.push_back({name, rule.row,
                           rule.word.empty()
                               ? "column " + column + " must not be empty here"
                               : "column " + column + " must not hold \"" + rule.word + "\" here"});
        else
            out.push_back({name, rule.row,
                           rule.word.empty()
                               ? "column " + column + " must be empty here"
                               : "column " + column + " must hold \"" + rule.word + "\" here"});
    }
    for (int r = 1; r < stage.rows(); ++r) {
        // The menu's title and answers come from the stage's list of questions.
        if (stage.is(r, col::kColControl, ctl::kQuestion) && !contains(routes.questionRows, r))
            out.push_back(
                {name, r, "a question the stage gives no title: its answers would route nowhere"});
        // Zero in lastPresentRow switches this test off. With 40, a present step on row 40 passes
        // and one on 41 is reported.
        if (routes.lastPresentRow && r > routes.lastPresentRow &&
            stage.is(r, col::kColControl, ctl::kPresent))
            out.push_back({name, r, "a present step after the last the stage allows"});
    }
    for (int row : routes.gameOverRows) {
        std::string end;
        // The empty list makes checkTalk look at the row before the start itself, and lets the
        // walk cross other talk starts. If the walk finds no end, the word stays empty and the
        // finding below is added to the walk's own.
        add(checkTalk(stage, name, Kind::Stage, row, {}, &end));
        if (end != ctl::kGameOver)
            out.push_back({name, row, "the game-over talk does not end on GameOver"});
    }
    // Flags and save points must match both ways. The loop sees only rows the table has, so a save
    // point past the end is left to the last loop.
    for (int r = 1; r < stage.rows(); ++r) {
        const bool flagged = stage.is(r, col::kColSave, "1");
        const bool listed = contains(routes.savePoints, r);
        if (flagged && !listed)
            out.push_back(
                {name, r, "a save flag on a row that is not one of the stage's save points"});
        if (listed && !flagged)
            out.push_back(
                {name, r, "one of the stage's save points, but the row carries no save flag"});
    }
    // A resume at a flagged row waits idle at the place: what the stage does at that row's end
    // would never happen.
    for (int row : routes.actedEnds) {
        if (stage.is(row, col::kColSave, "1"))
            out.push_back({name, row,
                           "a save flag on a row whose end the stage acts on: a resume here "
                           "waits and skips it"});
        const MyLib::Cell control = stage.at(row, col::kColControl);
        if (!control || *control != ctl::kEnd)
            out.push_back(
                {name, row, "the stage acts on the end of this row, but no talk ends here"});
    }
    for (int row : routes.savePoints) {
        // Must come before the cell is read, and the continue keeps such a row to this one
        // finding.
        if (row >= stage.rows()) {
            out.push_back({name, row, "a save point past the end of the table"});
            continue;
        }
        // A resume at a row whose talk is over waits there; a court would wait for ever.
        const MyLib::Cell control = stage.at(row, col::kColControl);
        // Applies to both End and StageEnd, but only where ends must be routed; a save point whose
        // row is in routedEnds is accepted because the stage carries on from there.
        if (routes.endsMustBeRouted && control &&
            (*control == ctl::kEnd || *control == ctl::kStageEnd) &&
            !contains(routes.routedEnds, row))
            out.push_back(
                {name, row, "a save point that ends its talk: a resume here has no way on"});
    }
    return out;
}

std::vector<Finding> checkShared(const MyLib::CsvGrid& grid, const std::string& table, Kind kind,
                                 const std::vector<int>& entries) {
    std::vector<Finding> out;
    // The set drops repeats and sorts: entries 30, 5, 30 are walked as 5, then 30, so a row
    // several stages play is reported once.
    std::set<int> unique(entries.begin(), entries.end());
    for (int row : unique) {
        // The whole list goes in, so a talk may not run into any other stage's entry either. It is
        // never empty here, which also turns off checkTalk's test of the row before.
        std::vector<Finding> more = checkTalk(grid, table, kind, row, entries);
        out.insert(out.end(), more.begin(), more.end());
    }
    for (int r = 1; r < grid.rows(); ++r)
        if (grid.is(r, col::kColSave, "1"))
            out.push_back(
                {table, r,
                 "a save flag in a shared table (a present step would save it as a stage row)"});
    return out;
}

}  // namespace routecheck
