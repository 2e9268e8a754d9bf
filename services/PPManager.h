#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Object.h"
#include "platform/store/MemoryStore.h"

// Save data: the one persistent manager over the preference store. It caches the two stage
// counters; every setter saves the store before it returns, so progress survives a kill. A
// number read from a key that holds another kind logs an error and reads as 0.
class PPManager : public platform::Component {
  public:
    static constexpr int kMaxStage = 9;

    // The one instance. A handle, so an instance whose world is gone reads empty.
    static platform::Ref<PPManager> PPManagerInstance;
    static PPManager* instance() { return PPManagerInstance.get(); }

    int iClearStgNum = 0;
    int iChallengeStgNum = 0;

    void awake() override;

    void getPP(std::string_view name);
    void setPP(std::string_view name, int value);
    int getPPFirstStart(std::string_view key);
    void setPPFirstStart();
    int getPPThinkStatus();
    void setPPThinkStatus(int n);
    void setPPPlaceButton(int n);
    bool getPPPlaceButton(int n);
    void setPPFirstPlace(int n);
    bool getPPFirstPlace(int n);
    void setPPSecondPlace(int n);
    bool getPPSecondPlace(int n);
    int getPPHaveItem(std::string_view s);
    void setPPHaveItem(std::string_view s, int v);
    int getPPHaveChara(std::string_view s);
    void setPPHaveChara(std::string_view s, int v);
    void setPPThinkCheck(std::string_view place, int n);
    bool getPPThinkCheck(std::string_view key);
    void setPPTalk(int row);
    int getPPTalk(std::string_view key);
    void setPPTalkDelete(int row);
    void setPPTalkedFlg(std::string_view key);
    bool getPPTalkedFlg(std::string_view key);
    void setPPPower(float f);
    float getPPPower();
    void setPPBg(int n);
    int getPPBg(std::string_view key);
    void setPPUseItem(int n);
    bool getPPUseItem(std::string_view key);
    void setPPUseChara(int n);
    bool getPPUseChara(std::string_view key);
    void setPPEventStatus(int n);
    bool getPPEventStatus(std::string_view key);

    // Deletions saved at once, so a kill right after them cannot bring a stale key back
    // (a stale "Start" would resume a stage that was already cleared).
    void deletePP(std::string_view key);
    void deleteAllPP();

    // The world's store; a private in-memory one (with an error logged) when none was provided.
    platform::PreferenceStore& store();

    // Writes that belong together (a stage's clear, a save point's row, place and step) reach
    // the file in one save: while a batch is open the setters only change the store, and the
    // last batch to close saves once. A stop in the middle then finds all of them or none.
    class Batch {
      public:
        explicit Batch(PPManager* pp);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

      private:
        platform::Ref<PPManager> pp_;
    };

  private:
    void saveNow();
    int readInt(std::string_view key);
    int readCounter(std::string_view key);

    int batchDepth_ = 0;
    bool savePending_ = false;

    std::unique_ptr<platform::MemoryStore> fallback_;
};
