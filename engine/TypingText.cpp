#include "engine/TypingText.h"

#include <string_view>

#include "engine/GameManager.h"
#include "platform/core/World.h"
#include "platform/ui/Label.h"

namespace {

constexpr const char* kSceneManager = "SceneManager";

// Bytes of the UTF-8 character starting at text[pos]. A byte that starts no valid sequence
// counts as one character of its own, so broken text still types and never reads past its end.
size_t charBytes(std::string_view text, size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    size_t n = 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        n = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        n = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        n = 4;
    if (pos + n > text.size()) return 1;
    for (size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(text[pos + i]) & 0xC0) != 0x80) return 1;
    return n;
}

size_t charCount(std::string_view text) {
    size_t count = 0;
    for (size_t pos = 0; pos < text.size(); pos += charBytes(text, pos)) ++count;
    return count;
}

// The character with the given index, or an empty view past the end.
std::string_view charAt(std::string_view text, size_t index) {
    size_t pos = 0;
    for (size_t i = 0; i < index && pos < text.size(); ++i) pos += charBytes(text, pos);
    if (pos >= text.size()) return {};
    return text.substr(pos, charBytes(text, pos));
}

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

    if (static_cast<size_t>(iTextQLen) < charCount(strMessageText)) {
        const std::string_view next = charAt(strMessageText, static_cast<size_t>(iTextQLen));
        if (next.size() == 1 && next[0] == kLineBreakMark)
            strViewText += '\n';
        else
            strViewText.append(next);
        if (label) label->setText(strViewText);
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
    bNormalSpeed = false;
    bAnimeStatus = false;
    bAnimeStatusFirstLoad = false;
    bLowSpeed = false;
    bHighSpeed = false;
}
