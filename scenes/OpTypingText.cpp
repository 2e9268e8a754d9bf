#include "scenes/OpTypingText.h"

#include <string_view>

#include "platform/core/World.h"
#include "platform/ui/Label.h"
#include "scenes/Opening.h"
#include "services/lib/Utf8.h"

namespace {

constexpr const char* kSceneManager = "SceneManager";

}  // namespace

void OpTypingText::start() {
    if (platform::SceneObject* manager = world().find(kSceneManager))
        C_Openig = manager->getComponent<Opening>();
    if (!C_Openig)
        world().log().error(
            "OpTypingText: no Opening on \"SceneManager\"; the tap area never shows");
}

void OpTypingText::update(float dt) {
    if (strMessageText.empty()) {
        nextByte_ = 0;
        return;
    }
    fSumTimeQ += dt;
    if (!(fSumTimeQ > fIntervalQ)) return;

    // A new message (set from outside) starts from its first character.
    if (iTextQLen == 0) nextByte_ = 0;
    if (nextByte_ < strMessageText.size()) {
        const std::size_t n = MyLib::charBytes(strMessageText, nextByte_);
        strViewText.append(strMessageText, nextByte_, n);
        nextByte_ += n;
        if (platform::SceneObject* label = world().find(kLabelName))
            if (auto* l = label->getComponent<platform::Label>()) l->setText(strViewText);
        fSumTimeQ = 0;
        bAnimeStatus = true;
        ++iTextQLen;
        return;
    }

    // Every character shown and one more interval passed. fSumTimeQ stays, so the next line's
    // first character comes on that line's first frame.
    if (Opening* manager = C_Openig.get()) {
        if (platform::SceneObject* tap = manager->goTap.get()) tap->setActive(true);
    }
    strMessageText.clear();
    strViewText.clear();
    iTextQLen = 0;
    nextByte_ = 0;
    bAnimeStatus = false;
}
