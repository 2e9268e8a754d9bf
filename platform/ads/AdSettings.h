#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/core/Log.h"

namespace platform {

// The configuration of the rewarded-video service, read by the app from its options or the
// environment. The key and unit id are settings; their defaults are this game's own values for
// the simulated service, so a plain launch offers videos. The rest tunes the simulated SDK (the
// desktop default) and lets tests make it slow, never ready or failing.
struct AdSettings {
    static constexpr float kDefaultReadyDelaySeconds = 1.0f;
    static constexpr float kDefaultVideoSeconds = 5.0f;
    static constexpr float kMaxSeconds = 600.0f;
    static constexpr size_t kUnitIdLength = 16;
    static constexpr size_t kSdkKeyLength = 86;
    // What an unset GENTOU_AD_UNIT_ID / GENTOU_AD_SDK_KEY reads as.
    static constexpr std::string_view kDefaultUnitId = "67e9709e5a1d0c01";
    static constexpr std::string_view kDefaultSdkKey =
        "gentou-simulated-rewarded-video-000000000000000000000000000000000000000000000000000001";
    static_assert(kDefaultUnitId.size() == kUnitIdLength && kDefaultSdkKey.size() == kSdkKeyLength);

    std::string sdkKey;
    std::string rewardedAdUnitId;
    float readyDelaySeconds = kDefaultReadyDelaySeconds;  // game time from load to ready
    float videoSeconds = kDefaultVideoSeconds;            // length of the placeholder video
    bool neverReady = false;                              // loads never finish
    bool failToLoad = false;                              // every load fails after the delay
    bool failToDisplay = false;                           // every show fails

    // The environment names the app reads (GENTOU_AD_SDK_KEY, GENTOU_AD_UNIT_ID, ...).
    static constexpr const char* kEnvSdkKey = "GENTOU_AD_SDK_KEY";
    static constexpr const char* kEnvUnitId = "GENTOU_AD_UNIT_ID";
    static constexpr const char* kEnvReadyDelay = "GENTOU_AD_READY_DELAY";
    static constexpr const char* kEnvVideoSeconds = "GENTOU_AD_VIDEO_SECONDS";
    static constexpr const char* kEnvNeverReady = "GENTOU_AD_NEVER_READY";
    static constexpr const char* kEnvFailToLoad = "GENTOU_AD_FAIL_LOAD";
    static constexpr const char* kEnvFailToDisplay = "GENTOU_AD_FAIL_DISPLAY";

    // Reads the variables above through `lookup` (std::getenv in the app; null for unset).
    // A value that does not parse is logged and the default kept; an unset key or unit id reads
    // as its default.
    using Lookup = std::function<const char*(const char*)>;
    static AdSettings fromEnvironment(const Lookup& lookup, Log& log);

    // The same settings with the times brought into 0..kMaxSeconds (bad ones logged).
    AdSettings sanitized(Log& log) const;

    // The shapes the ad service issues: a unit id of 16 lowercase hexadecimal digits and an
    // SDK key of 86 letters, digits and hyphens.
    bool hasWellFormedUnitId() const;
    bool hasWellFormedSdkKey() const;
};

}  // namespace platform
