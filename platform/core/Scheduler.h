#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Routine.h"

namespace platform {

class Component;

// Runs the timed routines and delayed calls of one world. Each entry belongs to a component;
// an entry whose component is gone is dropped without running again.
class Scheduler {
  public:
    // Frame times add up in floating point; a wait of 0.5 s at 60 fps must end on frame 30, not
    // 31. Whatever steps time by a target (the headless runner) uses the same slack.
    static constexpr double kTimeEpsilon = 1e-6;

    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    ~Scheduler();

    double now() const { return now_; }
    uint64_t frame() const { return frame_; }
    void setClock(double now, uint64_t frame) {
        now_ = now;
        frame_ = frame;
    }

    // Attaches the routine and runs it up to its first wait.
    RoutineHandle start(Component& owner, Routine routine, std::string_view name);
    void stop(RoutineHandle handle);
    void stopNamed(const Component& owner, std::string_view name);
    void stopAll(const Component& owner);
    bool isRunning(const Component& owner, std::string_view name) const;
    size_t runningCount() const;

    void invoke(Component& owner, std::string_view name, float delaySeconds);
    void cancelInvoke(const Component& owner, std::string_view name);
    bool isInvoking(const Component& owner, std::string_view name) const;
    void dropInvokes(const Component& owner);

    // Resumes the routines whose wait is over, then makes the delayed calls that are due.
    void run();
    // Frees the coroutine frames of finished and stopped routines. A frame's clean-up may reach
    // back into the scheduler (stop, start, destroy an object).
    void sweep();
    // Ends everything; routines started by the clean-ups of the ones it ends are refused.
    void clear();

  private:
    struct Task {
        uint64_t id;
        std::weak_ptr<Component> owner;
        const Component* ownerRaw;
        std::string name;
        Routine::Handle handle;
        bool stopped = false;
        bool running = false;
    };
    struct Delayed {
        std::weak_ptr<Component> owner;
        const Component* ownerRaw;
        std::string name;
        double start;
        double seconds;
        uint64_t frame;
        bool cancelled = false;
    };
    bool due(const Routine::promise_type& p) const;
    void resume(Task& task);

    std::vector<std::unique_ptr<Task>> tasks_;
    std::vector<Delayed> delayed_;
    uint64_t nextId_ = 1;
    bool clearing_ = false;
    double now_ = 0;
    uint64_t frame_ = 0;
};

}  // namespace platform
