/*
 * Chooses the "Mask" sprite's depth from GameManager's state at the moment of the call.
 * GameManager is looked up once in start, the mask anew each time.
 */
#include "engine/MaskOff.h"

#include "engine/GameManager.h"
#include "engine/StgBase.h"
#include "platform/core/World.h"
#include "platform/ui/Sprite.h"

const platform::MessageTable& MaskOff::messages() {
    static const platform::MessageTable table =
        platform::MessageTable(&Component::messages()).method("setMaskOff", &MaskOff::setMaskOff);
    return table;
}

void MaskOff::start() {
    platform::SceneObject* sm = world().find("SceneManager");
    GC_GameManager = sm ? sm->getComponent<GameManager>() : nullptr;
}

void MaskOff::setMaskOff() {
    const GameManager* g = GC_GameManager.get();
    platform::SceneObject* mask = world().find("Mask");
    platform::Sprite* sprite = mask ? mask->getComponent<platform::Sprite>() : nullptr;
    if (!sprite) {
        world().log().error("MaskOff: no \"Mask\" sprite in the scene");
        return;
    }
    // bSaibanPart alone is enough, even with the talk menu closed. With no GameManager, or no
    // trial and no menu set, this is false and the idle depth applies.
    const bool talkDepth = g && (g->bSaibanPart || (g->goTalkMenu && g->goTalkMenu->activeSelf()));
    sprite->setDepth(talkDepth ? StgBase::kMaskDepthTalk : StgBase::kMaskDepthIdle);
}
