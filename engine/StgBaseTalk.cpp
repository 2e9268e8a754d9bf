// The talk engine over the stage table, and the driver all three talk engines share: a row is
// typed, its columns presented, and the talk window's tap area bound to the next step by the
// row's control word (column 6), each word one entry of its kind's table of steps.
#include <array>
#include <span>
#include <string>
#include <utility>

#include "engine/GameManager.h"
#include "engine/ScriptRow.h"
#include "engine/ScriptWords.h"
#include "engine/StgBase.h"
#include "engine/TalkRow.h"
#include "engine/TypingText.h"
#include "platform/core/World.h"
#include "platform/ui/AlphaTween.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Label.h"
#include "platform/ui/Sprite.h"
#include "services/PPManager.h"
#include "services/lib/MyMethod.h"

namespace {

using namespace ScriptColumn;
namespace ctl = ScriptWords::Control;
namespace speed = ScriptWords::Speed;

// Seconds per character.
constexpr float kHurryInterval = 0.01f;
constexpr float kHighInterval = 0.05f;
constexpr float kNormalInterval = 0.1f;
constexpr float kLowInterval = 0.2f;

constexpr platform::Color32 kTextColour{255, 255, 255, 255};
constexpr platform::Color32 kOutlineColour{0, 0, 0, 255};

using Target = MyLib::MyDT::EnumBtnTarget;

void setActive(platform::SceneObject* o, bool active) {
    if (o) o->setActive(active);
}

void enableSpriteAndTween(platform::SceneObject& o, bool on) {
    if (auto* sprite = o.getComponent<platform::Sprite>()) sprite->setEnabled(on);
    if (auto* tween = o.getComponent<platform::AlphaTween>()) tween->setEnabled(on);
}

// True from a line's first visible character until textshow ends the line. A line just handed over
// does not count yet; lineWaiting covers that gap.
bool typing(const StgBase& s) {
    const TypingText* tt = s.ttTypingText.get();
    return tt && tt->bAnimeStatus;
}

// A line handed to the typewriter that has not shown its first character yet.
bool lineWaiting(StgBase& s) {
    const TypingText* tt = s.ttTypingText.get();
    return tt && !tt->bAnimeStatus && !tt->strMessageText.empty();
}

// Without a GameManager nothing is bound. The method travels as a string the compiler cannot
// check; for the stage table it has to match a name registered in addTalkMessages.
void bindTap(StgBase& s, const char* method, platform::Args args) {
    if (GameManager* g = s.GC_GameManager.get())
        MyLib::MyMethod::setBm(g->C_TalkObj.goTap.get(), std::string(method), Target::SceneManager,
                               std::move(args), false);
}

// Gives a pointer into the kind's own table, or null when the word has no step in the phase asked
// for: a kNext row yields null with insteadOfLine true and the bindNext entry with false.
const TalkKind::Step* stepFor(const TalkKind& kind, const RowCells& cells, bool insteadOfLine) {
    for (const TalkKind::Step& step : kind.steps)
        if (step.insteadOfLine == insteadOfLine && cells.is(kColControl, step.word)) return &step;
    return nullptr;
}

// What a typed line shows around its text, in this order.
void presentLine(StgBase& s, const TalkKind& kind, const RowCells& cells, int row) {
    s.setSeAudio(cells[kColSound]);
    if (kind.music) s.setBGM(cells[kColMusic]);
    talkrow::presentSpeaker(s, cells);
    if (kind.save) s.setTalkSave(cells[kColSave], row);
    s.setStill(cells[kColStill]);
    s.setBg(cells[kColBg]);
    s.setEffect(cells[kColEffect]);
}

// ---- the stage table's control words

void questionRow(StgBase& s, const TalkKind&, const RowCells& cells, int row) {
    // show returns straight after this step, so presentLine never runs for the row: sound, save
    // and speaker have to be handled here, and the music, still, background and effect columns go
    // unread.
    s.setSeAudio(cells[kColSound]);
    s.setTalkSave(cells[kColSave], row);
    talkrow::presentSpeaker(s, cells);
    s.setQuestionMenu(row);
}

void presentRow(StgBase& s, const TalkKind&, const RowCells& cells, int row) {
    s.bTeijiMode = true;
    s.setSeAudio(cells[kColSound]);
    s.setTalkSave(cells[kColSave], row);
    talkrow::presentSpeaker(s, cells);
    talkrow::openPresentStep(s, cells);
}

void contradictionRow(StgBase& s, const TalkKind&, const RowCells&, int) {
    s.setWrongModeStart();
}

// Runs as soon as the line is handed to the typewriter, not on a tap: no character is out yet when
// setEndStg is called. The same holds for the ending and game-over steps.
void stageEndRow(StgBase& s, const TalkKind&, const RowCells&, int) {
    s.setEndStg();
}

void endingRow(StgBase& s, const TalkKind&, const RowCells&, int) {
    s.startEnding();
}

void gameOverRow(StgBase& s, const TalkKind&, const RowCells&, int) {
    s.setAllNotActive(true);
    s.startRoutine("scStartGameOver");
}

constexpr TalkKind::Step kStageSteps[] = {
    {ctl::kQuestion, true, questionRow},
    {ctl::kPresent, true, presentRow},
    {ctl::kContradiction, true, contradictionRow},
    {ctl::kNext, false, talkrow::bindNext},
    {ctl::kEnd, false, talkrow::bindEnd},
    {ctl::kStageEnd, false, stageEndRow},
    {ctl::kEnding, false, endingRow},
    {ctl::kGameOver, false, gameOverRow},
};

// Checked at build time because a word without a step is quiet at run time: show would find
// nothing to run and leave the tap on its previous step.
static_assert(ScriptWords::oneEntryPerWord(kStageSteps, ScriptWords::kControlWords));

// The two method names end up in the tap binding, so renaming either means changing
// addTalkMessages as well.
const TalkKind kStageTalk{"ctrlTalk", "setNextTalk", "setEndTalk", true, true, kStageSteps};

// ---- column 9

struct SpeedWord {
    std::string_view word;
    void (*apply)(StgBase& s, TypingText& tt);
};

// With any of these flags set, the typewriter hides the tap area while the line types. The three
// pace words also clear bChangeSpeed, which stops setTypeingText from hurrying the line; kStageEnd
// leaves it true, and its bStgEnd is not reset when the line ends.
constexpr SpeedWord kSpeedSteps[] = {
    {speed::kHigh,
     [](StgBase& s, TypingText& tt) {
         tt.fIntervalQ = kHighInterval;
         tt.bHighSpeed = true;
         s.bChangeSpeed = false;
     }},
    {speed::kLow,
     [](StgBase& s, TypingText& tt) {
         tt.fIntervalQ = kLowInterval;
         tt.bLowSpeed = true;
         s.bChangeSpeed = false;
     }},
    {speed::kNormal,
     [](StgBase& s, TypingText& tt) {
         // No interval here, since setTypeSpeed has already set kNormalInterval. The word still
         // differs from an absent one: setTypeingText will not hurry the line.
         tt.bNormalSpeed = true;
         s.bChangeSpeed = false;
     }},
    {speed::kStageEnd, [](StgBase&, TypingText& tt) { tt.bStgEnd = true; }},
};
static_assert(ScriptWords::oneEntryPerWord(kSpeedSteps, ScriptWords::kSpeedWords));

}  // namespace

void StgBase::addTalkMessages(platform::MessageTable& table) {
    // ctrlTalk is overloaded; the cast picks the version that takes a button's arguments.
    table.method("ctrlTalk", static_cast<void (StgBase::*)(const Args&)>(&StgBase::ctrlTalk))
        .method("setNextTalk", &StgBase::setNextTalk)
        .method("setEndTalk", &StgBase::setEndTalk)
        .method("setEndTalkNonSE", &StgBase::setEndTalkNonSE);
}

// ---- the one driver of a row in an open talk window
// ------------------------------------------------------

void talkrow::show(StgBase& s, const TalkKind& kind, MyLib::CsvGrid& grid, int row) {
    const RowCells cells(grid, row);
    // Skipped while a line types, so that a tap then only hurries it. Say row 5 is typing and its
    // tap is bound to row 6, a question: the first tap arrives here with row 6, falls through to
    // setTypeingText and speeds up row 5; the binding stays, and a tap after the line has ended
    // opens the question.
    if (!typing(s))
        if (const TalkKind::Step* step = stepFor(kind, cells, true)) {
            // A line handed out just before (a quick second tap, or code on the same frame)
            // would type on in the hidden window and keep the typewriter busy for ever, so that
            // every later row only hurried it: it goes, as a quick tap replaces any line.
            if (lineWaiting(s)) s.ttTypingText->strMessageText.clear();
            step->run(s, kind, cells, row);
            return;
        }
    // Either hands over a new line, which leaves bAnimeStatus false until its first character, or
    // finds one already typing and leaves it in place. The test after it tells the two apart.
    s.setTypeingText(row, grid);
    if (typing(s)) return;  // only hurried: nothing presented, nothing bound
    presentLine(s, kind, cells, row);
    if (typing(s)) return;
    if (!cells[kColControl]) {
        // The last row of a talk must end with an empty word: an absent one would bind nothing
        // and leave the tap on the previous step.
        s.world().log().error(std::string(kind.name) + ": row " + std::to_string(row) +
                              " has no control word (column 6 absent); the tap keeps its "
                              "previous step");
        return;
    }
    if (const TalkKind::Step* step = stepFor(kind, cells, false)) step->run(s, kind, cells, row);
}

// Row 7 binds "8". Whether that row exists is not checked here; for the stage table, ctrlTalk
// checks it when the tap comes.
void talkrow::bindNext(StgBase& s, const TalkKind& kind, const RowCells&, int row) {
    bindTap(s, kind.nextMethod, {std::to_string(row + 1)});
}

// setEndTalk does not read these two arguments itself; it passes them on to setEndTalkOption.
void talkrow::bindEnd(StgBase& s, const TalkKind& kind, const RowCells&, int row) {
    bindTap(s, kind.endMethod, {std::to_string(row), "0"});
}

void talkrow::presentSpeaker(StgBase& s, const RowCells& cells) {
    s.setTalkCharaSetting(cells[kColSpeaker], cells[kColSpeaker2]);
    s.setFace(cells[kColFace]);
    s.setHand(cells[kColHand]);
    s.setPose(cells[kColPose]);
}

void talkrow::openPresentStep(StgBase& s, const RowCells& cells) {
    platform::World& w = s.world();
    if (GameManager* g = s.GC_GameManager.get()) setActive(g->C_TalkObj.goParrent.get(), false);
    if (platform::SceneObject* prompt = w.find("FileSelectMessage"))
        enableSpriteAndTween(*prompt, true);
    else
        w.log().error("present step: the scene has no \"FileSelectMessage\"");
    // Has to come before the search for "QuestionText", which is expected in the opened file.
    s.setFileMenu();
    if (cells.is(kColPersonFirst, "1")) {
        s.bPersonFirstForTeiji = true;
        s.setPersonActive();
    }
    // An absent cell keeps the text the label already has; a cell that is present but empty clears
    // it.
    if (const StgBase::Cell prompt = cells[kColPrompt]) {
        platform::SceneObject* question = w.find("QuestionText");
        platform::Label* label = question ? question->getComponent<platform::Label>() : nullptr;
        if (label)
            label->setText(std::string(*prompt));
        else
            w.log().error("present step: the open file has no label \"QuestionText\"");
    }
    s.chkItemSelected();
    if (platform::SceneObject* reset = w.find("FileReset")) {
        if (auto* sprite = reset->getComponent<platform::Sprite>()) sprite->setEnabled(false);
        if (auto* collider = reset->getComponent<platform::BoxCollider>())
            collider->setEnabled(false);
    }
}

// ---- the stage table
// --------------------------------------------------------------------------

void StgBase::ctrlTalk(int row, bool, bool) {
    bHoldButtons = false;  // the routine that waited for this talk is done
    GameManager* g = gm();
    if (!g) {
        world().log().error("ctrlTalk: the stage has no GameManager on its object");
        return;
    }
    // Checked before the window opens, so a bad row leaves the screen as it was.
    if (!stageRowExists(row)) return;
    openTalkWindow(*g);
    // Changes the loaded table itself: "a@b" becomes two lines in the cell, and a second visit to
    // the row finds no mark left.
    strStgLoadText.replaceInCell(row, kColText, TypingText::kLineBreakMark, '\n');
    if (!findTypewriter(*g)) return;
    talkrow::show(*this, kStageTalk, strStgLoadText, row);
}

bool StgBase::stageRowExists(int row) const {
    // Row 0 is the header; a row past the end is a routing fault in the stage or its table.
    if (row >= 1 && row < strStgLoadText.rows()) return true;
    world().log().error("ctrlTalk: row " + std::to_string(row) + " is not in the stage table \"" +
                        (taStgCsvFile ? taStgCsvFile->name : std::string("(not loaded)")) + "\" (" +
                        std::to_string(strStgLoadText.rows()) + " rows); nothing shown");
    return false;
}

// Runs for every row shown, not just a talk's first, so each step here must bear repeating. The ad
// panel comes back in setEndTalk.
void StgBase::openTalkWindow(GameManager& g) {
    if (platform::SceneObject* ad = g.goAdPanel.get(); ad && ad->activeSelf()) ad->setActive(false);
    if (bSearchMode) setActive(g.goSearchFrame.get(), false);
    if (platform::SceneObject* bubble = goCharaComment.get()) enableSpriteAndTween(*bubble, false);
    setActive(g.C_TalkObj.goParrent.get(), true);
    setMaskCollider(true);
    setMaskDepth(kMaskDepthTalk);
}

bool StgBase::findTypewriter(GameManager& g) {
    // A handle that is set stands for a TyperManager already switched on. setEndTalk undoes both
    // together, so the first row of the next talk takes the long way again.
    if (ttTypingText) return true;
    platform::SceneObject* typer = g.TyperManager.get();
    setActive(typer, true);
    ttTypingText = typer ? typer->getComponent<TypingText>() : nullptr;
    if (ttTypingText) return true;
    world().log().error("ctrlTalk: GameManager.TyperManager carries no TypingText; nothing typed");
    return false;
}

void StgBase::ctrlTalk(const Args& strArrArg) {
    if (const std::optional<int> row = argNumber(strArrArg, 0))
        ctrlTalk(*row);
    else
        world().log().error("ctrlTalk: the button's argument 0 is not a row number");
}

void StgBase::setNextTalk(const Args& strArrArg) {
    const std::optional<int> next = argNumber(strArrArg, 0);
    if (!next) {
        world().log().error("setNextTalk: argument 0 is not a row number; the tap does nothing");
        return;
    }
    // A tap during typing skips the sound and the option but still reaches ctrlTalk below, where
    // it hurries the line. During item selection the tap does nothing at all.
    if (!isTyping() && !bZmItemSelect) {
        playSound("button");
        setNextTalkOption(*next);
    }
    if (bZmItemSelect) return;
    // The line on screen may finish first; the tap after it then leads to the game over instead of
    // the next row. Once bGameOverTextStart is set, rows advance normally again.
    if (bDead && !bGameOverTextStart && !isTyping())
        setGameOver("2");
    else
        ctrlTalk(*next);
}

void StgBase::setEndTalk(const Args& strArrArg) {
    if (TypingText* tt = ttTypingText.get(); tt && tt->bAnimeStatus) {
        // At 60 frames a second each frame lasts about 0.017 s, more than this interval, so one
        // character appears per frame: 30 remaining characters take half a second. The talk stays
        // open until another tap.
        tt->fIntervalQ = kHurryInterval;
        return;
    }
    GameManager* g = gm();
    if (g) {
        setActive(g->TyperManager.get(), false);
        setActive(g->goAdPanel.get(), true);
    }
    playSound("button");
    setEndTalkOption(strArrArg);
    resetChara();
    if (goStill) resetStill();
    if (g)
        if (platform::Label* label = g->C_TalkObj.uilFullLabel.get()) {
            label->setColor(kTextColour);
            label->setOutlineColor(kOutlineColour);
        }
    if (!strLoadTalkFlg.empty()) {
        if (PPManager* pp = PPManager::instance())
            pp->setPPTalkedFlg(strLoadTalkFlg);
        else
            world().log().error("setEndTalk: no PPManager; the topic \"" + strLoadTalkFlg +
                                "\" is not saved");
    }
    // Must go with switching TyperManager off above: with the handle kept, findTypewriter would
    // return early and the next talk would have its typewriter still off.
    ttTypingText.reset();
}

// Hides the window without the rest of setEndTalk: no sound, no saved topic, and the typewriter
// handle is kept.
void StgBase::setEndTalkNonSE() {
    setInitTalk();
}

void StgBase::setInitTalk() {
    world().releaseUnusedAssets();
    if (GameManager* g = gm()) setActive(g->C_TalkObj.goParrent.get(), false);
}

void StgBase::setTypeingText(int row, MyLib::CsvGrid& grid) {
    TypingText* tt = ttTypingText.get();
    if (!tt) {
        world().log().error("setTypeingText: no typewriter; row " + std::to_string(row) +
                            " is not typed");
        return;
    }
    if (tt->bAnimeStatus) {
        if (bChangeSpeed) tt->fIntervalQ = kHurryInterval;
        return;
    }
    // Set before setTypeSpeed, because a pace word in the row may turn it off again.
    bChangeSpeed = true;
    setTypeSpeed(grid.at(row, kColSpeed));
    GameManager* g = gm();
    if (platform::Label* label = g ? g->C_TalkObj.uilFullLabel.get() : nullptr)
        label->setText(std::string());
    const MyLib::Cell text = grid.at(row, kColText);
    if (!text)
        world().log().error("setTypeingText: row " + std::to_string(row) +
                            " has no text (column 0 absent)");
    // Comes last, as a non-empty message is what starts the typewriter. An absent text leaves it
    // empty, so nothing animates and the next tap moves straight on.
    tt->strMessageText = text ? std::string(*text) : std::string();
}

void StgBase::setTypeSpeed(Cell word) {
    TypingText* tt = ttTypingText.get();
    if (!tt) return;
    // The default goes in first, so an absent or unlisted word types at 0.1 and can be hurried.
    tt->fIntervalQ = kNormalInterval;
    if (!word) return;
    for (const SpeedWord& w : kSpeedSteps)
        if (w.word == *word) return w.apply(*this, *tt);
}
