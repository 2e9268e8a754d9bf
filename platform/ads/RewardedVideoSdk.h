#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

struct AdReward {
    std::string label;
    int amount = 0;
};

// What the game hears from the SDK. Every field may be left empty.
struct RewardedVideoListener {
    std::function<void()> initialised;
    std::function<void(const std::string& unitId)> loaded;
    std::function<void(const std::string& unitId, int errorCode)> loadFailed;
    std::function<void(const std::string& unitId)> displayed;
    std::function<void(const std::string& unitId, int errorCode)> displayFailed;
    std::function<void(const std::string& unitId)> hidden;
    std::function<void(const std::string& unitId, const AdReward& reward)> rewardReceived;
};

// A rewarded-video ad service: the operations the game uses and its events.
//
// Events never reach a listener from inside the operation that caused them, nor from another
// thread: an implementation posts them (from any thread) and they are delivered when
// deliverPending() runs on the main thread, once a frame. So a listener may call the SDK again.
// Listeners are added and removed on the main thread.
class RewardedVideoSdk {
  public:
    using ListenerId = uint64_t;

    enum class EventKind {
        Initialised,
        Loaded,
        LoadFailed,
        Displayed,
        DisplayFailed,
        Hidden,
        RewardReceived
    };
    struct Event {
        EventKind kind;
        std::string unitId;
        int errorCode = 0;
        AdReward reward;
    };

    RewardedVideoSdk() = default;
    RewardedVideoSdk(const RewardedVideoSdk&) = delete;
    RewardedVideoSdk& operator=(const RewardedVideoSdk&) = delete;
    virtual ~RewardedVideoSdk() = default;

    virtual void setSdkKey(const std::string& key) = 0;
    virtual void initialize() = 0;
    virtual void load(const std::string& unitId) = 0;
    virtual bool isReady(const std::string& unitId) const = 0;
    // Shows a ready ad: displayed, then (when it closes) reward received if it was watched to
    // the end, then hidden. A unit with no ready ad gets display failed.
    virtual void show(const std::string& unitId) = 0;

    ListenerId addListener(RewardedVideoListener listener);
    void removeListener(ListenerId id);

    // Delivers what was posted before this call, in order, to every listener.
    void deliverPending();

  protected:
    void post(Event event);

  private:
    std::mutex queueMutex_;
    std::vector<Event> queue_;
    std::map<ListenerId, RewardedVideoListener> listeners_;
    ListenerId nextListener_ = 1;
};

}  // namespace platform
