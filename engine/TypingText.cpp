#include "engine/TypingText.h"

#include <string_view>

#include "engine/GameManager.h"
#include "platform/core/World.h"
#include "platform/ui/Label.h"
#include "services/lib/Utf8.h"

namespace {

constexpr const char* kSceneManager = "SceneManager";

}  // namespace

void TypingText::start() {
    platform::SceneObject* sm = world().find(kSceneManager);
    GC_GameManager = sm ? sm->getComponent<GameManager>() : nullptr;
    if (!GC_GameManager)
        world().log().error("TypingText: no GameManager on \"SceneManager\"; nothing will type");
}

void TypingText::update(float dt) {
    textshow(dt);
}

void TypingText::textshow(float dt) {
    if (strMessageText.empty()) return;
    GameManager* gm = GC_GameManager.get();
    if (!gm || !gm->C_TalkObj.goParrent) return;
    TalkObj& talk = gm->C_TalkObj;
    platform::Label* label = talk.uilFullLabel.get();

    fSumTimeQ += dt;

    // A line with a speed word cannot be tapped (neither hurried nor skipped) while it types.
    if (platform::SceneObject* tap = talk.goTap.get()) {
        if (bLowSpeed || bHighSpeed || bNormalSpeed || bStgEnd)
            tap->setActive(false);
        else if (!tap->activeSelf())
            tap->setActive(true);
    }

    if (fSumTimeQ <= fIntervalQ) return;

    // The place in the line is kept as a byte offset, so a character costs the same however
    // long the line: nothing is counted or copied from its start.
    if (iTextQLen == 0) nextByte_ = 0;
    if (nextByte_ < strMessageText.size()) {
        const std::string_view next(strMessageText.data() + nextByte_,
                                    MyLib::charBytes(strMessageText, nextByte_));
        nextByte_ += next.size();
        const size_t shownBefore = strViewText.size();
        if (next.size() == 1 && next[0] == kLineBreakMark)
            strViewText += '\n';
        else
            strViewText.append(next);
        if (label) {
            // The label still holds what was typed so far unless something else wrote it.
            if (label == labelTyped_.get() && label->textWrites() == labelWrites_ &&
                label->text().size() == shownBefore)
                label->appendText(std::string_view(strViewText).substr(shownBefore));
            else
                label->setText(strViewText);
            labelTyped_ = label;
            labelWrites_ = label->textWrites();
        }
        fSumTimeQ = 0;
        bAnimeStatus = true;
        ++iTextQLen;
        return;
    }

    // Every character shown and one more interval passed: the line ends. bStgEnd stays, so the
    // tap area of a stage's last line stays hidden, and fSumTimeQ carries over to the next line.
    if (bLowSpeed || bHighSpeed || bNormalSpeed)
        if (platform::SceneObject* tap = talk.goTap.get()) tap->setActive(true);
    if (label) label->resetHeight();
    strMessageText.clear();
    strViewText.clear();
    iTextQLen = 0;
    nextByte_ = 0;
    bNormalSpeed = false;
    bAnimeStatus = false;
    bAnimeStatusFirstLoad = false;
    bLowSpeed = false;
    bHighSpeed = false;
}
