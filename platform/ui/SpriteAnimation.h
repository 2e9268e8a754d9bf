#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace platform {

class ComponentRegistry;
class Sprite;

// Flips the sprite name of the Sprite on its object through a list of frames at a fixed rate.
// The frames are `frames` when that list is not empty, else `namePrefix` + 1 .. `frameCount`
// ("eye" and 3 give "eye1", "eye2", "eye3"). A looping animation starts over after its last
// frame; one that does not loop stops on its last frame once that frame has had its time.
// Disabling pauses it where it is; enabling goes on from there (rewind() starts it over).
class SpriteAnimation : public Component {
  public:
    static constexpr float kDefaultFramesPerSecond = 30.0f;

    const std::vector<std::string>& frames() const { return frames_; }
    void setFrames(std::vector<std::string> frames) { frames_ = std::move(frames); }
    void setNamePrefix(std::string prefix, int frameCount);
    float framesPerSecond() const { return framesPerSecond_; }
    void setFramesPerSecond(float fps) { framesPerSecond_ = fps; }
    bool loop() const { return loop_; }
    void setLoop(bool loop) { loop_ = loop; }

    int frameCount() const;
    std::string frameName(int index) const;
    int frameIndex() const { return index_; }

    // Back to the first frame, shown at once; playing or not as before.
    void rewind();
    // Plays on from the current frame; one that had stopped at its end starts over.
    void play();
    void stop() { playing_ = false; }
    bool isPlaying() const { return playing_ && isActiveAndEnabled(); }

    void awake() override;
    void onEnable() override;
    void update(float dt) override;

  private:
    friend void registerUiComponents(ComponentRegistry& registry);

    void show();

    std::vector<std::string> frames_;
    std::string namePrefix_;
    int frameCount_ = 0;
    float framesPerSecond_ = kDefaultFramesPerSecond;
    bool loop_ = true;

    int index_ = 0;
    double sinceFrame_ = 0.0;
    bool playing_ = true;
    uint64_t startFrame_ = 0;
};

}  // namespace platform
