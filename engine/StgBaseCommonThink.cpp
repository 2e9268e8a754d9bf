// The common and think talks: short remarks of the search spots (the common table) and the
// heroine's thoughts behind the think button (the think table). Their rows run through the stage
// talk's driver (TalkRow.h) with their own kinds: their own next and end steps that bring the
// search panel back, and a think row "Teiji" opens the evidence file at a cost.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "engine/GameManager.h"
#include "engine/ScriptRow.h"
#include "engine/ScriptWords.h"
#include "engine/StgBase.h"
#include "engine/TalkRow.h"
#include "engine/TypingText.h"
#include "platform/core/World.h"
#include "platform/ui/AlphaTween.h"
#include "platform/ui/Sprite.h"
#include "services/lib/MyMethod.h"

namespace {

using Target = MyLib::MyDT::EnumBtnTarget;

using namespace ScriptColumn;
namespace ctl = ScriptWords::Control;

// A present step from a thought costs this much of the power gauge at once.
constexpr float kThinkPresentCost = 0.2f;
// A tap while a line types makes it finish at one character a frame.
constexpr float kHurryInterval = 0.01f;

void setActive(const platform::ObjRef& o, bool active) {
    if (o) o->setActive(active);
}

bool shown(const platform::ObjRef& o) {
    return o && o->activeInHierarchy();
}

bool validRow(const MyLib::CsvGrid& grid, int row) {
    return row >= 1 && row < grid.rows();
}

std::string withoutClone(std::string name) {
    constexpr std::string_view kClone = "(Clone)";
    for (size_t at; (at = name.find(kClone)) != std::string::npos;) name.erase(at, kClone.size());
    return name;
}

// Steps 1 to 5 that a common and a think row begin with (the callers raise the mask after).
// False, with nothing changed, for a row the table does not have.
bool openSideTalkRow(StgBase& s, MyLib::CsvGrid& grid, int row, std::string_view table) {
    if (!validRow(grid, row)) {
        s.world().log().error(std::string(table) + " talk: row " + std::to_string(row) +
                              " is not in the table; nothing shown");
        return false;
    }
    GameManager* g = s.GC_GameManager.get();
    if (!g) {
        s.world().log().error(std::string(table) +
                              " talk: the stage has no GameManager on its object");
        return false;
    }
    if (shown(g->goAdPanel)) g->goAdPanel->setActive(false);
    if (s.bSearchMode) setActive(g->goSearchFrame, false);
    // Search mode puts back the figure that stood before the talk.
    if (s.goChara && !s.bBornChara) s.strBornCharaName = withoutClone(s.goChara->name());
    s.bBornChara = true;
    setActive(g->C_TalkObj.goParrent, true);
    grid.replaceInCell(row, kColText, TypingText::kLineBreakMark, '\n');
    if (!s.ttTypingText && g->TyperManager) {
        g->TyperManager->setActive(true);
        s.ttTypingText = g->TyperManager->getComponent<TypingText>();
    }
    return true;
}

void hurryLine(StgBase& s) {
    if (TypingText* tt = s.ttTypingText.get()) tt->fIntervalQ = kHurryInterval;
}

// A present step from a thought: paid before the file opens, whatever is chosen. Unlike a
// present step of the stage table, present mode (bTeijiMode) stays off.
void thinkPresentRow(StgBase& s, const TalkKind&, const RowCells& cells, int row) {
    if (GameManager* g = s.GC_GameManager.get())
        if (auto* gauge =
                g->goPowerGauge ? g->goPowerGauge->getComponent<platform::Sprite>() : nullptr)
            gauge->setFillAmount(std::max(0.0f, gauge->fillAmount() - kThinkPresentCost));
    s.setSeAudio(cells[kColSound]);
    s.setBGM(cells[kColMusic]);
    s.setTalkSave(cells[kColSave], row);
    talkrow::presentSpeaker(s, cells);
    talkrow::openPresentStep(s, cells);
}

constexpr TalkKind::Step kCommonSteps[] = {
    {ctl::kNext, false, talkrow::bindNext},
    {ctl::kEnd, false, talkrow::bindEnd},
};
static_assert(ScriptWords::oneEntryPerWord(kCommonSteps, ScriptWords::kCommonControlWords));
constexpr TalkKind::Step kThinkSteps[] = {
    {ctl::kNext, false, talkrow::bindNext},
    {ctl::kEnd, false, talkrow::bindEnd},
    {ctl::kPresent, true, thinkPresentRow},
};
static_assert(ScriptWords::oneEntryPerWord(kThinkSteps, ScriptWords::kThinkControlWords));

// The common table has no music and no save column.
const TalkKind kCommonTalk{"common talk", "setNextCommon", "setEndCommon",
                           false,         false,           kCommonSteps};
const TalkKind kThinkTalk{"think talk", "setNextThink", "setEndThink", true, false, kThinkSteps};

}  // namespace

void StgBase::addPresentationMessages(platform::MessageTable& table) {
    table.method("setNextCommon", &StgBase::setNextCommon)
        .method("setEndCommon", &StgBase::setEndCommon)
        .method("setNextThink", &StgBase::setNextThink)
        .method("setEndThink", &StgBase::setEndThink);
    table.routine("scKidutiAct", &StgBase::scKidutiAct)
        .routine("scFadeInTapLock", &StgBase::scFadeInTapLock)
        .routine("scFadeOut", &StgBase::scFadeOut)
        .routine("scFadeIn", &StgBase::scFadeIn);
}

// ---- common talk -------------------------------------------------------------------------------

void StgBase::ctrlCommon(int row) {
    if (!openSideTalkRow(*this, strCommonLoadText, row, "common")) return;
    setMaskCollider(true);
    setMaskDepth(kMaskDepthTalk);
    talkrow::show(*this, kCommonTalk, strCommonLoadText, row);
}

void StgBase::setNextCommon(const Args& strArrArg) {
    const std::optional<int> next = argNumber(strArrArg, 0);
    if (!next) {
        world().log().error("setNextCommon: argument 0 is not a row number; the talk stays");
        return;
    }
    const bool typing = isTyping();
    if (!typing && !bZmItemSelect) {
        playSound("button");
        setNextCommonOption(*next);
    }
    if (bZmItemSelect) return;
    if (!typing && !validRow(strCommonLoadText, *next)) {
        // A talk that runs off the table ends at its last row instead of holding the window.
        world().log().error("common talk: \"Next\" on row " + std::to_string(*next - 1) +
                            " leads past the table; the talk ends there");
        setEndCommon({std::to_string(*next - 1), "0"});
        return;
    }
    ctrlCommon(*next);
}

void StgBase::setEndCommon(const Args& strArrArg) {
    if (isTyping()) {
        hurryLine(*this);
        return;
    }
    GameManager* g = gm();
    if (!g) return;
    playSound("button");
    setActive(g->goAdPanel, true);
    if (goBg) resetBg();
    setActive(g->C_TalkObj.goTap, false);
    setActive(g->C_TalkObj.goParrent, false);
    setActive(g->TyperManager, false);
    ttTypingText.reset();
    if (goStill) resetStill();
    setMaskCollider(false);
    if (shown(g->goZmItemBg) || bSearchMode) {
        setButtonColorDefult();
        setTwoButtonColorGray();
    }
    setActive(g->goSerchMode, true);
    setActive(g->goSearchFrame, true);
    const std::optional<int> row = argNumber(strArrArg, 0);
    if (!row)
        world().log().error("setEndCommon: argument 0 is not a row number; the stage hook gets 0");
    setEndCommonOption(row.value_or(0));
    world().releaseUnusedAssets();
}

// ---- think talk --------------------------------------------------------------------------------

void StgBase::ctrlThink(int row) {
    if (!openSideTalkRow(*this, strThinkLoadText, row, "think")) return;
    setMaskCollider(true);
    setMaskDepth(kMaskDepthTalk);
    talkrow::show(*this, kThinkTalk, strThinkLoadText, row);
}

void StgBase::setNextThink(const Args& strArrArg) {
    const std::optional<int> next = argNumber(strArrArg, 0);
    if (!next) {
        world().log().error("setNextThink: argument 0 is not a row number; the talk stays");
        return;
    }
    const bool typing = isTyping();
    // Only the sound waits for a zoom view to close; the thought steps on regardless.
    if (!typing && !bZmItemSelect) playSound("button");
    if (!typing && !validRow(strThinkLoadText, *next)) {
        world().log().error("think talk: \"Next\" on row " + std::to_string(*next - 1) +
                            " leads past the table; the talk ends there");
        setEndThink({std::to_string(*next - 1), "0"});
        return;
    }
    ctrlThink(*next);
}

void StgBase::setEndThink(const Args&) {
    if (isTyping()) {
        hurryLine(*this);
        return;
    }
    GameManager* g = gm();
    if (!g) return;
    playSound("button");
    setActive(g->goAdPanel, true);
    setActive(g->C_TalkObj.goTap, false);
    setActive(g->C_TalkObj.goParrent, false);
    setButtonColorDefult();
    setTwoButtonColorGray();
    setActive(g->TyperManager, false);
    ttTypingText.reset();
    if (goChara) {
        if (g->goSerchMode) {
            world().destroy(goChara.get());
            goChara.reset();
        } else {
            goChara->setActive(true);
        }
    }
    bThinkCommentActive = false;
    setMaskCollider(false);
    setActive(g->goSerchMode, true);
    setActive(g->goSearchFrame, true);
    setEndThinkOption();
    world().releaseUnusedAssets();
}
