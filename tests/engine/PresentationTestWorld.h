#pragma once

#include <functional>
#include <string>
#include <vector>

#include "GameTestWorld.h"
#include "platform/backend/headless/RecordingDevice.h"

// The test stage with the hooks the presentation and the common and think talks call: each
// writes a journal line, and a test may run its own step in some of them.
class PresentationStage : public TestStage {
  public:
    std::function<void(PresentationStage&)> onFileMenuOpt;
    std::function<void(PresentationStage&)> onEndCommon;
    std::function<void(PresentationStage&)> onTalkSave;

    void ctrlGetChara(const std::string& str) override {
        journal.push_back("ctrlGetChara(" + str + ")");
    }
    void setNextCommonOption(int i) override {
        journal.push_back("setNextCommonOption(" + std::to_string(i) + ")");
    }
    void setEndCommonOption(int i) override {
        journal.push_back("setEndCommonOption(" + std::to_string(i) + ")");
        if (onEndCommon) onEndCommon(*this);
    }
    void setEndThinkOption() override { journal.push_back("setEndThinkOption"); }
    void setTalkSave(Cell str, int i) override {
        TestStage::setTalkSave(str, i);
        if (onTalkSave) onTalkSave(*this);
    }
    void setFileMenuOpt() override {
        TestStage::setFileMenuOpt();
        if (onFileMenuOpt) onFileMenuOpt(*this);
    }

    // Lines of the journal that start with `prefix`, in order.
    std::vector<std::string> lines(const std::string& prefix) const;
};

// The Game scene of GameTestWorld with PresentationStage as every stage, a recording device and
// the common and think tables a test gives.
struct PresentationWorld : GameTestWorld {
    platform::headless::RecordingDevice device{w.log()};

    PresentationWorld();

    // Sets the three tables (stage table empty unless given) and enters the Game scene.
    void enterWith(const std::string& common, const std::string& think = stageTable({}),
                   int stage = 1);
    // Empty clip files for sounds a test listens for; call before enterWith.
    void addClips(std::initializer_list<const char*> clips);

    PresentationStage* st() const;
    // Names of the live objects directly under the bottom or the middle layer, oldest first.
    std::vector<std::string> bottomObjects() const;
    std::vector<std::string> middleObjects() const;
    // The portraits ("Chara..." objects) under the bottom layer, oldest first.
    std::vector<std::string> portraits() const;
    // The sprite of `path` below the tracked portrait, or nullptr.
    platform::Sprite* charaSprite(const std::string& path) const;
    float gauge() const;
    float hiddenGauge() const;
    void setGauges(float shown, float hidden);
};
