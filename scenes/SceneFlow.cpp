/*
 * Gives the scene managers one place for sounds, template copies, fades, stage numbers and scene
 * changes. The sound helpers look up the AudioManager on each call and skip the work when there is
 * none, so callers need no check of their own. The number helpers turn outside input into values
 * the scenes can use: parseInt() rejects bad text, while clampStage() corrects and logs. No state
 * is kept between calls.
 */
#include "scenes/SceneFlow.h"

#include <charconv>

#include "platform/core/World.h"
#include "platform/ui/AlphaTween.h"
#include "services/AppManager.h"
#include "services/AudioManager.h"
#include "services/lib/MyMethod.h"

void SceneFlow::registerSound(const std::string& name, enumSoundType type, float volume,
                              bool loop) {
    if (AudioManager* audio = AudioManager::instance())
        audio->_SetData(name, type, false, volume, loop);
}

void SceneFlow::play(const std::string& name) {
    if (AudioManager* audio = AudioManager::instance()) audio->_Play(name);
}

void SceneFlow::fadeOut(const std::string& name, float seconds) {
    if (AudioManager* audio = AudioManager::instance()) audio->_StopEffect(name, seconds);
}

void SceneFlow::destroyAllSounds() {
    if (AudioManager* audio = AudioManager::instance()) audio->_ALLSoundDestroy();
}

platform::SceneObject* SceneFlow::place(platform::World& world, std::string_view path,
                                        platform::SceneObject* parent) {
    platform::SceneObject* copy = MyLib::MyMethod::setInstantiate(world, path);
    if (!copy) return nullptr;
    MyLib::MyMethod::setParrent(copy, parent, platform::Vec3::one(), platform::Vec3::zero());
    return copy;
}

platform::AlphaTween* SceneFlow::startAlphaTween(platform::SceneObject* object,
                                                 std::optional<float> seconds) {
    // A null object is passed over silently, while an object without the tween is logged with its
    // name. Both return nullptr, so a caller that uses the result has to check it.
    if (!object) return nullptr;
    auto* tween = object->getComponent<platform::AlphaTween>();
    if (!tween) {
        object->world().log().error("SceneFlow: \"" + object->name() +
                                    "\" has no alpha tween to start");
        return nullptr;
    }
    // Set before playForward() so that this run already has the new length; without a value the
    // tween keeps the duration it has.
    if (seconds) tween->setDuration(*seconds);
    tween->playForward();
    return tween;
}

void SceneFlow::setActive(const platform::ObjRef& object, bool active) {
    if (object) object->setActive(active);
}

void SceneFlow::destroy(platform::World& world, platform::ObjRef& object) {
    // The handle is taken by reference and emptied here, so the caller's field no longer names the
    // object and a second call does nothing.
    if (object) world.destroy(object.get());
    object.reset();
}

int SceneFlow::clampStage(platform::World& world, int stage, std::string_view who) {
    if (stage >= kFirstStage && stage <= kLastStage) return stage;
    // Stage 0 or -3 becomes 1, and stage 10 becomes 9.
    const int clamped = stage < kFirstStage ? kFirstStage : kLastStage;
    world.log().error(std::string(who) + ": stage " + std::to_string(stage) +
                      " does not exist; stage " + std::to_string(clamped) + " instead");
    return clamped;
}

std::optional<int> SceneFlow::parseInt(std::string_view text) {
    // std::from_chars reads a minus sign but not a plus, so one leading plus is removed by hand.
    // The check after it stops "+-3" from passing as -3.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Reading must stop exactly at the end: "3a" and "3 " leave text over, a lone "+" leaves
    // nothing to read, and a number too large for int sets ec. Each of these gives nullopt instead
    // of a partial value.
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

void SceneFlow::changeScene(platform::World& world, const char* scene) {
    if (AppManager* app = AppManager::instance()) {
        app->changeSceneThroughLoad(scene);
        return;
    }
    // The direct load keeps the game moving when there is no AppManager, at the price of skipping
    // the loading scene.
    world.log().error(std::string("SceneFlow: no AppManager; loading \"") + scene + "\" directly");
    world.loadScene(scene);
}
