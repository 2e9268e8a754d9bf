/*
 * Checks how ad settings are read from environment variables, using a map in place of the real
 * environment so that no test depends on the machine it runs on. Settings and log come back
 * together: good input must leave the log without errors, while a bad value must give exactly one
 * error and a usable setting. The last test skips the environment and checks the format rules for
 * keys and unit ids directly.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/ads/AdSettings.h"

using platform::AdSettings;

namespace {
AdSettings fromMap(const std::map<std::string, std::string>& env, platform::Log& log) {
    return AdSettings::fromEnvironment(
        [&](const char* name) -> const char* {
            // A name that is not in the map gives null, as getenv does for an unset variable. The
            // returned pointer belongs to the map, which outlives the call to fromEnvironment.
            auto it = env.find(name);
            return it == env.end() ? nullptr : it->second.c_str();
        },
        log);
}
}  // namespace

TEST(AdSettings, ReadsTheEnvironmentAndKeepsDefaultsForWhatIsUnset) {
    platform::Log log;
    const AdSettings none = fromMap({}, log);
    // A plain launch has a well-formed key and unit id, so the simulated video is offered.
    EXPECT_EQ(none.sdkKey, AdSettings::kDefaultSdkKey);
    EXPECT_EQ(none.rewardedAdUnitId, AdSettings::kDefaultUnitId);
    EXPECT_TRUE(none.hasWellFormedSdkKey());
    EXPECT_TRUE(none.hasWellFormedUnitId());
    EXPECT_EQ(none.readyDelaySeconds, AdSettings::kDefaultReadyDelaySeconds);
    EXPECT_EQ(none.videoSeconds, AdSettings::kDefaultVideoSeconds);
    // One check covers the three failure switches: it fails if one of them is on by default.
    EXPECT_FALSE(none.neverReady || none.failToLoad || none.failToDisplay);

    // Both "1" and "true" turn a switch on and "off" turns it off, all without an error. The two
    // times differ from each other, so swapped variables would show.
    const AdSettings s = fromMap({{"GENTOU_AD_SDK_KEY", "k"},
                                  {"GENTOU_AD_UNIT_ID", "u"},
                                  {"GENTOU_AD_READY_DELAY", "0.5"},
                                  {"GENTOU_AD_VIDEO_SECONDS", "12"},
                                  {"GENTOU_AD_NEVER_READY", "1"},
                                  {"GENTOU_AD_FAIL_LOAD", "true"},
                                  {"GENTOU_AD_FAIL_DISPLAY", "off"}},
                                 log);
    EXPECT_EQ(s.sdkKey, "k");
    EXPECT_EQ(s.rewardedAdUnitId, "u");
    EXPECT_EQ(s.readyDelaySeconds, 0.5f);
    EXPECT_EQ(s.videoSeconds, 12.0f);
    EXPECT_TRUE(s.neverReady);
    EXPECT_TRUE(s.failToLoad);
    EXPECT_FALSE(s.failToDisplay);
    EXPECT_EQ(log.errorCount(), 0);
}

TEST(AdSettings, ABadValueIsLoggedAndLeavesASafeSetting) {
    struct Case {
        const char* name;
        const char* value;
        float delay;
        float video;
        bool failToLoad;
    };
    // Text that is not wholly a number keeps the default, so "1s" is not read as 1. A number out
    // of range is moved to the nearest limit instead: -3 becomes 0 and 1e9 becomes kMaxSeconds.
    // "nan" parses as a float but has no place in a range, so it also keeps the default.
    const Case cases[] = {
        {"GENTOU_AD_READY_DELAY", "soon", AdSettings::kDefaultReadyDelaySeconds,
         AdSettings::kDefaultVideoSeconds, false},
        {"GENTOU_AD_READY_DELAY", "1s", AdSettings::kDefaultReadyDelaySeconds,
         AdSettings::kDefaultVideoSeconds, false},
        {"GENTOU_AD_READY_DELAY", "-3", 0.0f, AdSettings::kDefaultVideoSeconds, false},
        {"GENTOU_AD_VIDEO_SECONDS", "nan", AdSettings::kDefaultReadyDelaySeconds,
         AdSettings::kDefaultVideoSeconds, false},
        {"GENTOU_AD_VIDEO_SECONDS", "1e9", AdSettings::kDefaultReadyDelaySeconds,
         AdSettings::kMaxSeconds, false},
        {"GENTOU_AD_FAIL_LOAD", "maybe", AdSettings::kDefaultReadyDelaySeconds,
         AdSettings::kDefaultVideoSeconds, false},
    };
    for (const Case& c : cases) {
        // A new log for each case, so that the count of one error belongs to this value alone.
        platform::Log log;
        const AdSettings s = fromMap({{c.name, c.value}}, log);
        EXPECT_EQ(s.readyDelaySeconds, c.delay) << c.name << "=" << c.value;
        EXPECT_EQ(s.videoSeconds, c.video) << c.name << "=" << c.value;
        EXPECT_EQ(s.failToLoad, c.failToLoad) << c.name << "=" << c.value;
        EXPECT_EQ(log.errorCount(), 1) << c.name << "=" << c.value;
        EXPECT_TRUE(log.contains(c.name) || log.contains("video length") ||
                    log.contains("ready delay"));
    }
}

TEST(AdSettings, TellsWellFormedUnitIdsAndKeys) {
    AdSettings s;
    s.rewardedAdUnitId = "0123456789abcdef";
    // 84 letters plus "-Z" make 86 characters, and show that a hyphen and a capital are accepted
    // in a key.
    s.sdkKey = std::string(84, 'a') + "-Z";
    EXPECT_TRUE(s.hasWellFormedUnitId());
    EXPECT_TRUE(s.hasWellFormedSdkKey());
    // In turn: empty, capitals, 15 characters, 17 characters, and 16 with a letter that is not a
    // hexadecimal digit.
    for (const char* bad :
         {"", "0123456789ABCDEF", "0123456789abcde", "0123456789abcdefa", "0123456789abcdeg"}) {
        s.rewardedAdUnitId = bad;
        EXPECT_FALSE(s.hasWellFormedUnitId()) << bad;
    }
    // One character short, one too long, and the right length of 86 with an underscore.
    for (const std::string& bad :
         {std::string(85, 'a'), std::string(87, 'a'), std::string(85, 'a') + "_"}) {
        s.sdkKey = bad;
        EXPECT_FALSE(s.hasWellFormedSdkKey()) << bad;
    }
}
