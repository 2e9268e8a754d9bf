/*
 * Runs a progress factor over time, which the tweens built on this class turn into values of their
 * own. Enabling rewinds to 0; each later update() adds time, lets sample() work out the factor and
 * calls apply(). When sample() reports the end, finish() switches the tween off and messages the
 * bound object. Bad durations and delays count as 0, both on awake and when sampling.
 */
#include "platform/ui/Tween.h"

#include <cmath>

#include "platform/core/World.h"

namespace platform {

namespace {

// Absorbs float drift in frame times, as the routines' waits do.
constexpr double kTimeEpsilon = 1e-6;

bool validSeconds(float s) {
    return !std::isnan(s) && s >= 0.0f;
}

}  // namespace

void Tween::setOnFinished(ObjRef target, std::string method) {
    onFinishedTarget_ = std::move(target);
    onFinishedMethod_ = std::move(method);
}

void Tween::awake() {
    const std::string who = typeName().empty() ? std::string("tween") : typeName();
    if (!validSeconds(duration_)) {
        world().log().error(who + " on \"" + gameObject().name() + "\": bad duration; using 0");
        duration_ = 0.0f;
    }
    if (!validSeconds(delay_)) {
        world().log().error(who + " on \"" + gameObject().name() + "\": bad delay; using 0");
        delay_ = 0.0f;
    }
    if (style_ != TweenStyle::Once && style_ != TweenStyle::Loop &&
        style_ != TweenStyle::PingPong) {
        world().log().error(who + " on \"" + gameObject().name() + "\": unknown style; using Once");
        style_ = TweenStyle::Once;
    }
    checkValues();
}

void Tween::onEnable() {
    rewind();
}

void Tween::rewind() {
    elapsed_ = 0.0;
    factor_ = 0.0f;
    finished_ = false;
    startFrame_ = world().frameCount();
    apply();
}

void Tween::playForward() {
    rewind();
    setEnabled(true);
}

void Tween::refresh() {
    // A stopped tween must not move its object just because an end value was set.
    if (isPlaying()) apply();
}

void Tween::update(float dt) {
    // Not in the frame it was started in: its time begins with the next frame.
    if (finished_ || world().frameCount() == startFrame_) return;
    elapsed_ += dt;
    const bool done = sample();
    apply();
    if (done) finish();
}

bool Tween::sample() {
    const double delay = validSeconds(delay_) ? delay_ : 0.0;
    const double duration = validSeconds(duration_) ? duration_ : 0.0;
    const double played = elapsed_ - delay;
    // During the delay the factor stays 0, so update() keeps applying the start value.
    if (played < -kTimeEpsilon) {
        factor_ = 0.0f;
        return false;
    }
    if (duration <= 0.0) {
        // Nothing to run through: straight to the end, never a division by zero.
        factor_ = 1.0f;
        // Without a duration, Loop and PingPong sit at the end value and never finish.
        return style_ == TweenStyle::Once;
    }
    const double run = played < 0.0 ? 0.0 : played;
    switch (style_) {
        case TweenStyle::Loop:
            factor_ = static_cast<float>(std::fmod(run, duration) / duration);
            return false;
        case TweenStyle::PingPong: {
            // One round is there and back: with a duration of 2, a run of 3 gives p 1.5 and a
            // factor of 0.5 on the way back.
            const double p = std::fmod(run, 2.0 * duration) / duration;
            factor_ = static_cast<float>(p <= 1.0 ? p : 2.0 - p);
            return false;
        }
        case TweenStyle::Once:
        default:
            if (run >= duration - kTimeEpsilon) {
                factor_ = 1.0f;
                return true;
            }
            factor_ = static_cast<float>(run / duration);
            return false;
    }
}

void Tween::finish() {
    // Both happen before the message goes out; done afterwards, they would stop a tween the
    // receiver had just restarted.
    finished_ = true;
    setEnabled(false);
    // Read the binding after switching off: the receiver may restart or rebind this tween.
    SceneObject* target = onFinishedTarget_.get();
    // A copy, so a receiver that rebinds the tween does not change the name while it is being
    // sent.
    const std::string method = onFinishedMethod_;
    if (target && !method.empty()) target->sendMessage(method);
}

}  // namespace platform
