#include "scenes/OpTypingText.h"

#include <string_view>

#include "platform/core/World.h"
#include "platform/ui/Label.h"
#include "scenes/Opening.h"

namespace {

constexpr const char* kSceneManager = "SceneManager";

// Bytes of the UTF-8 character at text[pos]. A byte that starts no valid sequence counts as a
// character of its own, so broken text still types and never reads past its end.
std::size_t charBytes(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t n = 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        n = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        n = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        n = 4;
    if (pos + n > text.size()) return 1;
    for (std::size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(text[pos + i]) & 0xC0) != 0x80) return 1;
    return n;
}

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
        const std::size_t n = charBytes(strMessageText, nextByte_);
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
