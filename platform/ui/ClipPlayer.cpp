/*
 * Reads keyframe clips from JSON and plays one at a time, writing the object's local position and
 * scale and keeping an alpha for widgets to multiply by. The clip reader refuses keys out of time
 * order and addClip() sorts them, because channelAt() and the clip's length rely on that order.
 * play() finds a clip by name, shows its start and notes the world frame; update() then adds time,
 * samples the clip and clears the playing name at the end. That name is the whole playing state,
 * so clearing it is what stops a clip.
 */
#include "platform/ui/ClipPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"

namespace platform {

namespace {

constexpr double kTimeEpsilon = 1e-6;

bool readFinite(const nlohmann::json& j, float& out, std::string& err, const char* what) {
    if (!j.is_number()) return err = std::string(what) + ": expected a number", false;
    out = j.get<float>();
    // Checked after the narrowing to float, so a number too large for a float is refused as well.
    if (!std::isfinite(out)) return err = std::string(what) + ": not a finite number", false;
    return true;
}

// The channel's value at `time`: straight lines between the keys that set it, held before the
// first and after the last. Nothing when no key sets it.
template <class V, class Get>
std::optional<V> channelAt(const std::vector<MotionKey>& keys, double time, Get get) {
    // The last key at or before `time` that sets this channel. Keys without the channel are
    // skipped, so alpha can run straight across a key that sets only position. Of two keys at the
    // same time the later one wins.
    const MotionKey* before = nullptr;
    for (const MotionKey& k : keys) {
        const std::optional<V>& v = get(k);
        if (!v) continue;
        if (k.time <= time) {
            before = &k;
            continue;
        }
        if (!before) return *v;
        const float span = k.time - before->time;
        // Scale 1 at 0 s and 0.1 at 0.2 s, asked for 0.05 s: f is 0.25 and the result 0.775.
        const float f = span > 0.0f ? static_cast<float>((time - before->time) / span) : 1.0f;
        const V& a = *get(*before);
        return a + (*v - a) * f;
    }
    if (before) return *get(*before);
    return std::nullopt;
}

}  // namespace

bool FieldCodec<MotionKey>::read(const nlohmann::json& j, MotionKey& out, FieldLoadContext& ctx,
                                 std::string& err) {
    if (!j.is_object()) return err = "a clip key must be an object", false;
    // Starts blank, so a channel the data leaves out is unset even if `out` held an older key.
    out = MotionKey{};
    for (const auto& [key, value] : j.items()) {
        if (key == "time") {
            if (!readFinite(value, out.time, err, "time")) return false;
            if (out.time < 0.0f) return err = "time: must not be negative", false;
        } else if (key == "position" || key == "scale") {
            Vec3 v;
            if (!FieldCodec<Vec3>::read(value, v, ctx, err)) return err = key + ": " + err, false;
            (key == "position" ? out.position : out.scale) = v;
        } else if (key == "alpha") {
            float a = 0.0f;
            if (!readFinite(value, a, err, "alpha")) return false;
            out.alpha = std::clamp(a, 0.0f, 1.0f);
        } else {
            return err = "unknown clip key field \"" + key + "\"", false;
        }
    }
    // The default time is 0, so without this test a forgotten time would pass as a key at the
    // start.
    if (!j.contains("time")) return err = "a clip key needs a time", false;
    return true;
}

bool FieldCodec<MotionClip>::read(const nlohmann::json& j, MotionClip& out, FieldLoadContext& ctx,
                                  std::string& err) {
    if (!j.is_object()) return err = "a clip must be an object", false;
    out = MotionClip{};
    for (const auto& [key, value] : j.items()) {
        if (key == "name") {
            if (!value.is_string() || value.get<std::string>().empty())
                return err = "name: expected a clip name", false;
            out.name = value.get<std::string>();
        } else if (key == "loop") {
            if (!FieldCodec<bool>::read(value, out.loop, ctx, err))
                return err = "loop: " + err, false;
        } else if (key == "keys") {
            if (!FieldCodec<std::vector<MotionKey>>::read(value, out.keys, ctx, err))
                return err = "keys: " + err, false;
        } else {
            return err = "unknown clip field \"" + key + "\"", false;
        }
    }
    if (out.name.empty()) return err = "a clip needs a name", false;
    // Equal times are let through: they make the value jump at that moment.
    for (size_t i = 1; i < out.keys.size(); ++i)
        if (out.keys[i].time < out.keys[i - 1].time)
            return err = "clip \"" + out.name + "\": keys must be in time order", false;
    return true;
}

void ClipPlayer::addClip(MotionClip clip) {
    // A stable sort keeps keys of equal time in the order given, which decides the one channelAt()
    // takes.
    std::stable_sort(clip.keys.begin(), clip.keys.end(),
                     [](const MotionKey& a, const MotionKey& b) { return a.time < b.time; });
    clips_.push_back(std::move(clip));
}

const MotionClip* ClipPlayer::findClip(std::string_view name) const {
    // With two clips of one name, the first added is the one played.
    for (const MotionClip& c : clips_)
        if (c.name == name) return &c;
    return nullptr;
}

bool ClipPlayer::play(std::string_view name) {
    const MotionClip* clip = findClip(name);
    if (!clip) {
        world().log().error("ClipPlayer on \"" + gameObject().name() + "\": no clip named \"" +
                            std::string(name) + "\"");
        return false;
    }
    // Kept as a name and not a pointer, since addClip() may move the stored clips.
    playing_ = clip->name;
    elapsed_ = 0.0;
    startFrame_ = world().frameCount();
    sampleAt(*clip, 0.0);
    return true;
}

bool ClipPlayer::isPlaying() const {
    return !playing_.empty() && isActiveAndEnabled();
}

// A channel no key sets is left alone: the object keeps its position or scale, and alpha_ keeps
// what an earlier clip left there.
void ClipPlayer::sampleAt(const MotionClip& clip, double time) {
    if (auto p = channelAt<Vec3>(
            clip.keys, time,
            [](const MotionKey& k) -> const std::optional<Vec3>& { return k.position; }))
        gameObject().setLocalPosition(*p);
    if (auto s = channelAt<Vec3>(
            clip.keys, time,
            [](const MotionKey& k) -> const std::optional<Vec3>& { return k.scale; }))
        gameObject().setLocalScale(*s);
    if (auto a = channelAt<float>(
            clip.keys, time,
            [](const MotionKey& k) -> const std::optional<float>& { return k.alpha; }))
        alpha_ = std::clamp(*a, 0.0f, 1.0f);
}

void ClipPlayer::update(float dt) {
    if (playing_.empty() || world().frameCount() == startFrame_) return;
    const MotionClip* clip = findClip(playing_);
    if (!clip) {
        playing_.clear();
        return;
    }
    elapsed_ += dt;
    const double length = clip->length();
    if (length <= 0.0) {
        // Nothing to run through: the one pose, then done (a zero-length loop would never end).
        sampleAt(*clip, 0.0);
        playing_.clear();
        return;
    }
    if (clip->loop) {
        // Carries the surplus into the next round: with a length of 0.5, an elapsed 0.6 goes on
        // from 0.1.
        elapsed_ = std::fmod(elapsed_, length);
        sampleAt(*clip, elapsed_);
        return;
    }
    // Summed frame times can fall a hair short of the length. Sampling at the length itself, not
    // at elapsed_, leaves the last key's exact values in place.
    if (elapsed_ >= length - kTimeEpsilon) {
        sampleAt(*clip, length);
        playing_.clear();
        return;
    }
    sampleAt(*clip, elapsed_);
}

}  // namespace platform
