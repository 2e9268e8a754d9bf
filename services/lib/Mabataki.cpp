#include "services/lib/Mabataki.h"

#include <string>

#include "platform/core/World.h"

namespace MyLib {

void Mabataki::start() {
    uisMe2 = gameObject().getComponent<platform::Sprite>();
}

void Mabataki::update(float dt) {
    // Without its eye there is nothing to blink, and nothing is logged.
    if (!goNicsEye || !uisaNicsEye) return;
    // One pause at a time: counting on during a pause would start a new one every threshold
    // and leave the eye flickering between their ends and starts.
    if (isRoutineRunning("WaitForIt")) return;
    fBlinkTime += dt;
    const std::string name = uisMe2 ? uisMe2->spriteName() : std::string();
    fClearBlinkTime =
        name.find_first_of("23") != std::string::npos ? kSlowBlinkThreshold : kBlinkThreshold;
    if (fBlinkTime > fClearBlinkTime) startRoutine(WaitForIt(uisaNicsEye), "WaitForIt");
}

platform::Routine Mabataki::WaitForIt(platform::Ref<platform::SpriteAnimation> target) {
    float pause = 0.0f;
    if (platform::SpriteAnimation* anim = target.get()) {
        fBlinkTime = 0.0f;
        anim->setEnabled(false);
        pause = world().lookRandom().range(kMinPause, kMaxPause);
        world().log().info("rundum1:");
    }
    co_await platform::waitSeconds(pause);
    world().log().info("rundum2:");
    if (platform::SpriteAnimation* anim = target.get()) anim->setEnabled(true);
}

}  // namespace MyLib
