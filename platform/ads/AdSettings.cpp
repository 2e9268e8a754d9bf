/*
 * Builds the ad configuration from named text values and brings its times into range. Each value
 * is looked up, parsed strictly and written over a default; text that does not parse is logged and
 * leaves the default standing. The range check runs last, on the assembled settings, and is also
 * available alone for settings filled in by other means. The two shape tests are separate: loading
 * does not call them, so a malformed key or unit id passes through unchanged.
 */
#include "platform/ads/AdSettings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace platform {

namespace {

// Ignores case. Empty text counts as false, while nullopt means unrecognised, which lets the
// caller log it.
std::optional<bool> parseFlag(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    if (s == "1" || s == "true" || s == "yes" || s == "on") return true;
    if (s == "0" || s == "false" || s == "no" || s == "off" || s.empty()) return false;
    return std::nullopt;
}

// The whole text must be one finite number: "2.5" passes, while "2.5s", "inf" and "1e99", which
// overflows to infinity, are refused.
std::optional<float> parseSeconds(const std::string& s) {
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

float clampSeconds(float v, float fallback, const char* what, Log& log) {
    // NaN fails both comparisons below, so without this test it would be returned as a valid time.
    if (std::isnan(v)) {
        log.error(std::string("ad settings: ") + what + " is not a number; using " +
                  std::to_string(fallback));
        return fallback;
    }
    // For example, -1 becomes 0 and 900 becomes 600; infinity is clamped here too.
    if (v < 0 || v > AdSettings::kMaxSeconds) {
        const float c = std::clamp(v, 0.0f, AdSettings::kMaxSeconds);
        log.error(std::string("ad settings: ") + what + " " + std::to_string(v) +
                  " is outside 0.." + std::to_string(AdSettings::kMaxSeconds) + " s; using " +
                  std::to_string(c));
        return c;
    }
    return v;
}

}  // namespace

AdSettings AdSettings::fromEnvironment(const Lookup& lookup, Log& log) {
    AdSettings s;
    s.sdkKey = kDefaultSdkKey;
    s.rewardedAdUnitId = kDefaultUnitId;
    auto text = [&](const char* name) -> std::optional<std::string> {
        // An empty lookup function acts as if every variable were unset.
        const char* v = lookup ? lookup(name) : nullptr;
        if (!v) return std::nullopt;
        return std::string(v);
    };
    // A variable set to empty text is not unset: it replaces the default key with an empty one.
    if (auto v = text(kEnvSdkKey)) s.sdkKey = *v;
    if (auto v = text(kEnvUnitId)) s.rewardedAdUnitId = *v;
    for (auto [name, field] : {std::pair{kEnvReadyDelay, &AdSettings::readyDelaySeconds},
                               std::pair{kEnvVideoSeconds, &AdSettings::videoSeconds}}) {
        const auto v = text(name);
        if (!v) continue;
        // On failure the field still holds its default, which is the number the message reports.
        if (auto secs = parseSeconds(*v))
            s.*field = *secs;
        else
            log.error(std::string("ad settings: ") + name + "=\"" + *v +
                      "\" is not a number of seconds; keeping " + std::to_string(s.*field));
    }
    for (auto [name, field] : {std::pair{kEnvNeverReady, &AdSettings::neverReady},
                               std::pair{kEnvFailToLoad, &AdSettings::failToLoad},
                               std::pair{kEnvFailToDisplay, &AdSettings::failToDisplay}}) {
        const auto v = text(name);
        if (!v) continue;
        if (auto flag = parseFlag(*v))
            s.*field = *flag;
        else
            log.error(std::string("ad settings: ") + name + "=\"" + *v +
                      "\" is not 0 or 1; keeping it off");
    }
    return s.sanitized(log);
}

// Works on a copy and changes only the two times.
AdSettings AdSettings::sanitized(Log& log) const {
    AdSettings s = *this;
    s.readyDelaySeconds =
        clampSeconds(readyDelaySeconds, kDefaultReadyDelaySeconds, "ready delay", log);
    s.videoSeconds = clampSeconds(videoSeconds, kDefaultVideoSeconds, "video length", log);
    return s;
}

bool AdSettings::hasWellFormedUnitId() const {
    return rewardedAdUnitId.size() == kUnitIdLength &&
           std::all_of(rewardedAdUnitId.begin(), rewardedAdUnitId.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool AdSettings::hasWellFormedSdkKey() const {
    // The cast matters because isalnum has undefined behaviour for a negative char other than EOF.
    return sdkKey.size() == kSdkKeyLength && std::all_of(sdkKey.begin(), sdkKey.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
           });
}

}  // namespace platform
