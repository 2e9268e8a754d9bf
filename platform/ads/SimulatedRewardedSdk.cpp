/*
 * Simulates ad loading and showing on the world's game clock. load and show only change state and
 * post events; runInputPhase, called by the world, completes due loads, advances the video and
 * then delivers the events. Each unit goes from idle to loading to ready and returns to idle when
 * shown or when its load fails. One video at most is up at a time, held in showing_.
 */
#include "platform/ads/SimulatedRewardedSdk.h"

#include <cmath>

namespace platform {

namespace {
// Frame times add up in floating point; a 1 s delay at 60 fps is due on frame 60.
constexpr double kTimeEpsilon = 1e-6;
const AdReward kReward{"reward", 1};
}  // namespace

SimulatedRewardedSdk::SimulatedRewardedSdk(World& world, const AdSettings& settings,
                                           std::unique_ptr<AdPlaceholderPresenter> presenter)
    : world_(world), settings_(settings.sanitized(world.log())), presenter_(std::move(presenter)) {
    world_.addFrameSystem(this);
}

SimulatedRewardedSdk::~SimulatedRewardedSdk() {
    // Takes the placeholder down without posting an event.
    if (showing_ && presenter_) presenter_->close();
    world_.removeFrameSystem(this);
}

void SimulatedRewardedSdk::setSettings(const AdSettings& settings) {
    settings_ = settings.sanitized(world_.log());
}

void SimulatedRewardedSdk::initialize() {
    if (initialised_) return;
    if (sdkKey_.empty()) world_.log().warning("simulated ads: initialised without an SDK key");
    initialised_ = true;
    post({EventKind::Initialised, {}, 0, {}});
}

void SimulatedRewardedSdk::load(const std::string& unitId) {
    // Recorded before any check, so refused and repeated requests count too.
    loadRequests_.push_back(world_.time());
    if (unitId.empty()) {
        post({EventKind::LoadFailed, unitId, kErrorNoUnitId, {}});
        return;
    }
    Unit& u = units_[unitId];
    if (u.state != UnitState::Idle) return;  // already loading or loaded
    u.state = UnitState::Loading;
    // The due time is fixed here; a later change of delay does not move it.
    u.readyAt = world_.time() + settings_.readyDelaySeconds;
}

bool SimulatedRewardedSdk::isReady(const std::string& unitId) const {
    auto it = units_.find(unitId);
    return it != units_.end() && it->second.state == UnitState::Ready;
}

void SimulatedRewardedSdk::show(const std::string& unitId) {
    if (showing_) {
        post({EventKind::DisplayFailed, unitId, kErrorAlreadyShowing, {}});
        return;
    }
    auto it = units_.find(unitId);
    if (it == units_.end() || it->second.state != UnitState::Ready) {
        post({EventKind::DisplayFailed, unitId, kErrorNotReady, {}});
        return;
    }
    // Done before the failure test, so a failed display also uses up the ad and the unit must be
    // loaded again.
    it->second.state = UnitState::Idle;  // an ad is shown once
    if (settings_.failToDisplay) {
        post({EventKind::DisplayFailed, unitId, kErrorDisplayFailed, {}});
        return;
    }
    post({EventKind::Displayed, unitId, 0, {}});
    // Must be set before the next line, because remainingSeconds returns 0 while nothing is
    // showing.
    showing_ = Showing{unitId, world_.time() + settings_.videoSeconds, 0};
    showing_->secondsLeft = remainingSeconds();
    if (presenter_) presenter_->open(unitId, showing_->secondsLeft, [this] { closeVideo(); });
}

int SimulatedRewardedSdk::remainingSeconds() const {
    if (!showing_) return 0;
    const double left = showing_->endsAt - world_.time();
    // Rounds up, so the count reads 1 until the end: 4.2 s left gives 5. Subtracting the epsilon
    // keeps 4.0000001 at 4 instead of 5.
    return left <= kTimeEpsilon ? 0 : static_cast<int>(std::ceil(left - kTimeEpsilon));
}

int SimulatedRewardedSdk::secondsLeft() const {
    return showing_ ? showing_->secondsLeft : 0;
}

void SimulatedRewardedSdk::closeVideo() {
    if (showing_) finishShowing(/*watched=*/false);
}

void SimulatedRewardedSdk::finishShowing(bool watched) {
    // Copied first, since the reset destroys the original. Clearing showing_ before closing the
    // presenter also makes a nested closeVideo do nothing.
    const std::string unitId = showing_->unitId;
    showing_.reset();
    if (presenter_) presenter_->close();
    if (watched) post({EventKind::RewardReceived, unitId, 0, kReward});
    post({EventKind::Hidden, unitId, 0, {}});
}

void SimulatedRewardedSdk::runInputPhase() {
    const double now = world_.time();
    for (auto& [unitId, u] : units_) {
        // neverReady and failToLoad are read when a load falls due, not when it was asked for.
        // Turning neverReady off lets an overdue load finish on the next frame.
        if (u.state != UnitState::Loading || settings_.neverReady) continue;
        if (now + kTimeEpsilon < u.readyAt) continue;
        if (settings_.failToLoad) {
            u.state = UnitState::Idle;
            post({EventKind::LoadFailed, unitId, kErrorNoFill, {}});
        } else {
            u.state = UnitState::Ready;
            post({EventKind::Loaded, unitId, 0, {}});
        }
    }
    if (showing_) {
        if (now + kTimeEpsilon >= showing_->endsAt) {
            finishShowing(/*watched=*/true);
        } else if (const int left = remainingSeconds(); left != showing_->secondsLeft) {
            showing_->secondsLeft = left;
            if (presenter_) presenter_->setSecondsLeft(left);
        }
    }
    // Runs last, so this frame's events arrive in this frame, and a listener that calls load
    // cannot add to units_ during the loop above.
    deliverPending();
}

}  // namespace platform
