#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Object.h"
#include "services/SoundClass.h"

namespace platform {
class AlphaTween;
class World;
}  // namespace platform

// What the scene managers around the stages share: their sounds, the fades they place from
// templates, the stage numbers they hand on and the scene change through the loading scene.
// Static helpers only; a missing persistent manager makes each of them do nothing (logged where
// the player would notice).
class SceneFlow {
  public:
    static constexpr int kFirstStage = 1;
    static constexpr int kLastStage = 9;

    // Scene names (the ending keeps its own spelling).
    static constexpr const char* kTitleScene = "Title";
    static constexpr const char* kGameStartScene = "GameStart";
    static constexpr const char* kOpeningScene = "Opening";
    static constexpr const char* kGameScene = "Game";
    static constexpr const char* kGameResultScene = "GameResult";
    static constexpr const char* kGameOverScene = "GameOver";
    static constexpr const char* kEndingScene = "Endding";

    // Save keys the scenes read or write besides the counters.
    static constexpr const char* kStartKey = "Start";
    static constexpr const char* kClearKey = "ClearStgNum";
    static constexpr const char* kChallengeKey = "ChallengeStgNum";

    // Fades shared with the stage engine.
    static constexpr const char* kBlackFadeIn = "Common/BlackFadeIn";
    static constexpr const char* kBlackFadeOut = "Common/BlackFadeOut";

    // Sounds of the scene flow: none is exempt from the batch destruction of a scene change.
    static void registerSound(const std::string& name, enumSoundType type, float volume, bool loop);
    static void play(const std::string& name);
    static void fadeOut(const std::string& name, float seconds);
    static void destroyAllSounds();

    // A copy of the template under `parent` at local position zero and scale one; nullptr (the
    // world logs why) when the template is missing or broken.
    static platform::SceneObject* place(platform::World& world, std::string_view path,
                                        platform::SceneObject* parent);
    // Plays the object's alpha tween from its start, with a new duration when one is given.
    static platform::AlphaTween* startAlphaTween(platform::SceneObject* object,
                                                 std::optional<float> seconds = std::nullopt);

    static void setActive(const platform::ObjRef& object, bool active);
    static void destroy(platform::World& world, platform::ObjRef& object);

    // A stage number handed on to the next scene: within 1..9, a value outside logged and
    // clamped (the Game scene has no stage 0 or 10).
    static int clampStage(platform::World& world, int stage, std::string_view who);

    // A button argument as a whole decimal integer (an optional sign, digits, nothing else).
    static std::optional<int> parseInt(std::string_view text);

    // The scene change of a leaving scene: target into AppManager.strLoadScene, then "Load".
    static void changeScene(platform::World& world, const char* scene);
};
