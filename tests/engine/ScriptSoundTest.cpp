/*
 * Checks which script cells make a sound and how one music track gives way to the next, against an
 * audio output that records what it is asked to play. The tests build a fresh SoundWorld, which
 * enters a stage and registers three tracks, then call setSeAudio or setBGM on the stage directly.
 * The results are read back as play counts, sounding clips and recorded events. Fades move only
 * while the test clock runs, so t.run.seconds has to come before a check that a track is gone.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "PresentationTestWorld.h"

using namespace platform;
using Action = platform::headless::RecordingAudioOutput::Action;
using Strings = std::vector<std::string>;

namespace {

// Keeps an absent cell apart from a present but empty one, so that tests can send both.
StgBase::Cell cell(const std::optional<std::string>& s) {
    return s ? StgBase::Cell(*s) : std::nullopt;
}

// A Game scene whose stage registered the music tracks "tansaku", "saiban" and "mystery" the
// way stages do (kind BGM, volume 0.3, looping).
struct SoundWorld : PresentationWorld {
    // "horror_inai" gets a clip but is not among the tracks registered below, so the music test
    // can name a clip that exists without a track.
    SoundWorld() {
        addClips({"door", "walk", "kaisou", "tansaku", "saiban", "mystery", "horror_inai"});
        enterWith(stageTable({}));
        for (const char* track : {"tansaku", "saiban", "mystery"})
            AudioManager::instance()->_SetData(track, enumSoundType::BGM, false, 0.3f, true);
    }
    StgBase& s() const { return *st(); }
    // False both for a clip with no voice and for one whose voice has stopped; a fading voice
    // still counts as sounding.
    bool sounding(const std::string& clip) const {
        auto v = audio.voiceOfClip(clip);
        return v && v->playing;
    }
    Strings soundingNow() const { return audio.playingClips(); }
};

}  // namespace

TEST(ScriptSound, TheSharedSoundEffectsAreRegisteredOnceWithTheirVolumes) {
    SoundWorld t;
    AudioManager* audio = AudioManager::instance();
    struct Case {
        const char* name;
        float volume;
    };
    for (const Case c :
         {Case{"button", 0.7f}, Case{"kaisou", 0.7f}, Case{"door", 1.0f}, Case{"chime", 1.0f}}) {
        const SoundClass* slot = audio->findSlot(c.name);
        ASSERT_NE(slot, nullptr) << c.name;
        EXPECT_EQ(slot->enSoundType, enumSoundType::SE) << c.name;
        EXPECT_FLOAT_EQ(slot->ASource->volume(), c.volume) << c.name;
        EXPECT_FALSE(slot->ASource->loop()) << c.name;
    }
    // 26 entries with "idou" twice, and the three tracks of this stage.
    EXPECT_EQ(audio->usedSlotCount(), 25 + 3);
}

TEST(ScriptSound, ColumnEightPlaysOnlyTheScriptsSoundNames) {
    struct Case {
        std::optional<std::string> name;
        const char* clip;
        int plays;
    };
    const Case cases[] = {
        {"door", "door", 1},       {"walk", "walk", 1}, {"kaisou", "kaisou", 1},
        {"mystery", "mystery", 1},  // the stage's music track of that name
        {"button", "button", 0},    // registered, but not a script sound
        {"Door", "door", 0},       {"", "door", 0},     {std::nullopt, "door", 0},
    };
    for (const Case& c : cases) {
        SoundWorld t;
        // The difference is compared, so plays made while the stage was entered do not count.
        const int before = t.plays(c.clip);
        t.s().setSeAudio(cell(c.name));
        EXPECT_EQ(t.plays(c.clip) - before, c.plays) << c.name.value_or("(absent)");
    }
}

TEST(ScriptSound, ColumnThirteenSwitchesTracksWithAShortFadeAndNeverRestartsTheSameOne) {
    SoundWorld t;
    StgBase& s = t.s();
    s.setBGM("tansaku");
    EXPECT_EQ(t.soundingNow(), Strings{"tansaku"});
    EXPECT_EQ(s.strNowBGM, "tansaku");

    s.setBGM("tansaku");
    EXPECT_EQ(t.plays("tansaku"), 1) << "not restarted";

    s.setBGM("saiban");
    EXPECT_TRUE(t.sounding("saiban")) << "the new track starts at once";
    EXPECT_TRUE(t.sounding("tansaku")) << "while the old one fades";
    EXPECT_EQ(s.strNowBGM, "saiban");
    // After 0.1 s the old track is below its 0.3 volume; 0.2 s later, 0.3 s after the change, it
    // has stopped.
    t.run.seconds(0.1);
    EXPECT_LT(t.audio.voiceOfClip("tansaku")->volume, 0.3f);
    t.run.seconds(0.2);
    EXPECT_EQ(t.soundingNow(), Strings{"saiban"});

    s.setBGM("no");
    t.run.seconds(0.3);
    EXPECT_TRUE(t.soundingNow().empty()) << "silence";
    EXPECT_EQ(s.strNowBGM, "no");
    // Cleared once silence is reached, so the loop below sees only what the second "no" and the
    // start of "mystery" record.
    t.audio.clearEvents();
    s.setBGM("no");
    s.setBGM("mystery");
    EXPECT_EQ(t.soundingNow(), Strings{"mystery"});
    for (const auto& e : t.audio.events())
        EXPECT_EQ(e.clip, "mystery") << "nothing else is faded or stopped after silence";

    // Names that play nothing still become the current track; the one playing fades.
    s.setBGM("horror_inai");  // a known track no stage here registered
    EXPECT_EQ(s.strNowBGM, "horror_inai");
    s.setBGM("no_such_track");
    EXPECT_EQ(s.strNowBGM, "no_such_track");
    t.run.seconds(0.3);
    EXPECT_TRUE(t.soundingNow().empty());
    EXPECT_EQ(t.plays("horror_inai"), 0);

    for (const std::optional<std::string>& none :
         {std::optional<std::string>(""), std::optional<std::string>()}) {
        s.setBGM(cell(none));
        EXPECT_EQ(s.strNowBGM, "no_such_track") << "an empty cell changes nothing";
    }
}

TEST(ScriptSound, TwoQuickChangesLeaveOnlyTheNewestTrackSounding) {
    SoundWorld t;
    StgBase& s = t.s();
    s.setBGM("tansaku");
    t.run.seconds(0.5);
    s.setBGM("saiban");
    t.run.seconds(0.1);
    // Comes 0.1 s after the previous change, when the first track may still be fading, so both
    // older tracks have to end.
    s.setBGM("mystery");
    t.run.seconds(0.5);
    EXPECT_EQ(t.soundingNow(), Strings{"mystery"});
}
