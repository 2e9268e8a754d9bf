#pragma once

#include "platform/core/Object.h"
#include "platform/ui/Label.h"

// The parts of the talk window the game uses, taken from the window's children when the Game
// scene starts (GameManager::getTalkObj). Every field is empty until then.
struct TalkObj {
    platform::ObjRef goParrent;    // the whole talk window, shown while a talk runs
    platform::ObjRef goWindow;     // "Window": the frame
    platform::ObjRef goTap;        // "Tap": the tap area the talk engine binds to the next step
    platform::ObjRef goFullLabel;  // "FullLabel": the object of the talk text
    platform::Ref<platform::Label> uilFullLabel;
    platform::ObjRef goTalkCharaText;  // "TalkCharaText": the speaker name
    platform::Ref<platform::Label> uilTalkCharaText;
};
