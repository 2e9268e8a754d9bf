/*
 * Queues ad events from any thread and hands them to listeners later, on the thread that calls
 * deliverPending. The mutex guards only the queue; the listener map has no lock and belongs to the
 * delivering thread. Events stay in posting order, and listeners hear each one in the order they
 * were added, since ids only grow and the map is sorted by id.
 */
#include "platform/ads/RewardedVideoSdk.h"

namespace platform {

RewardedVideoSdk::ListenerId RewardedVideoSdk::addListener(RewardedVideoListener listener) {
    const ListenerId id = nextListener_++;
    listeners_.emplace(id, std::move(listener));
    return id;
}

void RewardedVideoSdk::removeListener(ListenerId id) {
    listeners_.erase(id);
}

void RewardedVideoSdk::post(Event event) {
    const std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(event));
}

void RewardedVideoSdk::deliverPending() {
    std::vector<Event> due;
    {
        const std::lock_guard<std::mutex> lock(queueMutex_);
        // Swapping empties the queue under a short lock. The callbacks run unlocked, so one that
        // posts does not deadlock, and its event waits for the next call.
        due.swap(queue_);
    }
    for (const Event& e : due) {
        // A listener may add or remove listeners; walk a snapshot of the ids.
        std::vector<ListenerId> ids;
        // Taken anew for each event: a listener added during one event misses it but hears the
        // next in the same batch.
        for (const auto& [id, l] : listeners_) ids.push_back(id);
        for (ListenerId id : ids) {
            auto it = listeners_.find(id);
            // An earlier callback for this event may have removed this listener.
            if (it == listeners_.end()) continue;
            const RewardedVideoListener l = it->second;  // a copy survives its own removal
            switch (e.kind) {
                case EventKind::Initialised:
                    if (l.initialised) l.initialised();
                    break;
                case EventKind::Loaded:
                    if (l.loaded) l.loaded(e.unitId);
                    break;
                case EventKind::LoadFailed:
                    if (l.loadFailed) l.loadFailed(e.unitId, e.errorCode);
                    break;
                case EventKind::Displayed:
                    if (l.displayed) l.displayed(e.unitId);
                    break;
                case EventKind::DisplayFailed:
                    if (l.displayFailed) l.displayFailed(e.unitId, e.errorCode);
                    break;
                case EventKind::Hidden:
                    if (l.hidden) l.hidden(e.unitId);
                    break;
                case EventKind::RewardReceived:
                    if (l.rewardReceived) l.rewardReceived(e.unitId, e.reward);
                    break;
            }
        }
    }
}

}  // namespace platform
