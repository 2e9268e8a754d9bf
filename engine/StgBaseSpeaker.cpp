// Speaker presentation: the name and colours over the text, the portrait of the speaking
// character with its face, hand and pose variants, and the filing of characters who speak.
#include <string>
#include <string_view>

#include "engine/GameManager.h"
#include "engine/SpeakerTable.h"
#include "engine/StgBase.h"
#include "platform/core/World.h"
#include "platform/ui/Label.h"
#include "platform/ui/Sprite.h"

namespace {

constexpr std::string_view kPortraitFolder = "Chara/Chara";
constexpr std::string_view kCloneSuffix = "(Clone)";
constexpr std::string_view kFullBody = "FullBody";
constexpr std::string_view kFaceCommon = "FaceCommon";
constexpr std::string_view kHandCommon = "HandCommon";
constexpr std::string_view kPoseCommon = "PoseCommon";
constexpr std::string_view kEye = "Eye_Me";
constexpr std::string_view kFullBodyTag = "FullBody";
// Face sprites end in a two-digit number, hands and poses in one character.
constexpr size_t kFaceDigits = 2;
constexpr size_t kHandDigits = 1;
constexpr size_t kPoseDigits = 1;
constexpr std::string_view kFirstFace = "01";
constexpr std::string_view kFirstHand = "1";
// The twins and their unnamed keys are one entry of the file (unless traits.filesTwins is off).
constexpr std::string_view kTwinsEntry = "Chara9";
constexpr std::string_view kNarratorName = "アリス";
constexpr platform::Color32 kNarratorText{174, 239, 255, 255};
constexpr platform::Color32 kNarratorOutline{0, 0, 0, 255};

std::string portraitName(std::string_view number) {
    return "Chara" + std::string(number) + std::string(kCloneSuffix);
}

std::string withoutClone(std::string name) {
    for (size_t at; (at = name.find(kCloneSuffix)) != std::string::npos;)
        name.erase(at, kCloneSuffix.size());
    return name;
}

// Sprite names are outside data: cut whole UTF-8 characters, never half of one.
std::string dropLastChars(std::string_view s, size_t n) {
    size_t end = s.size();
    while (n > 0 && end > 0) {
        --end;
        while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
        --n;
    }
    return std::string(s.substr(0, end));
}

size_t charCount(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

platform::Sprite* spriteOf(const platform::ObjRef& o) {
    return o ? o->getComponent<platform::Sprite>() : nullptr;
}

void showSprite(platform::SceneObject* o, bool shown) {
    if (!o) return;
    if (auto* s = o->getComponent<platform::Sprite>()) s->setEnabled(shown);
}

bool emptyOrZero(StgBase::Cell c) {
    return !c || c->empty() || *c == "0";
}

void placeChara(StgBase& s, std::string_view number) {
    s.resetCharaObj();
    s.setBottomObj(std::string(kPortraitFolder) + std::string(number), s.goChara);
}

// False when the row's portrait is already up: the operation ends there, nothing is filed.
bool applyPortraitRule(StgBase& s, const SpeakerEntry& speaker, std::string_view second) {
    switch (speaker.rule) {
        case PortraitRule::Keep:
            if (s.goChara && s.goChara->name() == portraitName(std::to_string(speaker.portrait)))
                return false;
            [[fallthrough]];
        case PortraitRule::Replace:
            placeChara(s, std::to_string(speaker.portrait));
            if (!speaker.hasPartner()) {
                if (s.goChara) s.strCharaNameTmp = s.goChara->name();
            } else if (second == speaker.partner) {
                // Both figures stand; the second one is tracked and the first is left as it is.
                // A first figure left by an earlier row of the pair is the same picture at the
                // same place: only the newest copy stays, so repeated rows do not pile them up.
                if (s.goCharaPartner && s.goChara && s.goCharaPartner->name() == s.goChara->name())
                    s.world().destroy(s.goCharaPartner.get());
                s.goCharaPartner = s.goChara;
                s.goChara.reset();
                s.setBottomObj(std::string(kPortraitFolder) + std::string(second), s.goChara);
                if (s.goChara) s.strCharaNameTmp = s.goChara->name();
            }
            return true;
        case PortraitRule::UnchangedCacheCleared:
            s.strCharaNameTmp.clear();
            return true;
        case PortraitRule::UnchangedCacheRefreshed:
            if (s.goChara) s.strCharaNameTmp = s.goChara->name();
            return true;
        case PortraitRule::RemoveCacheCleared:
            s.resetCharaObj();
            s.strCharaNameTmp.clear();
            return true;
        case PortraitRule::Remove:
            s.resetCharaObj();
            return true;
        case PortraitRule::FromColumn10:
            // This test reads the cache, not the portrait on screen.
            if (portraitName(second) == s.strCharaNameTmp) return false;
            s.resetCharaObj();
            if (SpeakerTable::isColumn10Portrait(second)) {
                s.setBottomObj(std::string(kPortraitFolder) + std::string(second), s.goChara);
                if (s.goChara) s.strCharaNameTmp = s.goChara->name();
            }
            return true;
    }
    return true;
}

void fileSpeakingChara(StgBase& s) {
    if (!s.goChara) return;
    const std::string& name = s.goChara->name();
    if (name == portraitName("14") || name == portraitName("22")) return;
    if (name == portraitName("7") || name == portraitName("8") || name == portraitName("9")) {
        if (s.traits.filesTwins) s.ctrlGetChara(std::string(kTwinsEntry));
        return;
    }
    s.ctrlGetChara(withoutClone(name));
}

// Looks a part of the tracked portrait up once; a template without it is reported.
bool findCharaPart(StgBase& s, platform::ObjRef& part, std::string_view name, bool underBody) {
    if (part) return true;
    if (!s.goChara) return false;
    if (underBody) {
        if (!s.goFullBody) s.goFullBody = s.goChara->findChild(kFullBody);
        if (s.goFullBody) part = s.goFullBody->findChild(name);
    } else {
        part = s.goChara->findChild(name);
    }
    if (!part) {
        s.world().log().error("portrait \"" + s.goChara->name() + "\" has no part \"" +
                              std::string(name) + "\"; its variant is left as it is");
        return false;
    }
    return true;
}

}  // namespace

// ---- speaker table -------------------------------------------------------------------------

void StgBase::setTalkCharaSetting(Cell strTalkNo, Cell strMakeCharaNum) {
    const SpeakerEntry& speaker = SpeakerTable::find(strTalkNo);

    // Colours and name go first, so a row whose portrait is already up still recolours.
    if (GameManager* g = gm()) {
        if (platform::Label* text = g->C_TalkObj.uilFullLabel.get()) {
            text->setColor(speaker.textColor);
            text->setOutlineColor(speaker.outlineColor);
        }
        if (platform::Label* name = g->C_TalkObj.uilTalkCharaText.get())
            name->setText(std::string(speaker.name));
    }

    // An absent column 10 compares like an empty one.
    const std::string_view second = strMakeCharaNum.value_or(std::string_view{});
    if (!applyPortraitRule(*this, speaker, second)) return;
    fileSpeakingChara(*this);
}

void StgBase::resetCharaObj() {
    for (platform::ObjRef* part :
         {&goChara, &goFullBody, &goFaceCommon, &goHandCommon, &goPoseCommon}) {
        if (*part) world().destroy(part->get());
        part->reset();
    }
}

// ---- face, hand and pose -------------------------------------------------------------------

void StgBase::setFace(Cell strFaceNum) {
    if (!strFaceNum || strFaceNum->empty() || !goChara) return;
    if (!findCharaPart(*this, goFaceCommon, kFaceCommon, true)) return;
    platform::Sprite* face = spriteOf(goFaceCommon);
    if (!face) return;
    std::string number(*strFaceNum);
    if (charCount(number) == 1) number = "0" + number;
    strFaceName = dropLastChars(face->spriteName(), kFaceDigits);
    face->setSpriteName(strFaceName + number);
}

void StgBase::setHand(Cell strHandNum) {
    // An absent cell (a short row) is treated like an empty one.
    if (emptyOrZero(strHandNum) || !goChara) return;
    if (!findCharaPart(*this, goHandCommon, kHandCommon, true)) return;
    platform::Sprite* hand = spriteOf(goHandCommon);
    if (!hand) return;
    strHandeName = dropLastChars(hand->spriteName(), kHandDigits);
    hand->setSpriteName(strHandeName + std::string(*strHandNum));
}

void StgBase::setPose(Cell strPoseNum) {
    if (!emptyOrZero(strPoseNum) && goChara) {
        if (!findCharaPart(*this, goPoseCommon, kPoseCommon, false) ||
            !findCharaPart(*this, goFaceCommon, kFaceCommon, true) ||
            !findCharaPart(*this, goHandCommon, kHandCommon, true))
            return;
        showSprite(goFullBody.get(), false);
        showSprite(goHandCommon.get(), false);
        showSprite(goFaceCommon.get(), false);
        showSprite(goPoseCommon.get(), true);
        showSprite(world().find(kEye), false);
        if (platform::Sprite* pose = spriteOf(goPoseCommon)) {
            strPoseName = dropLastChars(pose->spriteName(), kPoseDigits);
            pose->setSpriteName(strPoseName + std::string(*strPoseNum));
        }
        return;
    }
    if (!goPoseCommon) return;
    showSprite(goFullBody.get(), true);
    showSprite(goFaceCommon.get(), true);
    showSprite(goHandCommon.get(), true);
    showSprite(world().find(kEye), true);
    showSprite(goPoseCommon.get(), false);
}

void StgBase::resetChara() {
    // The stems are forgotten below; a second end of talk with no face or hand row between
    // takes them from the sprite again instead of naming the sprite a bare "01".
    if (platform::Sprite* face = spriteOf(goFaceCommon)) {
        const std::string stem =
            strFaceName.empty() ? dropLastChars(face->spriteName(), kFaceDigits) : strFaceName;
        face->setSpriteName(stem + std::string(kFirstFace));
    }
    if (platform::Sprite* hand = spriteOf(goHandCommon)) {
        const std::string stem =
            strHandeName.empty() ? dropLastChars(hand->spriteName(), kHandDigits) : strHandeName;
        hand->setSpriteName(stem + std::string(kFirstHand));
    }
    if (goPoseCommon) {
        showSprite(goPoseCommon.get(), false);
        showSprite(goFaceCommon.get(), true);
        showSprite(goHandCommon.get(), true);
        // The tracked portrait's own body: a tag look-up could find another figure's body
        // first and leave this one hidden. The eyes come back with the next pose row.
        if (goFullBody)
            showSprite(goFullBody.get(), true);
        else
            showSprite(world().findWithTag(kFullBodyTag), true);
    }
    strPoseName.clear();
    strHandeName.clear();
    strFaceName.clear();
}

void StgBase::setFontColor(int, const MyLib::CsvGrid&) {
    GameManager* g = gm();
    if (!g) return;
    if (platform::Label* text = g->C_TalkObj.uilFullLabel.get()) {
        text->setColor(kNarratorText);
        text->setOutlineColor(kNarratorOutline);
    }
    if (platform::Label* name = g->C_TalkObj.uilTalkCharaText.get())
        name->setText(std::string(kNarratorName));
}
