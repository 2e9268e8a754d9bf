#pragma once

#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace platform {
class ComponentRegistry;
}

// Plays the part of a stage in the scene flow's round trip, so the scenes are tested without the
// stage engine (scenes may not include it): on creation it writes the two counters back from
// the cache and reads "Start" as a stage does; on its first frame it marks the stage as in
// progress and saves a few stage keys; its exits set the counters and leave through the loading
// scene as the stage engine's do.
class RoundTripStage : public platform::Component {
  public:
    static constexpr float kEndStgSeconds = 5.0f;
    static constexpr float kEndingSeconds = 4.0f;
    static constexpr float kGameOverSeconds = 4.0f;
    static constexpr float kBlackSeconds = 1.0f;

    // What each visit of the Game scene found (the world provides one: w.provide(&visits)).
    struct Visit {
        int stage = 0;
        bool resumed = false;
        std::vector<std::string> storeAtEntry;  // key=value, sorted
    };
    using Visits = std::vector<Visit>;

    static const platform::MessageTable& messages();
    const platform::MessageTable& messageTable() const override { return messages(); }

    void awake() override;
    void start() override;

    void setEndStg();
    void startEnding();
    void startGameOver();

    platform::Routine scEndStg();
    platform::Routine scEndingStart();
    platform::Routine scStartGameOver();

    static void registerIn(platform::ComponentRegistry& registry);
    // The inline Game scene: its manager object with this component beside nothing else.
    static constexpr const char* kSceneJson =
        R"({"objects": [{"name": "SceneManager", "tag": "SceneManager", "components": [{"type": "RoundTripStage"}]}]})";

  private:
    void leaveFor(const char* scene);
};
