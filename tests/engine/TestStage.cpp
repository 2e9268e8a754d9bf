/*
 * Turns the hooks a stage receives into lines of text, so a test can check what arrived, with
 * which arguments and in what order. The hooks format their arguments and pass the line to note,
 * which appends it to the journal that count and has search. The routines write their first line
 * before they wait, so a started routine shows up even when its time never runs out.
 */
#include "TestStage.h"

#include <algorithm>

// Built once, on the first call, on top of StgBase's table, adding only the routine that StgBase
// lacks.
const platform::MessageTable& TestStage::messages() {
    static const platform::MessageTable table =
        platform::MessageTable(&StgBase::messages())
            .routine("scOwnRoutine", &TestStage::scOwnRoutine);
    return table;
}

int TestStage::count(const std::string& prefix) const {
    // rfind from position 0 matches only at the start: "setPlace" counts "setPlace(3)", and an
    // empty prefix counts every line.
    return static_cast<int>(
        std::count_if(journal.begin(), journal.end(),
                      [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

bool TestStage::has(const std::string& line) const {
    return std::find(journal.begin(), journal.end(), line) != journal.end();
}

void TestStage::StartStg() {
    note("StartStg");
    // Row 0 means no talk. The row starts before the callback, so the callback's effects come
    // after it.
    if (startRow > 0) ctrlTalk(startRow);
    if (onStartStg) onStartStg(*this);
}

platform::Routine TestStage::scMoveStg(float f) {
    // Three characters are kept, so 0.5 reads "0.5" but 12.5 would read "12.". iNowBg is read
    // before the wait.
    note("scMoveStg(" + std::to_string(f).substr(0, 3) + ") iNowBg " + std::to_string(iNowBg));
    co_await platform::waitSeconds(f);
    bHoldButtons = false;  // arrived
    note("scMoveStg done");
}

void TestStage::chkItemUsePossible() {
    note("chkItemUsePossible");
}
void TestStage::setFileMenuOpt() {
    note("setFileMenuOpt");
}
void TestStage::setNextTalkOption(int i) {
    note("setNextTalkOption(" + std::to_string(i) + ")");
}
void TestStage::setQuestionMenuOption(int i) {
    note("setQuestionMenuOption(" + std::to_string(i) + ")");
}

void TestStage::setEndTalkOption(const Args& a) {
    std::string line = "setEndTalkOption(";
    // The comma goes before every entry but the first: a and b give "a,b", and no entries give
    // empty brackets.
    for (size_t i = 0; i < a.size(); ++i) line += (i ? "," : "") + a[i];
    note(line + ")");
}

void TestStage::setTalkSave(Cell str, int i) {
    // Quotes keep an empty string apart from a missing one, which is written as absent.
    note("setTalkSave(" + (str ? "\"" + std::string(*str) + "\"" : std::string("absent")) + "," +
         std::to_string(i) + ")");
}

void TestStage::setPlace(int i) {
    note("setPlace(" + std::to_string(i) + ")");
}
void TestStage::resetTalkSave() {
    note("resetTalkSave");
}
void TestStage::setGameOver(const std::string& str) {
    note("setGameOver(" + str + ")");
}

platform::Routine TestStage::scGameOver(float f) {
    note("own scGameOver");
    co_await platform::waitSeconds(f);
}

void TestStage::chkQuestionCheckPanel() {
    note("chkQuestionCheckPanel");
}
void TestStage::chkItemSelected() {
    note("chkItemSelected");
}

platform::Routine TestStage::scOwnRoutine(float f) {
    note("scOwnRoutine");
    co_await platform::waitSeconds(f);
}
