/*
 * Drives the opening from a table of text rows, one row per tap. ctrlOpText checks the row, hands
 * its text to the OpTypingText component and binds the tap area to what comes next; the typewriter
 * shows that area once the line is complete. A tap then calls setNextOpText, which fades and
 * returns to ctrlOpText after a delay, or setEndOpText on the last row. Bad rows and bad arguments
 * also lead to finishOpening, which fades everything and loads the Game scene.
 */
#include "scenes/Opening.h"

#include <string>

#include "platform/core/World.h"
#include "platform/ui/AlphaTween.h"
#include "platform/ui/Label.h"
#include "scenes/OpTypingText.h"
#include "scenes/SceneFlow.h"
#include "services/lib/MyMethod.h"

namespace {

constexpr const char* kMusic = "saiban";
constexpr const char* kButtonSound = "button";
constexpr const char* kTyperManager = "TyperManager";
constexpr const char* kNextWord = "Next";
constexpr platform::Color32 kRed{255, 0, 0, 255};
constexpr platform::Color32 kWhite{255, 255, 255, 255};
constexpr unsigned char kOpaque = 255;

using Target = MyLib::MyDT::EnumBtnTarget;

}  // namespace

// setNextOpText and setEndOpText are bound to the tap area by these strings in bindTap, and the
// routines are started by theirs, so a renamed entry has to change in both places.
const platform::MessageTable& Opening::messages() {
    static const platform::MessageTable table =
        platform::MessageTable(&Component::messages())
            .method("setNextOpText", &Opening::setNextOpText)
            .method("setEndOpText", &Opening::setEndOpText)
            .method("resetAlpha", &Opening::resetAlpha)
            .routine("scOpningText", &Opening::scOpningText)
            .routine("scTweenAlpha", &Opening::scTweenAlpha)
            .routine("scChgScene", &Opening::scChgScene);
    return table;
}

void Opening::start() {
    SceneFlow::registerSound(kMusic, enumSoundType::BGM, kMusicVolume, true);
    SceneFlow::registerSound(kButtonSound, enumSoundType::SE, kButtonVolume, false);
    SceneFlow::play(kMusic);

    if (platform::SceneObject* label = world().find(OpTypingText::kLabelName))
        twAlphaText = label->getComponent<platform::AlphaTween>();
    if (!twAlphaText)
        world().log().error(
            "Opening: \"OpTextLabel\" has no alpha tween; lines change without a fade");

    // The routine may start before the table is loaded because it waits 1 s first, and setCsvData
    // finishes within this same call.
    startRoutine("scOpningText");
    setCsvData();
}

void Opening::setCsvData() {
    taOpCsvFile = world().resources().loadText(kTablePath);
    if (!taOpCsvFile) {
        world().log().error(
            "Opening: the opening table \"CSV/Opening\" is missing; the game follows at once");
        // With an empty grid the first row is out of range, so ctrlOpText ends the opening when
        // the first delay is over.
        strOpLoadText = MyLib::CsvGrid();
        return;
    }
    strOpLoadText = MyLib::MyCSV::CSVLoad(*taOpCsvFile, world().log());
}

platform::Routine Opening::scOpningText() {
    co_await platform::waitSeconds(kFirstLineDelay);
    ctrlOpText(kFirstRow);
}

void Opening::ctrlOpText(int n) {
    // Row 0 is not shown. In a table of 5 rows, rows 1 to 4 are accepted and 5 ends the opening.
    if (n < kFirstRow || n >= strOpLoadText.rows()) {
        world().log().error("Opening: the opening table has no row " + std::to_string(n) +
                            "; the opening ends");
        finishOpening();
        return;
    }
    // Written back into the grid, so showing the row again finds no "@" left.
    strOpLoadText.replaceInCell(n, kTextColumn, '@', '\n');
    setTypeingText(n, strOpLoadText);
    // True here means an earlier line is still running and the call above could only hurry it, so
    // colour and tap binding must stay those of that line. A row handed over just now does not
    // count yet, because bAnimeStatus turns true with its first character in a later update.
    if (typing()) return;
    setFontColor(strOpLoadText.at(n, kColourColumn));
    bindTap(n, strOpLoadText.at(n, kControlColumn));
    // A row without text has nothing to type, so nothing would ever show the tap area.
    OpTypingText* tt = ttOpTypingText.get();
    if (tt && tt->strMessageText.empty()) SceneFlow::setActive(goTap, true);
}

void Opening::setTypeingText(int n, MyLib::CsvGrid& grid) {
    OpTypingText* tt = typewriter();
    if (!tt) return;
    if (!tt->bAnimeStatus) {
        // Set before setTypeSpeed, which clears it again for rows marked High or Low. Only rows at
        // the normal speed can be hurried from here.
        bChangeSpeed = true;
        setTypeSpeed(grid.at(n, kSpeedColumn));
        if (platform::Label* label = uilOpText.get()) label->setText("");
        showTextForNewRow();
        const std::optional<std::string> text = grid.str(n, kTextColumn);
        if (!text)
            world().log().error("Opening: row " + std::to_string(n) +
                                " of the opening table has no text");
        // Filling strMessageText is what starts the typewriter on its next update. A missing text
        // becomes an empty one, which ctrlOpText answers by showing the tap area itself.
        tt->strMessageText = text.value_or("");
    } else if (bChangeSpeed) {
        tt->fIntervalQ = kHurryInterval;
    }
}

// The comparison is exact, so another spelling such as "high" gets the normal 0.1 s and stays open
// to hurrying.
void Opening::setTypeSpeed(MyLib::Cell speed) {
    OpTypingText* tt = ttOpTypingText.get();
    float interval = kNormalInterval;
    if (speed == "High") {
        interval = kHighInterval;
        bChangeSpeed = false;
    } else if (speed == "Low") {
        interval = kLowInterval;
        bChangeSpeed = false;
    }
    if (tt) tt->fIntervalQ = interval;
}

void Opening::setFontColor(MyLib::Cell colour) {
    platform::Label* label = uilOpText.get();
    if (!label) return;
    if (colour == "1")
        label->setColor(kRed);
    else if (colour == "2")
        label->setColor(kWhite);
}

void Opening::showTextForNewRow() {
    // The fade between two rows may have left the text at zero; a row starts with the tween
    // stopped at its start, and one that fades in is played, so every row comes up readable.
    if (platform::AlphaTween* tween = twAlphaText.get()) {
        // Stopped before it is rewound, so a fade still running from the last tap cannot go on
        // dimming the new row. A tween from 1 to 0 then rests at 1, while one from 0 to 1 is
        // played up.
        tween->setEnabled(false);
        tween->rewind();
        if (tween->from() < tween->to()) tween->playForward();
    }
    if (platform::Label* label = uilOpText.get()) {
        platform::Color32 c = label->color();
        c.a = kOpaque;  // the colour itself stays the row before's
        label->setColor(c);
    }
}

// Replaces what the tap area does, before the area is shown for this row. Every control value
// except a usable Next falls through to the end binding, so a faulty table ends the opening
// instead of stopping it.
void Opening::bindTap(int n, MyLib::Cell control) {
    platform::SceneObject* tap = goTap.get();
    if (!tap) {
        world().log().error("Opening: no tap area; the opening cannot go on");
        return;
    }
    if (control == kNextWord) {
        // In a table of 5 rows, row 3 with Next binds "4", while row 4 with Next has no successor
        // and is treated as the last line.
        if (n + 1 < strOpLoadText.rows()) {
            MyLib::MyMethod::setBm(tap, "setNextOpText", Target::SceneManager,
                                   platform::Args{std::to_string(n + 1)}, false);
            return;
        }
        world().log().error("Opening: row " + std::to_string(n) +
                            " says Next but the table ends there; it is the last line");
    } else if (!control) {
        // The reader drops an empty last field: without this the old binding would show this
        // row again on every tap.
        world().log().error("Opening: row " + std::to_string(n) +
                            " has no control word; it is the last line");
    } else if (!control->empty()) {
        world().log().error("Opening: row " + std::to_string(n) +
                            " has the unknown control word \"" + std::string(*control) +
                            "\"; it is the last line");
    }
    // An empty control word reaches this without an error, as it is the normal mark of the last
    // line. setEndOpText does not read the two arguments.
    MyLib::MyMethod::setBm(tap, "setEndOpText", Target::SceneManager,
                           platform::Args{std::to_string(n), "0"}, false);
}

void Opening::setNextOpText(const platform::Args& strArrArg) {
    SceneFlow::play(kButtonSound);
    // Hidden at once, so a second tap cannot queue another row during the 1 s before scTweenAlpha
    // shows the next one.
    SceneFlow::setActive(goTap, false);
    if (platform::AlphaTween* tween = twAlphaText.get()) tween->playForward();
    // The row number travels as text in the tap binding. An empty argument list and text that does
    // not parse both give no value and end the opening.
    const std::optional<int> row =
        strArrArg.empty() ? std::nullopt : SceneFlow::parseInt(strArrArg[0]);
    if (!row) {
        world().log().error("setNextOpText: the argument is not a row number; the opening ends");
        finishOpening();
        return;
    }
    startRoutine("scTweenAlpha", *row);
}

platform::Routine Opening::scTweenAlpha(int row) {
    co_await platform::waitSeconds(kNextLineDelay);
    ctrlOpText(row);
}

void Opening::setEndOpText(const platform::Args& /*strArrArg*/) {
    SceneFlow::play(kButtonSound);
    // A tap while text is still being typed only speeds it up; the opening ends on a tap after the
    // line is done. The pointer is used unchecked below because typing() is true only when the
    // typewriter exists.
    if (typing()) {
        ttOpTypingText->fIntervalQ = kHurryInterval;  // whatever the line's speed
        return;
    }
    finishOpening();
}

void Opening::finishOpening() {
    // Several paths can arrive here, and this latch keeps a later one from starting a second
    // scChgScene. It is not cleared again.
    if (finishing_) return;
    finishing_ = true;
    SceneFlow::setActive(goTyperText, false);
    SceneFlow::setActive(goTap, false);
    if (platform::AlphaTween* tween = twAlphaText.get()) {
        // The text fade gets the same 3 s as the music fade and the wait in scChgScene, so the
        // three end together.
        tween->setDuration(kEndFadeSeconds);
        tween->playForward();
    }
    startRoutine("scChgScene");
    ttOpTypingText.reset();
}

platform::Routine Opening::scChgScene() {
    SceneFlow::fadeOut(kMusic, kEndFadeSeconds);
    co_await platform::waitSeconds(kEndFadeSeconds);
    // The sounds are destroyed after the wait; doing it earlier would cut the music fade short.
    SceneFlow::destroyAllSounds();
    SceneFlow::changeScene(world(), SceneFlow::kGameScene);
}

// The white used here is fully opaque, so this restores the alpha but also replaces a red set by
// setFontColor.
void Opening::resetAlpha() {
    if (platform::SceneObject* label = world().find(OpTypingText::kLabelName))
        if (auto* l = label->getComponent<platform::Label>()) l->setColor(kWhite);
}

// Finds the typewriter on first use and keeps the reference for later rows. Its object is switched
// on before the search. A failed search is not remembered, so the next row tries again and logs
// again.
OpTypingText* Opening::typewriter() {
    if (!ttOpTypingText) {
        SceneFlow::setActive(goTyperText, true);
        if (platform::SceneObject* typer = world().find(kTyperManager))
            ttOpTypingText = typer->getComponent<OpTypingText>();
        if (!ttOpTypingText)
            world().log().error("Opening: no OpTypingText on \"TyperManager\"; nothing is typed");
    }
    return ttOpTypingText.get();
}

// True from the first character until one interval after the last, when the typewriter empties
// itself. It is false without a typewriter, including after finishOpening has dropped the
// reference.
bool Opening::typing() const {
    const OpTypingText* tt = ttOpTypingText.get();
    return tt && tt->bAnimeStatus;
}
