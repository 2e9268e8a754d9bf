// Search mode and the talk menu: the player examines the place with the search panel and frame
// up, or taps a character of the place, which opens that character's topic menu or, with an
// entry of the evidence file selected, shows the entry to the character. What a search tap, a
// topic or a showing leads to is the stage's; this file fixes when its hooks run.
#include <array>
#include <string>

#include "engine/GameManager.h"
#include "engine/StgBase.h"
#include "platform/core/World.h"
#include "platform/ui/AlphaTween.h"
#include "platform/ui/PositionTween.h"
#include "platform/ui/Sprite.h"

namespace {

constexpr const char* kSpeechBubble = "Comment";
constexpr const char* kPortraitFolder = "Chara/";
constexpr const char* kCloneSuffix = "(Clone)";

void setActive(const platform::ObjRef& o, bool on) {
    if (o) o->setActive(on);
}

platform::PositionTween* tweenOf(const platform::ObjRef& o) {
    return o ? o->getComponent<platform::PositionTween>() : nullptr;
}

// Rewound and switched on: plays from its start whether or not it was still playing.
template <class T>
void replay(T* tween) {
    if (!tween) return;
    tween->rewind();
    tween->setEnabled(true);
}

}  // namespace

// ---- search mode
// ---------------------------------------------------------------------------------

void StgBase::setSearchMode() {
    // As the file: never in the middle of a talk.
    if (talkOnScreen()) return;
    setMaskDepth(kMaskDepthSearch);
    playSound("button");
    GameManager* g = gm();
    if (g) {
        setActive(g->goSerchMode, true);
        setActive(g->goSearchFrame, true);
    }
    platform::SceneObject* bubble =
        goCharaComment ? goCharaComment.get() : world().find(kSpeechBubble);
    if (auto* sprite = bubble ? bubble->getComponent<platform::Sprite>() : nullptr)
        sprite->setEnabled(false);
    setSearchAnim();
    setTwoButtonColorGray();
    if (goChara) {
        strThinkStartCharaName = goChara->name();
        goChara->setActive(false);
    }
    bSearchMode = true;
    setSearchModeOpt();
}

void StgBase::setSearchAnim() {
    GameManager* g = gm();
    if (!g) return;
    twpThinkTitleText = tweenOf(g->goThinkTitleText);
    twpThinkButton = tweenOf(g->goThinkButton);
    // The mark slides in with the button only when the stage shows it.
    if (g->goThinkCheck && g->goThinkCheck->activeInHierarchy()) {
        twpThinkCheck = tweenOf(g->goThinkCheck);
        replay(twpThinkCheck.get());
    }
    replay(twpThinkTitleText.get());
    replay(twpThinkButton.get());
}

void StgBase::resetToSearchMenu() {
    playSound("cancel");
    GameManager* g = gm();
    if (g) {
        setActive(g->goSerchMode, false);
        setActive(g->goSearchFrame, false);
    }
    bSearchMode = false;
    if (!bThinkCommentActive) setButtonColorDefult();

    int depth = kMaskDepthTalk;
    if (goChara && !bThinkCommentActive) {
        goChara->setActive(true);
        setTalkFukidasi(goChara->name());
        depth = kMaskDepthIdle;
    }
    setMaskCollider(true);
    setMaskDepth(depth);

    // The figure that stood when a common or think talk began comes back. When it still stands
    // (the stage kept it through the talk) it is not placed a second time over itself.
    if (!strBornCharaName.empty()) {
        const bool stillStands = goChara && goChara->name() == strBornCharaName + kCloneSuffix;
        if (!stillStands) {
            resetCharaObj();
            setBottomObj(kPortraitFolder + strBornCharaName, goChara);
        }
        setMaskCollider(true);
        setMaskDepth(kMaskDepthIdle);
        setTalkFukidasi(strBornCharaName);
    }
    strThinkStartCharaName.clear();
    strBornCharaName.clear();
    bBornChara = false;
}

// ---- the talk menu and showing
// ---------------------------------------------------------------------

void StgBase::setTalkMenu(const Args& StrArrArg) {
    // The character's number, as the stages build their topic keys ("Talk"+k+"Chara"+n) from it.
    if (!argNumber(StrArrArg, 0)) {
        world().log().error(
            "setTalkMenu: argument 0 must be the character's number (\"4\", not \"Chara4\"); "
            "the tap does nothing");
        return;
    }
    const std::string& key = StrArrArg[0];
    playSound("button");
    if (bItemSelect) {
        closeFileForShowing();
        strFileNum = key;
        setUseItemCharaAction(strItemSelectNum, key);
        bItemSelect = false;
        return;
    }
    if (bFileMenuActive && !bCharaSelect) return;
    if (!bCharaSelect) {
        if (GameManager* g = gm()) setActive(g->goTalkMenu, true);
        setTalkAnim();
        setTalkMenuOpt(key);
        return;
    }
    closeFileForShowing();
    strFileNum = key;
    setUseCharaItemAction(strCharaSelectNum, key);
    bCharaSelect = false;
}

void StgBase::closeFileForShowing() {
    setMaskDepth(kMaskDepthIdle);
    for (const char* tag : {"ToFileMenu", "GrayScreen", "Item", "CharaIcon"})
        world().destroyWithTag(tag);
    if (!taStgCsvFile && !taCommonCsvFile) setCsvData();
}

void StgBase::setTalkAnim() {
    setMaskCollider(true);
    setMaskDepth(kMaskDepthFile);
    GameManager* g = gm();
    platform::SceneObject* menu = g ? g->goTalkMenu.get() : nullptr;
    const std::array<std::pair<const char*, platform::Ref<platform::AlphaTween>*>, 7> parts{{
        {"TalkTag", &twaTalkTag},
        {"TalkTitle1", &twaTalkTitle1},
        {"TalkTitle2", &twaTalkTitle2},
        {"TalkTitle3", &twaTalkTitle3},
        {"TalkTitle4", &twaTalkTitle4},
        {"Reset", &twaReset},
        {"Arisu", &twaArisu},
    }};
    for (const auto& [name, field] : parts) {
        platform::SceneObject* part = menu ? menu->findChild(name) : nullptr;
        *field = part ? part->getComponent<platform::AlphaTween>() : nullptr;
    }
    // All seven start again together: rewound first, then played.
    for (const auto& part : parts)
        if (auto* tween = part.second->get()) tween->rewind();
    for (const auto& part : parts)
        if (auto* tween = part.second->get()) tween->setEnabled(true);
}

// A stage without a showing of its own (stage 3, and stage 1 for character entries) still
// gets the file closed: the tap has already taken its objects off the screen, and a file left
// flagged open with the main buttons dimmed would leave nothing to tap.
void StgBase::setUseItemCharaAction(const std::string&, const std::string&) {
    resetToFileMenu();
}
void StgBase::setUseCharaItemAction(const std::string&, const std::string&) {
    resetToFileMenu();
}
