#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/ui/AlphaSource.h"

namespace platform {

// One key of a clip: the values its object takes at `time` seconds. A key may set any of the
// three channels; between two keys that set a channel it moves in a straight line.
struct MotionKey {
    float time = 0.0f;
    std::optional<Vec3> position;  // local position
    std::optional<Vec3> scale;     // local scale
    std::optional<float> alpha;    // fades the widgets on and below the object, 0..1
};

// A named run of keys, in time order. Its length is the time of its last key.
struct MotionClip {
    std::string name;
    bool loop = false;
    std::vector<MotionKey> keys;
    float length() const { return keys.empty() ? 0.0f : keys.back().time; }
};

// Scene data: {"name": "MabutaAnimation", "loop": false,
//              "keys": [{"time": 0, "scale": [1, 1]}, {"time": 0.2, "scale": [1, 0.1], "alpha":
//              1}]}
template <>
struct FieldCodec<MotionKey> {
    static bool read(const nlohmann::json& j, MotionKey& out, FieldLoadContext& ctx,
                     std::string& err);
    static void copy(const MotionKey& src, MotionKey& dst, const CloneMap&) { dst = src; }
};
template <>
struct FieldCodec<MotionClip> {
    static bool read(const nlohmann::json& j, MotionClip& out, FieldLoadContext& ctx,
                     std::string& err);
    static void copy(const MotionClip& src, MotionClip& dst, const CloneMap&) { dst = src; }
};

// The older keyframe player: named clips of local position, scale and alpha, played by name.
// A clip that does not loop holds its last key's values when it ends.
class ClipPlayer : public Component, public AlphaSource {
  public:
    const std::vector<MotionClip>& clips() const { return clips_; }
    void addClip(MotionClip clip);
    const MotionClip* findClip(std::string_view name) const;

    // Starts the clip from its beginning and shows its first values at once; an unknown name
    // is logged and leaves the player as it was.
    bool play(std::string_view name);
    void stop() { playing_.clear(); }
    bool isPlaying() const;
    bool isPlaying(std::string_view name) const { return isPlaying() && playing_ == name; }

    float alphaFactor() const override { return alpha_; }

    void update(float dt) override;

  private:
    friend void registerUiComponents(ComponentRegistry& registry);

    void sampleAt(const MotionClip& clip, double time);

    std::vector<MotionClip> clips_;
    std::string playing_;
    double elapsed_ = 0.0;
    float alpha_ = 1.0f;
    uint64_t startFrame_ = 0;
};

}  // namespace platform
