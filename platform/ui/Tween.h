#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Object.h"

namespace platform {

class ComponentRegistry;

// How a tween runs once it reaches its end (scene data writes 0, 1 or 2): it stops there
// (Once), starts over (Loop) or runs back and forth (PingPong).
enum class TweenStyle { Once = 0, Loop = 1, PingPong = 2 };

// Drives one value of its object from `from` to `to` over `duration` seconds of game time,
// after `delay` seconds. Enabling the component (or activating its object) plays it forward
// from the start; rewind() returns it to the start; a Once tween that reaches its end switches
// itself off, so enabled() reads as "still playing", and then sends its on-finished method
// name (if bound) to the bound object. Time counts from the first frame that begins after the
// tween was started, like a routine's wait: at 0.1 s a frame a 0.5 s tween ends on the 5th.
class Tween : public Component {
  public:
    static constexpr float kDefaultDuration = 1.0f;

    float duration() const { return duration_; }
    // Takes effect at once: the progress is the time played over the duration.
    void setDuration(float seconds) { duration_ = seconds; }
    float delay() const { return delay_; }
    void setDelay(float seconds) { delay_ = seconds; }
    TweenStyle style() const { return style_; }
    void setStyle(TweenStyle style) { style_ = style; }

    // When a Once tween ends, `method` goes by name (sendMessage, no arguments) to `target`.
    // An empty target or name sends nothing; a target destroyed meanwhile gets nothing.
    void setOnFinished(ObjRef target, std::string method);
    const ObjRef& onFinishedTarget() const { return onFinishedTarget_; }
    const std::string& onFinishedMethod() const { return onFinishedMethod_; }

    // Progress 0..1 along the way from `from` to `to` (back and forth for PingPong).
    float factor() const { return factor_; }
    bool isFinished() const { return finished_; }
    bool isPlaying() const { return isActiveAndEnabled() && !finished_; }

    // Back to the start value; a tween that is enabled plays on from there.
    void rewind();
    // From the start, now, whether or not it was playing.
    void playForward();

    void awake() override;
    void onEnable() override;
    void update(float dt) override;

  protected:
    // Writes the value at factor() to the object.
    virtual void apply() = 0;
    // Scene data is outside input: derived classes check their values here.
    virtual void checkValues() {}
    // After `from` or `to` changed: a playing tween shows the new value at once.
    void refresh();

  private:
    friend void registerUiComponents(ComponentRegistry& registry);

    // Updates factor_ from the time played; true once a Once tween has reached its end.
    bool sample();
    void finish();

    float duration_ = kDefaultDuration;
    float delay_ = 0.0f;
    TweenStyle style_ = TweenStyle::Once;
    ObjRef onFinishedTarget_;
    std::string onFinishedMethod_;

    double elapsed_ = 0.0;
    float factor_ = 0.0f;
    bool finished_ = false;
    uint64_t startFrame_ = 0;
};

}  // namespace platform
