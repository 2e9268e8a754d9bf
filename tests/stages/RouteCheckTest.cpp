// The route checker: its rules on small tables, then the shipped tables against the rows the
// stage classes play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "stages/StageList.h"
#include "stages/common/StageFrame.h"
#include "stages/investigation/Stg1.h"
#include "stages/investigation/Stg3.h"
#include "tools/datacheck/RouteCheck.h"

namespace {

using routecheck::Finding;
using routecheck::Kind;

// The environment variable, if set, replaces the path fixed at build time.
std::string sourceDir() {
    const char* dir = std::getenv("GENTOU_SOURCE_DIR");
    return dir ? dir : GENTOU_SOURCE_DIR;
}

// Read as binary so that carriage returns reach the CSV reader unchanged. A missing file fails the
// test but does not stop it: the caller goes on with an empty text.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Parses with the game's own reader and a log of its own, so any complaint is counted against this
// table alone.
MyLib::CsvGrid grid(const std::string& name, const std::string& text) {
    platform::Log log;
    MyLib::CsvGrid g = MyLib::MyCSV::CSVLoad(platform::TextAsset{name, text}, log);
    EXPECT_EQ(log.errorCount(), 0) << name;
    return g;
}

// The shipped tables also load without a complaint from the game's reader (a line break inside
// a cell would split its row, a stray carriage return is reported there).
MyLib::CsvGrid shipped(const std::string& name) {
    return grid(name, readFile(sourceDir() + "/assets/Resources/CSV/" + name + ".csv"));
}

// A table from rows written as "text|save|control" or "text|save|control|effect" (the other
// columns empty); "-" for a missing control cell.
MyLib::CsvGrid fixture(const std::vector<std::string>& rows) {
    std::string text =
        "text,speaker,face,pose,hand,save,control,effect,se,speed,p2,still,bg,music,prompt,tab,"
        "\r\n";
    for (const std::string& r : rows) {
        // The row must hold at least two bars; the third is optional. In "a||Next|Miss" they stand
        // at 1, 2 and 7, so the control is the 7 - 2 - 1 = 4 characters "Next" and the effect is
        // "Miss". Without a third bar c is npos and the control runs to the end.
        const size_t a = r.find('|'), b = r.find('|', a + 1), c = r.find('|', b + 1);
        const std::string body = r.substr(0, a), save = r.substr(a + 1, b - a - 1),
                          control = r.substr(b + 1, c == std::string::npos ? c : c - b - 1),
                          effect = c == std::string::npos ? "" : r.substr(c + 1);
        // Text, speaker, three empty cells and the save flag fill columns 0 to 5, so the control
        // lands in column 6 and the effect in column 7.
        if (control == "-")
            text += body + ",1,,,," + save + "\r\n";  // the line stops before column 6
        else
            text += body + ",1,,,," + save + "," + control + "," + effect + ",,,,,,,,,\r\n";
    }
    return grid("fixture", text);
}

// Findings are compared as their printed text, so the tests fix the wording and the order as well
// as the row.
std::vector<std::string> texts(const std::vector<Finding>& findings) {
    std::vector<std::string> out;
    for (const Finding& f : findings) out.push_back(f.str());
    return out;
}

// The entry rows of the shared tables by stage, as the layout page lists them.
std::map<std::string, std::map<int, std::set<int>>> layoutEntries() {
    std::map<std::string, std::map<int, std::set<int>>> out;  // table -> stage -> rows
    std::istringstream in(readFile(sourceDir() + "/data/tables/LAYOUT.md"));
    for (std::string line; std::getline(in, line);) {
        // Takes just the page's table lines for the two shared tables; headings, prose and other
        // tables are passed over.
        if (line.rfind("| common |", 0) != 0 && line.rfind("| think |", 0) != 0) continue;
        std::vector<std::string> cells;
        // Dropping the first bar makes the table's name cell 0 instead of an empty cell.
        std::stringstream ss(line.substr(1));
        for (std::string cell; std::getline(ss, cell, '|');) cells.push_back(cell);
        if (cells.size() < 4) continue;
        // Cuts the blanks off the name: in " common " the next blank is found at 7, so 6
        // characters are taken from position 1.
        const std::string table = cells[0].substr(1, cells[0].find(' ', 1) - 1);
        // atoi skips the leading blank and stops at the first character that is not a digit, so
        // the cell counts by its first number.
        const int first = std::atoi(cells[1].c_str());
        std::stringstream stages(cells[3]);
        // A row shared by several stages is listed once on the page with its stages between
        // commas, and goes into the set of each of them here.
        for (std::string s; std::getline(stages, s, ',');)
            out[table][std::atoi(s.c_str())].insert(first);
    }
    return out;
}

// Gathers the entries of all stages through a set, so a row that two stages play appears once and
// the result is in ascending order.
std::vector<int> allEntries(const std::map<int, std::set<int>>& byStage) {
    std::set<int> rows;
    for (const auto& [stage, entries] : byStage) rows.insert(entries.begin(), entries.end());
    return {rows.begin(), rows.end()};
}

}  // namespace

// Each case breaks one rule on a table of a few rows and compares the complete list of findings,
// so a rule that fires where it should not fails the test too. Rows are counted from 1, without
// the header line.
TEST(RouteCheck, EachRuleReportsTheTableRowAndWhatIsWrong) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        routecheck::StageRoutes routes;
        std::vector<std::string> findings;
    };
    // Shortens the cases: talks, save points, question rows and the game-over row. Rows start at
    // 1, so 0 can stand for no game-over row.
    const auto routes = [](std::vector<int> talks, std::vector<int> saves = {},
                           std::vector<int> questions = {}, int gameOver = 0) {
        routecheck::StageRoutes r;
        r.stageTable = "stgT";
        r.stageTalks = std::move(talks);
        r.savePoints = std::move(saves);
        r.questionRows = std::move(questions);
        if (gameOver) r.gameOverRows = {gameOver};
        return r;
    };
    // In the sound table the talk from row 1 steps to row 2, a save point and known question; row
    // 3 ends its talk at once and row 4 is the game over. The later cases remove or misplace one
    // of these parts. A question missing from the stage's list can give two findings, one for the
    // talk that reaches it and one for the row itself.
    const Case cases[] = {
        {"a sound table",
         {"a||Next", "b|1|Question", "c||", "d||GameOver"},
         routes({1, 3}, {2}, {2}, 4),
         {}},
        {"a talk into a question nobody asks",
         {"a||Next", "b||Question"},
         routes({1}),
         {
             "stgT row 2: the talk from row 1 asks a question the stage does not know",
             "stgT row 2: a question the stage gives no title: its answers would route nowhere",
         }},
        {"a question row no talk leads to",
         {"a||", "b||Question"},
         routes({1}),
         {"stgT row 2: a question the stage gives no title: its answers would route nowhere"}},
        {"a named row past the end",
         {"a||"},
         routes({5}),
         {"stgT row 5: the code plays this row, but the table has no such row"}},
        {"a named row that is blank",
         {"a||", "||", "c||"},
         routes({2}),
         {"stgT row 2: the code starts a talk here, but the row is blank"}},
        {"a named row inside a talk",
         {"a||Next", "b||"},
         routes({2}),
         {"stgT row 2: the code starts a talk here, but the row before steps into it"}},
        {"a talk into a blank row",
         {"a||Next", "||"},
         routes({1}),
         {"stgT row 2: the talk from row 1 steps into a blank row"}},
        {"a talk off the end",
         {"a||Next"},
         routes({1}),
         {"stgT row 1: the talk from row 1 runs off the table"}},
        {"a missing control cell",
         {"a||-"},
         routes({1}),
         {"stgT row 1: the row has no control word"}},
        {"an unknown control word",
         {"a||Nxet"},
         routes({1}),
         {"stgT row 1: unknown control word \"Nxet\""}},
        {"a save flag off the list",
         {"a|1|"},
         routes({1}),
         {"stgT row 1: a save flag on a row that is not one of the stage's save points"}},
        {"a listed save point without its flag",
         {"a||"},
         routes({1}, {1}),
         {"stgT row 1: one of the stage's save points, but the row carries no save flag"}},
        {"a question row that asks nothing",
         {"a||"},
         routes({1}, {}, {1}),
         {"stgT row 1: the code asks its question here, but the row does not open the question "
          "menu"}},
        {"a game over that ends elsewhere",
         {"a||"},
         routes({}, {}, {}, 1),
         {"stgT row 1: the game-over talk does not end on GameOver"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(texts(routecheck::checkStage(fixture(c.rows), c.routes)), c.findings);
    }
}

// The cells a stage relies on beyond the control word: an answer's effect, a still or talk
// background a routine removes, and where present steps may stand.
TEST(RouteCheck, CellsTheStageReliesOnAndTheLastPresentStep) {
    // rules name a row, a column and the text wanted there; lastPresent is the last row on which a
    // present step may stand.
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::vector<StageRows::CellRule> rules;
        int lastPresent;
        std::vector<std::string> findings;
    };
    // Has to match the column into which fixture() writes its fourth field.
    constexpr int kEffect = 7;
    // A fourth value of true turns a rule round, so the cell must not hold the text. In the stale
    // stake case row 1 holds "Miss": the rule against "Miss" reports it, the one against "Good"
    // does not. An empty text asks for an empty cell, or with true for a filled one.
    const Case cases[] = {
        {"cells as required",
         {"a||Next|Miss", "b|||"},
         {{1, kEffect, "Miss"}, {2, kEffect, ""}},
         0,
         {}},
        {"a wrong answer that takes nothing",
         {"a|||Good"},
         {{1, kEffect, "Miss"}},
         0,
         {"stgT row 1: column 7 must hold \"Miss\" here"}},
        {"a stale stake committed",
         {"a||Next|Miss", "b|||"},
         {{1, kEffect, "Miss", true}, {1, kEffect, "Good", true}},
         0,
         {"stgT row 1: column 7 must not hold \"Miss\" here"}},
        {"a cell that must be empty, and one that must not",
         {"a||Next|flash1", "b|||"},
         {{1, kEffect, ""}, {2, kEffect, "", true}},
         0,
         {"stgT row 1: column 7 must be empty here",
          "stgT row 2: column 7 must not be empty here"}},
        {"a present step after the last",
         {"a||Teiji", "b||Teiji"},
         {},
         1,
         {"stgT row 2: a present step after the last the stage allows"}},
        {"present steps up to the last", {"a||Teiji", "b||Teiji"}, {}, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No talks are listed, so what is reported comes from the cell rules and the present steps
        // alone.
        routecheck::StageRoutes routes;
        routes.stageTable = "stgT";
        routes.cellRules = c.rules;
        routes.lastPresentRow = c.lastPresent;
        EXPECT_EQ(texts(routecheck::checkStage(fixture(c.rows), routes)), c.findings);
    }
}

// A shared table is checked from its entry rows. With entries 1 and 2 the "Next" on row 1 runs
// into another entry. With 1 and 3 that step is fine, but row 3 now leads to the "Question" on row
// 4, which a common talk may not use. The first check does not report row 4, as no entry leads
// there.
TEST(RouteCheck, SharedTalksStopShortOfEveryEntryRowAndEndOnTheirOwnWords) {
    const MyLib::CsvGrid common = fixture({"a||Next", "b||", "c||Next", "d||Question"});
    EXPECT_EQ(
        texts(routecheck::checkShared(common, "common", Kind::Common, {1, 2})),
        std::vector<std::string>{"common row 2: the talk from row 1 runs into another entry row"});
    EXPECT_EQ(texts(routecheck::checkShared(common, "common", Kind::Common, {1, 3})),
              std::vector<std::string>{"common row 4: unknown control word \"Question\""})
        << "a common talk can only end";
    // "Teiji" is accepted in the think table, so the save flag on row 2 is the one thing reported.
    const MyLib::CsvGrid think = fixture({"a||Teiji", "b|1|"});
    EXPECT_EQ(texts(routecheck::checkShared(think, "think", Kind::Think, {1, 2})),
              std::vector<std::string>{"think row 2: a save flag in a shared table (a present step "
                                       "would save it as a stage row)"});
}

// Every registered stage: its table carries every route its code plays, and the shared tables'
// entry rows it plays are the ones the layout page lists for it.
TEST(RouteCheck, EveryStagesTablesCarryEveryRouteItsCodePlays) {
    const auto layout = layoutEntries();
    for (const StageEntry& entry : stageList()) {
        SCOPED_TRACE(entry.table());
        // The stage is made on its own, without a scene; routeRows must work from what the
        // constructor sets up.
        const std::unique_ptr<StageFrame> stage = entry.make();
        routecheck::StageRoutes routes;
        // Assigns just the StageRows part of the routes from the stage, which leaves the fields
        // that StageRoutes adds to be set here.
        static_cast<StageRows&>(routes) = stage->routeRows();
        routes.stageTable = entry.table();
        EXPECT_EQ(texts(routecheck::checkStage(shipped(entry.table()), routes)),
                  std::vector<std::string>{});

        // Runs the same two checks for both shared tables, each with its own kind, because the
        // allowed control words differ.
        for (const auto& [table, kind, rows] :
             {std::tuple{std::string("common"), Kind::Common, routes.commonTalks},
              std::tuple{std::string("think"), Kind::Think, routes.thinkTalks}}) {
            SCOPED_TRACE(table);
            // The stage's own lists and the layout page say the same.
            const std::set<int> played(rows.begin(), rows.end());
            // at() throws if the page has no line for this table, so a page that can no longer be
            // read does not pass as an empty one.
            const auto& byStage = layout.at(table);
            const auto listed = byStage.find(entry.number);
            // A stage the page does not list must play no rows of this table; otherwise both sets
            // must be equal, so an entry missing on either side fails.
            EXPECT_EQ(played, listed == byStage.end() ? std::set<int>{} : listed->second);
            // The entries of all stages are passed, not just this stage's own, so a talk that runs
            // into a row another stage starts from is found as well.
            EXPECT_EQ(
                texts(routecheck::checkShared(shipped(table), table, kind, allEntries(byStage))),
                std::vector<std::string>{});
        }
    }
}

// Every (step, place) pair the story can reach has a thought, so the think button never does
// nothing: step 1 and 2 only the classroom and the corridor are open, the gym from step 3.
TEST(RouteCheck, StageOneHasAThoughtForEveryStepAndOpenPlace) {
    const Stg1 stage;
    const std::map<int, std::vector<int>> openPlaces = {
        {1, {1}}, {2, {1, 2}}, {3, {1, 2}}, {4, {1, 2, 3}}};
    for (const auto& [step, places] : openPlaces)
        for (int place : places) {
            // An entry fits if its step is the same and its place is either this one or 0, which
            // stands for any place.
            const bool found = std::any_of(
                stage.thinkTable.begin(), stage.thinkTable.end(), [&](const ThinkEntry& e) {
                    return e.step == step && (e.place == 0 || e.place == place);
                });
            EXPECT_TRUE(found) << "Step" << step << " at place " << place;
        }
}

namespace {

// The spot names the template's buttons send to setBgColliderAction, depth first.
void spotsIn(const nlohmann::json& object, std::set<std::string>& out) {
    // Missing keys fall back to an empty value, so objects without components or arguments are
    // passed over instead of throwing.
    for (const auto& c : object.value("components", nlohmann::json::array()))
        if (c.value("type", "") == "BtnMng" && c.value("strFuncName", "") == "setBgColliderAction")
            for (const auto& a : c.value("strArrArg", nlohmann::json::array()))
                out.insert(a.get<std::string>());
    // Goes down through the children, since the buttons may sit at any depth. The set keeps a name
    // once even if several buttons send it.
    for (const auto& child : object.value("children", nlohmann::json::array())) spotsIn(child, out);
}

}  // namespace

// A spot the stage's search table lacks would leave the player with grey buttons and no talk;
// a table entry no picture carries is a route nobody can take.
TEST(RouteCheck, StageOneSearchesEverySpotOfItsPlacesAndNothingElse) {
    // Spots are gathered from the item pictures as well as the backgrounds, because a picked-up
    // item can have places to search of its own.
    std::set<std::string> spots;
    for (const char* path :
         {"Bg_still/Bg01", "Bg_still/Bg02", "Bg_still/Bg03", "Item/Item1", "Item/Item2"})
        spotsIn(
            nlohmann::json::parse(readFile(sourceDir() + "/assets/Resources/" + path + ".json")),
            spots);
    std::set<std::string> table;
    for (const Stg1::SearchRow& r : Stg1::searchTable()) table.insert(r.spot);
    // Equality checks both directions at once: a button without a table row and a table row
    // without a button both fail.
    EXPECT_EQ(spots, table);
}

// With endsMustBeRouted a plain end needs an entry in routedEnds. Row 1 has one, row 4 leaves
// through "StgEnd", but the talk from row 2 steps to row 3 and stops there with nothing to follow.
TEST(RouteCheck, ATrialsTalkEndsOnlyWhereTheStageLeadsOn) {
    const MyLib::CsvGrid table = fixture({"a||", "b||Next", "c||", "d||StgEnd"});
    routecheck::StageRoutes routes;
    routes.stageTable = "stgT";
    routes.stageTalks = {1, 2, 4};
    routes.endsMustBeRouted = true;
    routes.routedEnds = {1};
    EXPECT_EQ(
        texts(routecheck::checkStage(table, routes)),
        std::vector<std::string>{
            "stgT row 3: the talk from row 2 ends where the stage starts nothing: no way on"});
    // Every row is a save point here, so a resume is checked along with the talks.
    const MyLib::CsvGrid saved = fixture({"a|1|", "b|1|Next", "c|1|"});
    routes.stageTalks = {1, 2};
    routes.savePoints = {1, 2, 3};
    routes.routedEnds = {1, 3};
    EXPECT_EQ(texts(routecheck::checkStage(saved, routes)), std::vector<std::string>{})
        << "a routed end is a way on from a save point too";
    // With row 3 no longer routed, the same row is reported twice: once for the talk that comes
    // from row 2 and once for a resume that would start there.
    routes.routedEnds = {1};
    EXPECT_EQ(texts(routecheck::checkStage(saved, routes)),
              (std::vector<std::string>{
                  "stgT row 3: the talk from row 2 ends where the stage starts nothing: no way on",
                  "stgT row 3: a save point that ends its talk: a resume here has no way on"}));
}

// A "Next" into a talk start only where the stage plays the two as one; a save flag never on a
// row whose end the stage acts on.
TEST(RouteCheck, JoinedTalksAndActedEndsFollowTheStagesLists) {
    // joined lists rows whose "Next" may lead into another talk's start, acted lists rows whose
    // end the stage reacts to, and saves the save points.
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::vector<int> talks, joined, acted, saves;
        std::vector<std::string> findings;
    };
    // An unlisted step is reported from both sides, by the talk that runs on and by the start it
    // runs into. With three rows the talk from 1 passes row 2 and is caught at row 3. The lists
    // are held to the table too: a joined row needs its "Next" and a start after it, and an acted
    // row must really end a talk.
    const Case cases[] = {
        {"a listed step into the next talk", {"a||Next", "b||"}, {1, 2}, {1}, {}, {}, {}},
        {"an unlisted one",
         {"a||Next", "b||"},
         {1, 2},
         {},
         {},
         {},
         {"stgT row 2: the talk from row 1 runs into another entry row",
          "stgT row 2: the code starts a talk here, but the row before steps into it"}},
        {"a talk that runs on into a later start",
         {"a||Next", "b||Next", "c||"},
         {1, 3},
         {},
         {},
         {},
         {"stgT row 3: the talk from row 1 runs into another entry row",
          "stgT row 3: the code starts a talk here, but the row before steps into it"}},
        {"listed, but no Next there",
         {"a||", "b||"},
         {1, 2},
         {1},
         {},
         {},
         {"stgT row 1: listed as stepping into the talk on the next row, but it does not: no "
          "\"Next\" here or no talk starts there"}},
        {"listed, but no talk starts after it",
         {"a||Next", "b||"},
         {1},
         {1},
         {},
         {},
         {"stgT row 1: listed as stepping into the talk on the next row, but it does not: no "
          "\"Next\" here or no talk starts there"}},
        {"an acted end without a flag", {"a||Next", "b||"}, {1}, {}, {2}, {}, {}},
        {"an acted end with a flag",
         {"a||Next", "b|1|"},
         {1},
         {},
         {2},
         {2},
         {"stgT row 2: a save flag on a row whose end the stage acts on: a resume here waits and "
          "skips it"}},
        {"an acted row that ends no talk",
         {"a||Next", "b||"},
         {1},
         {},
         {1},
         {},
         {"stgT row 1: the stage acts on the end of this row, but no talk ends here"}},
    };
    // Findings must match the case exactly, so the first case and the acted end without a flag
    // also prove that listed rows raise no complaint.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        routecheck::StageRoutes routes;
        routes.stageTable = "stgT";
        routes.stageTalks = c.talks;
        routes.nextIntoTalkStart = c.joined;
        routes.actedEnds = c.acted;
        routes.savePoints = c.saves;
        EXPECT_EQ(texts(routecheck::checkStage(fixture(c.rows), routes)), c.findings);
    }
}

// Does for stage three what the two stage-one tests do apart: the spots of the four backgrounds
// must equal the search table, and each step needs a thought at each place.
TEST(RouteCheck, StageThreeSearchesEverySpotOfItsPlacesAndThinksEverywhereAtEachStep) {
    std::set<std::string> spots;
    for (const char* path : {"Bg_still/Bg01", "Bg_still/Bg02", "Bg_still/Bg03", "Bg_still/Bg04"})
        spotsIn(
            nlohmann::json::parse(readFile(sourceDir() + "/assets/Resources/" + path + ".json")),
            spots);
    std::set<std::string> table;
    for (const Stg3::SearchRow& r : Stg3::searchTable()) table.insert(r.spot);
    EXPECT_EQ(spots, table);

    const Stg3 stage;
    // Two steps at four places make eight pairs. One table entry with place 0 can cover the four
    // places of its step.
    for (int step : {1, 2})
        for (int place : {Stg3::kClassroom, Stg3::kCorridor, Stg3::kGym, Stg3::kLibrary}) {
            const bool found = std::any_of(
                stage.thinkTable.begin(), stage.thinkTable.end(), [&](const ThinkEntry& e) {
                    return e.step == step && (e.place == 0 || e.place == place);
                });
            EXPECT_TRUE(found) << "Step" << step << " at place " << place;
        }
}
