/*
 * Ties the component names used in scene data to the C++ classes behind them, in a single pass
 * over the registry it is given. GameManager is the one entry that also exposes fields, each a
 * string paired with a member pointer; the other five are registered by name alone.
 */
#include "engine/EngineComponents.h"

#include "engine/ForSerchModeMaskOff.h"
#include "engine/GameManager.h"
#include "engine/ItemManager.h"
#include "engine/MaskOff.h"
#include "engine/TouchAction.h"
#include "engine/TypingText.h"
#include "platform/core/Registry.h"

void registerEngineComponents(platform::ComponentRegistry& registry) {
    // The strings are keys of their own: renaming a member breaks the build here, but a changed
    // string compiles and no longer matches data that uses the old one. C_TalkObj is left out, as
    // getTalkObj fills it from goTalkCommon on the first frame.
    registry.add<GameManager>("GameManager")
        .field("goParrent", &GameManager::goParrent)
        .field("goSearchButton", &GameManager::goSearchButton)
        .field("goFileButton", &GameManager::goFileButton)
        .field("TyperManager", &GameManager::TyperManager)
        .field("goTalkMenu", &GameManager::goTalkMenu)
        .field("goBottomObj", &GameManager::goBottomObj)
        .field("goMiddleObj", &GameManager::goMiddleObj)
        .field("goAllNotActive", &GameManager::goAllNotActive)
        .field("goTalkCommon", &GameManager::goTalkCommon)
        .field("goBatuButton", &GameManager::goBatuButton)
        .field("goSerchMode", &GameManager::goSerchMode)
        .field("goSerchText", &GameManager::goSerchText)
        .field("goSearchFrame", &GameManager::goSearchFrame)
        .field("goPowerGauge", &GameManager::goPowerGauge)
        .field("goPowerGaugeHide", &GameManager::goPowerGaugeHide)
        .field("goMask", &GameManager::goMask)
        .field("goSepiaMask", &GameManager::goSepiaMask)
        .field("goSepiaMask2", &GameManager::goSepiaMask2)
        .field("goZmFileLabelDetail", &GameManager::goZmFileLabelDetail)
        .field("goAdPanel", &GameManager::goAdPanel)
        .field("goThinkTitleText", &GameManager::goThinkTitleText)
        .field("goThinkButton", &GameManager::goThinkButton)
        .field("goThinkCheck", &GameManager::goThinkCheck)
        .field("goMarker", &GameManager::goMarker)
        .field("bZmItem", &GameManager::bZmItem)
        .field("goZmItemBg", &GameManager::goZmItemBg)
        .field("bSaibanPart", &GameManager::bSaibanPart);
    registry.add<TypingText>("TypingText");
    // Needs no fields: awake takes GameManager from the same object, so the two must sit together.
    registry.add<ItemManager>("ItemManager");
    registry.add<TouchAction>("TouchAction");
    // Needs no field either, since start finds GameManager through the object named
    // "SceneManager".
    registry.add<MaskOff>("MaskOff");
    registry.add<ForSerchModeMaskOff>("ForSerchModeMaskOff");
}
