/*
 * Steps through frame names at a fixed rate and writes the current one to the Sprite on the same
 * object. update() gathers time, moves the index by the whole frames due and calls show(), which
 * first pulls the index into range. Enabling, rewinding and starting note the world frame, and
 * update() counts no time in that frame.
 */
#include "platform/ui/SpriteAnimation.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"
#include "platform/ui/Sprite.h"

namespace platform {

namespace {

constexpr double kTimeEpsilon = 1e-6;

}  // namespace

void SpriteAnimation::setNamePrefix(std::string prefix, int frameCount) {
    // A non-empty list takes precedence over the prefix, so it has to go.
    frames_.clear();
    namePrefix_ = std::move(prefix);
    frameCount_ = frameCount;
}

int SpriteAnimation::frameCount() const {
    if (!frames_.empty()) return static_cast<int>(frames_.size());
    return frameCount_ > 0 ? frameCount_ : 0;
}

std::string SpriteAnimation::frameName(int index) const {
    if (index < 0 || index >= frameCount()) return {};
    if (!frames_.empty()) return frames_[static_cast<size_t>(index)];
    return namePrefix_ + std::to_string(index + 1);
}

void SpriteAnimation::awake() {
    if (std::isnan(framesPerSecond_) || framesPerSecond_ <= 0.0f) {
        world().log().error("SpriteAnimation on \"" + gameObject().name() +
                            "\": frames per second must be above 0; the frame stays as it is");
        framesPerSecond_ = 0.0f;
    }
    if (frames_.empty() && frameCount_ < 0) {
        world().log().error("SpriteAnimation on \"" + gameObject().name() +
                            "\": negative frame count; using 0");
        frameCount_ = 0;
    }
}

void SpriteAnimation::onEnable() {
    startFrame_ = world().frameCount();
    show();
}

void SpriteAnimation::rewind() {
    index_ = 0;
    sinceFrame_ = 0.0;
    startFrame_ = world().frameCount();
    show();
}

void SpriteAnimation::play() {
    // Of 3 frames, a finished run rests at index 2, with nothing left to play from there.
    if (!playing_ && !loop_ && index_ >= frameCount() - 1) rewind();
    if (!playing_) startFrame_ = world().frameCount();
    playing_ = true;
}

void SpriteAnimation::show() {
    if (frameCount() == 0) return;
    if (index_ >= frameCount()) index_ = frameCount() - 1;
    if (auto* sprite = gameObject().getComponent<Sprite>())
        sprite->setSpriteName(frameName(index_));
}

void SpriteAnimation::update(float dt) {
    const int count = frameCount();
    if (!playing_ || count == 0 || !(framesPerSecond_ > 0.0f)) return;
    if (world().frameCount() == startFrame_) return;
    const double period = 1.0 / framesPerSecond_;
    sinceFrame_ += dt;
    // Whole frames due this update, counted rather than stepped so a huge rate cannot spin.
    const double steps = std::floor((sinceFrame_ + kTimeEpsilon) / period);
    if (steps < 1.0) return;
    // At 10 frames per second, 0.25 s gives 2 steps and leaves 0.05 s. The epsilon can grant a
    // step slightly early, so the remainder is kept from going below zero.
    sinceFrame_ = std::max(0.0, sinceFrame_ - steps * period);
    if (loop_) {
        // Index 2 of 3 frames plus 2 steps is 4, which wraps to 1.
        index_ = static_cast<int>(std::fmod(index_ + steps, static_cast<double>(count)));
    } else if (index_ + steps <= count - 1) {
        index_ += static_cast<int>(steps);
    } else {
        // The last frame has had its time: stop on it.
        index_ = count - 1;
        playing_ = false;
        sinceFrame_ = 0.0;
    }
    show();
}

}  // namespace platform
