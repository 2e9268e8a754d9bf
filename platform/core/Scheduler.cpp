/*
 * Drives coroutines and delayed calls from a clock set from outside through setClock. A wait
 * stamps its start into the coroutine's promise, and run compares that stamp with the clock to
 * decide whom to resume. Stopping and cancelling just set flags, so they can be used from inside a
 * running routine. Coroutine frames are destroyed later, by sweep or clear, and spent delayed
 * calls are erased at the end of run.
 */
#include "platform/core/Scheduler.h"

#include <algorithm>

#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace platform {

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.waitKind = Routine::WaitKind::Seconds;
    p.waitSeconds = seconds;
    // start attaches the scheduler before the first resume, so a routine started there finds its
    // clock; the zeros serve a promise with none attached.
    p.waitStart = p.scheduler ? p.scheduler->now() : 0;
    p.waitFrame = p.scheduler ? p.scheduler->frame() : 0;
}

void WaitFrame::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.waitKind = Routine::WaitKind::Frame;
    p.waitFrame = p.scheduler ? p.scheduler->frame() : 0;
}

Scheduler::~Scheduler() {
    clear();
}

void Scheduler::clear() {
    clearing_ = true;
    // Taken out first: a frame's clean-up may look at the list while its frame is destroyed.
    std::vector<std::unique_ptr<Task>> tasks = std::move(tasks_);
    tasks_.clear();
    for (auto& t : tasks)
        if (t->handle) t->handle.destroy();
    tasks_.clear();
    delayed_.clear();
    clearing_ = false;
}

RoutineHandle Scheduler::start(Component& owner, Routine routine, std::string_view name) {
    // On refusal the routine parameter still owns its frame and destroys it on return.
    if (clearing_) return {};
    Routine::Handle h = routine.release();
    if (!h) return {};
    h.promise().scheduler = this;
    auto task = std::make_unique<Task>();
    task->id = nextId_++;
    task->owner = owner.weak_from_this();
    task->ownerRaw = &owner;
    task->name = std::string(name);
    task->handle = h;
    Task& ref = *task;
    tasks_.push_back(std::move(task));
    // The id is taken before the body runs. A routine that ends inside this first resume still
    // yields a non-zero handle.
    const RoutineHandle handle{ref.id};
    // tasks_ may grow while the routine runs; the Task itself stays put (unique_ptr).
    resume(ref);
    return handle;
}

void Scheduler::resume(Task& task) {
    // While this flag is set, run will not resume the coroutine again and sweep will not destroy
    // it, even if the routine stops itself or calls back into the scheduler.
    task.running = true;
    task.handle.promise().waitKind = Routine::WaitKind::None;
    task.handle.resume();
    task.running = false;
}

bool Scheduler::due(const Routine::promise_type& p) const {
    // The frame test comes first, so even a wait of zero seconds lasts until a later frame. For a
    // 0.5 s wait begun at 1.0, a clock of 1.4999999 is enough: 0.4999999 plus the slack of
    // 0.000001 passes 0.5.
    if (frame_ <= p.waitFrame) return false;
    if (p.waitKind == Routine::WaitKind::Seconds)
        return now_ - p.waitStart + kTimeEpsilon >= p.waitSeconds;
    return true;
}

void Scheduler::run() {
    // Index loop: routines started while running are appended and wait at least a frame.
    for (size_t i = 0; i < tasks_.size(); ++i) {
        // The reference is to the Task, not to the vector's slot, so it stays good if the resumed
        // routine starts others and the vector moves.
        Task& t = *tasks_[i];
        if (t.stopped || t.running || t.handle.done()) continue;
        // The lock also keeps the component alive while its coroutine runs.
        auto owner = t.owner.lock();
        if (!owner || owner->isDestroyed()) {
            t.stopped = true;
            continue;
        }
        if (!due(t.handle.promise())) continue;
        resume(t);
    }
    for (size_t i = 0; i < delayed_.size(); ++i) {
        if (delayed_[i].cancelled) continue;
        if (frame_ <= delayed_[i].frame ||
            now_ - delayed_[i].start + kTimeEpsilon < delayed_[i].seconds)
            continue;
        // Marked before the call, so the entry fires once and isInvoking no longer reports it from
        // inside the called method. The erase waits until the loop is over because it would shift
        // the indices.
        delayed_[i].cancelled = true;
        auto owner = delayed_[i].owner.lock();
        if (!owner || owner->isDestroyed()) continue;
        const std::string name = delayed_[i].name;  // the call may add entries
        if (const auto* fn = owner->messageTable().findNoArg(name)) {
            (*fn)(*owner);
        } else {
            owner->world().log().error("invoke: no method \"" + name + "\" on " +
                                       owner->gameObject().name());
        }
    }
    std::erase_if(delayed_, [](const Delayed& d) { return d.cancelled; });
}

void Scheduler::sweep() {
    // Unlinked first, destroyed after: a frame's clean-up may stop, start or destroy, which walks
    // and grows tasks_.
    std::vector<std::unique_ptr<Task>> ended;
    std::erase_if(tasks_, [&](std::unique_ptr<Task>& t) {
        if (t->running || !(t->stopped || t->handle.done())) return false;
        ended.push_back(std::move(t));
        return true;
    });
    for (auto& t : ended) t->handle.destroy();
}

void Scheduler::stop(RoutineHandle handle) {
    // Ids are handed out from 1, so an empty handle matches nothing.
    for (auto& t : tasks_)
        if (t->id == handle.id) t->stopped = true;
}

void Scheduler::stopNamed(const Component& owner, std::string_view name) {
    for (auto& t : tasks_)
        if (t->ownerRaw == &owner && t->name == name) t->stopped = true;
}

void Scheduler::stopAll(const Component& owner) {
    for (auto& t : tasks_)
        if (t->ownerRaw == &owner) t->stopped = true;
}

bool Scheduler::isRunning(const Component& owner, std::string_view name) const {
    return std::any_of(tasks_.begin(), tasks_.end(), [&](const std::unique_ptr<Task>& t) {
        return t->ownerRaw == &owner && t->name == name && !t->stopped && !t->handle.done();
    });
}

size_t Scheduler::runningCount() const {
    return static_cast<size_t>(std::count_if(tasks_.begin(), tasks_.end(), [](const auto& t) {
        return !t->stopped && !t->handle.done();
    }));
}

void Scheduler::invoke(Component& owner, std::string_view name, float delaySeconds) {
    // Storing the frame makes a call with zero delay wait for a later frame, as routines do.
    delayed_.push_back(
        {owner.weak_from_this(), &owner, std::string(name), now_, delaySeconds, frame_, false});
}

void Scheduler::cancelInvoke(const Component& owner, std::string_view name) {
    for (auto& d : delayed_)
        if (d.ownerRaw == &owner && (name.empty() || d.name == name)) d.cancelled = true;
}

bool Scheduler::isInvoking(const Component& owner, std::string_view name) const {
    return std::any_of(delayed_.begin(), delayed_.end(), [&](const Delayed& d) {
        return d.ownerRaw == &owner && !d.cancelled && d.name == name;
    });
}

void Scheduler::dropInvokes(const Component& owner) {
    cancelInvoke(owner, {});
}

}  // namespace platform
