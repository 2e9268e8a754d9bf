// The talk engine over the stage table: a row is typed, its columns presented, and the talk
// window's tap area bound to the next step by the row's control word (column 6).
#include <array>
#include <string>

#include "engine/GameManager.h"
#include "engine/ScriptRow.h"
#include "engine/StgBase.h"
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

void enableSpriteAndTween(platform::World& world, const char* name, bool on) {
    platform::SceneObject* o = world.find(name);
    if (!o) return;
    if (auto* sprite = o->getComponent<platform::Sprite>()) sprite->setEnabled(on);
    if (auto* tween = o->getComponent<platform::AlphaTween>()) tween->setEnabled(on);
}

}  // namespace

void StgBase::addTalkMessages(platform::MessageTable& table) {
    table.method("ctrlTalk", static_cast<void (StgBase::*)(const Args&)>(&StgBase::ctrlTalk))
        .method("setNextTalk", &StgBase::setNextTalk)
        .method("setEndTalk", &StgBase::setEndTalk)
        .method("setEndTalkNonSE", &StgBase::setEndTalkNonSE);
}

void StgBase::ctrlTalk(int row, bool, bool) {
    bHoldButtons = false;  // the routine that waited for this talk is done
    GameManager* g = gm();
    if (!g) {
        world().log().error("ctrlTalk: the stage has no GameManager on its object");
        return;
    }
    // Row 0 is the header; a row past the end is a routing fault in the stage or its table.
    if (row < 1 || row >= strStgLoadText.rows()) {
        world().log().error(
            "ctrlTalk: row " + std::to_string(row) + " is not in the stage table \"" +
            (taStgCsvFile ? taStgCsvFile->name : std::string("(not loaded)")) + "\" (" +
            std::to_string(strStgLoadText.rows()) + " rows); nothing shown");
        return;
    }
    TalkObj& talk = g->C_TalkObj;

    if (platform::SceneObject* ad = g->goAdPanel.get(); ad && ad->activeSelf())
        ad->setActive(false);
    if (bSearchMode) setActive(g->goSearchFrame.get(), false);
    if (platform::SceneObject* bubble = goCharaComment.get()) {
        if (auto* sprite = bubble->getComponent<platform::Sprite>()) sprite->setEnabled(false);
        if (auto* tween = bubble->getComponent<platform::AlphaTween>()) tween->setEnabled(false);
    }

    setActive(talk.goParrent.get(), true);
    setMaskCollider(true);
    setMaskDepth(kMaskDepthTalk);

    strStgLoadText.replaceInCell(row, kColText, TypingText::kLineBreakMark, '\n');

    if (!ttTypingText) {
        platform::SceneObject* typer = g->TyperManager.get();
        setActive(typer, true);
        ttTypingText = typer ? typer->getComponent<TypingText>() : nullptr;
        if (!ttTypingText) {
            world().log().error(
                "ctrlTalk: GameManager.TyperManager carries no TypingText; nothing typed");
            return;
        }
    }

    const RowCells cells(strStgLoadText, row);
    const auto presentSpeaker = [&] {
        setTalkCharaSetting(cells[kColSpeaker], cells[kColSpeaker2]);
        setFace(cells[kColFace]);
        setHand(cells[kColHand]);
        setPose(cells[kColPose]);
    };

    if (cells.is(kColControl, "Question") && !isTyping()) {
        setSeAudio(cells[kColSound]);
        setTalkSave(cells[kColSave], row);
        presentSpeaker();
        setQuestionMenu(row);
        return;
    }
    if (cells.is(kColControl, "Teiji") && !isTyping()) {
        bTeijiMode = true;
        setSeAudio(cells[kColSound]);
        setTalkSave(cells[kColSave], row);
        presentSpeaker();
        setActive(talk.goParrent.get(), false);
        enableSpriteAndTween(world(), "FileSelectMessage", true);
        setFileMenu();
        if (cells.is(kColPersonFirst, "1")) {
            bPersonFirstForTeiji = true;
            setPersonActive();
        }
        if (const MyLib::Cell prompt = cells[kColPrompt]) {
            platform::SceneObject* q = world().find("QuestionText");
            if (auto* label = q ? q->getComponent<platform::Label>() : nullptr)
                label->setText(std::string(*prompt));
        }
        chkItemSelected();
        if (platform::SceneObject* reset = world().find("FileReset")) {
            if (auto* sprite = reset->getComponent<platform::Sprite>()) sprite->setEnabled(false);
            if (auto* collider = reset->getComponent<platform::BoxCollider>())
                collider->setEnabled(false);
        }
        return;
    }
    if (cells.is(kColControl, "Mujyun") && !isTyping()) {
        setWrongModeStart();
        return;
    }

    setTypeingText(row, strStgLoadText);
    if (isTyping()) return;  // only hurried: nothing presented, nothing bound

    setSeAudio(cells[kColSound]);
    setBGM(cells[kColMusic]);
    presentSpeaker();
    setTalkSave(cells[kColSave], row);
    setStill(cells[kColStill]);
    setBg(cells[kColBg]);
    setEffect(cells[kColEffect]);

    if (isTyping()) return;
    const MyLib::Cell control = cells[kColControl];
    if (!control) {
        // The last row of a talk must end with an empty word: an absent one would bind nothing
        // and leave the tap on the previous step.
        world().log().error(
            "ctrlTalk: row " + std::to_string(row) +
            " has no control word (column 6 absent); the tap keeps its previous step");
        return;
    }
    platform::SceneObject* tap = talk.goTap.get();
    if (*control == "Next") {
        MyLib::MyMethod::setBm(tap, std::string("setNextTalk"), Target::SceneManager,
                               Args{std::to_string(row + 1)}, false);
    } else if (control->empty()) {
        MyLib::MyMethod::setBm(tap, std::string("setEndTalk"), Target::SceneManager,
                               Args{std::to_string(row), "0"}, false);
    } else if (*control == "StgEnd") {
        setEndStg();
    } else if (*control == "Endding") {
        startEnding();
    } else if (*control == "GameOver") {
        setAllNotActive(true);
        startRoutine("scStartGameOver");
    }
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
    if (!isTyping() && !bZmItemSelect) {
        playSound("button");
        setNextTalkOption(*next);
    }
    if (bZmItemSelect) return;
    if (bDead && !bGameOverTextStart && !isTyping())
        setGameOver("2");
    else
        ctrlTalk(*next);
}

void StgBase::setEndTalk(const Args& strArrArg) {
    if (TypingText* tt = ttTypingText.get(); tt && tt->bAnimeStatus) {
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
    ttTypingText.reset();
}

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
    bChangeSpeed = true;
    setTypeSpeed(grid.at(row, kColSpeed));
    GameManager* g = gm();
    if (platform::Label* label = g ? g->C_TalkObj.uilFullLabel.get() : nullptr)
        label->setText(std::string());
    const MyLib::Cell text = grid.at(row, kColText);
    if (!text)
        world().log().error("setTypeingText: row " + std::to_string(row) +
                            " has no text (column 0 absent)");
    tt->strMessageText = text ? std::string(*text) : std::string();
}

void StgBase::setTypeSpeed(Cell word) {
    TypingText* tt = ttTypingText.get();
    if (!tt) return;
    tt->fIntervalQ = kNormalInterval;
    if (!word) return;
    if (*word == "High") {
        tt->fIntervalQ = kHighInterval;
        tt->bHighSpeed = true;
        bChangeSpeed = false;
    } else if (*word == "Low") {
        tt->fIntervalQ = kLowInterval;
        tt->bLowSpeed = true;
        bChangeSpeed = false;
    } else if (*word == "normal") {
        tt->bNormalSpeed = true;
        bChangeSpeed = false;
    } else if (*word == "StgEnd") {
        tt->bStgEnd = true;
    }
}
