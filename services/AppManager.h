#pragma once

#include <string>
#include <string_view>

#include "platform/core/Object.h"

// The application's persistent manager: the scene to load next, the stage being played, the
// cleared count the title and game-over scenes show, and the vibration toggle. Every scene
// change goes through the loading scene "Load".
class AppManager : public platform::Component {
  public:
    static constexpr const char* kLoadScene = "Load";
    static constexpr float kButtonVolume = 0.7f;

    // The one instance. A handle, so the instance of a world that is gone reads empty.
    static platform::Ref<AppManager> AppManagerInstance;
    static AppManager* instance() { return AppManagerInstance.get(); }

    std::string strLoadScene;
    int iChallengeStgNum = 0;
    int iClearStgNumber = 0;
    bool bVibeStatus = true;

    static const platform::MessageTable& messages();
    const platform::MessageTable& messageTable() const override { return messages(); }

    void awake() override;
    void start() override;
    void onApplicationQuit() override;

    // Loads the scene, replacing the current one (at the end of this frame).
    void setMoveScene(std::string_view scene);
    // Button form: loads the scene named by argument 0 directly, without the loading scene.
    void setMoveScene(const platform::Args& strArrArg);
    void setVibeOn();
    void chkVibe();

    // The whole scene change of a leaving scene: target into strLoadScene, then "Load".
    void changeSceneThroughLoad(std::string_view target);
};

// The loading scene's component: on its first frame it loads the scene AppManager names.
class LoadManager : public platform::Component {
  public:
    void start() override;
};
