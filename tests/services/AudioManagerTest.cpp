/*
 * Checks AudioManager's table of 36 sound slots, its play, stop and free calls, and its volume
 * fade, against an output that records events instead of making sound. AudioWorld creates clip
 * files for the names in use, adds the manager and runs one frame, since a fade takes its step
 * from the last frame's time. Tests register names through music or effect, call the manager, step
 * frames and then read the slots, the sources or the recorded events. There is one fade at a time,
 * noted in iFadeSoundIndex, and much of the later part is about how other calls end it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/backend/headless/RecordingAudioOutput.h"
#include "platform/core/World.h"
#include "services/AudioManager.h"
#include "tests/services/ClipFolder.h"

using namespace platform;
using platform::headless::RecordingAudioOutput;
using Action = RecordingAudioOutput::Action;
using Kind = enumSoundType;

namespace {

// The shared effects a stage registers, in order (the repeat of "idou" changes nothing), and
// the eleven tracks of the seventh stage: together exactly the 36 slots.
const std::vector<std::pair<std::string, float>> kSharedEffects = {
    {"button", 0.7f},        {"cancel", 0.7f}, {"idou", 1.0f},    {"get", 1.0f},
    {"pikon", 1.0f},         {"terere", 1.0f}, {"bashi", 1.0f},   {"ban", 1.0f},
    {"good", 1.0f},          {"miss", 1.0f},   {"kurae", 1.0f},   {"kizuti", 1.0f},
    {"walk", 1.0f},          {"kaisou", 0.7f}, {"dosa", 1.0f},    {"door", 1.0f},
    {"door2", 1.0f},         {"don", 1.0f},    {"idou", 1.0f},    {"chair", 1.0f},
    {"dash", 1.0f},          {"pera", 1.0f},   {"fanfare", 1.0f}, {"announce_up", 1.0f},
    {"announce_down", 1.0f}, {"chime", 1.0f}};
const std::vector<std::string> kStage7Tracks = {
    "kanasimi",      "horror_inai", "horror_huan", "horror_usagi", "kinpaku_think", "mystery",
    "mystery_gouka", "mystery2",    "mystery_aku", "saiban",       "tansaku"};

// Adds two names to the lists: youki, the name too many for a full table, and long, whose length
// is set by hand. Names such as nosuchclip are left out on purpose, so that they have no file.
std::vector<std::string> everyClip() {
    std::vector<std::string> out = {"youki", "long"};
    for (const auto& [n, v] : kSharedEffects) out.push_back(n);
    out.insert(out.end(), kStage7Tracks.begin(), kStage7Tracks.end());
    return out;
}

// The clips come first because the world is given their folder as its root, and the output is
// built on that world.
struct AudioWorld {
    ClipFolder clips{everyClip()};
    World w{WorldConfig{clips.root, 1}};
    RecordingAudioOutput out{w};
    headless::HeadlessRunner run;
    AudioManager* am = nullptr;

    explicit AudioWorld(float frameTime = 0.125f) : run(w, frameTime) {
        w.provide<AudioOutput>(&out);
        am = w.createObject("AudioManager")->addComponent<AudioManager>();
        // Long enough that the clip can't run out during a test, so when it falls silent a call
        // has stopped it.
        out.setClipLength("long", 1000);
        run.frame();  // the fade reads the last frame's time from here on
    }
    void music(const std::string& name, float volume = 0.4f) {
        am->_SetData(name, Kind::BGM, false, volume, true);
    }
    void effect(const std::string& name, float volume = 1.0f) {
        am->_SetData(name, Kind::SE, false, volume, false);
    }
    // Null for an unknown name and also for a registered name whose clip is missing, as such a
    // slot has no source.
    AudioSource* source(const std::string& name) {
        const SoundClass* s = am->findSlot(name);
        return s ? s->ASource.get() : nullptr;
    }
    // Only for names with a source; unlike playing it doesn't check for null.
    float volume(const std::string& name) { return source(name)->volume(); }
    bool playing(const std::string& name) {
        AudioSource* s = source(name);
        return s && s->isPlaying();
    }
    // Gives the position in the table, which findSlot doesn't tell, or -1 for a name that isn't
    // there. Positions show which free slot was taken and can be compared with iFadeSoundIndex.
    int slotOf(const std::string& name) {
        for (size_t i = 0; i < am->C_SoundClass.size(); ++i)
            if (am->C_SoundClass[i].SoundName == name) return static_cast<int>(i);
        return -1;
    }
    // What the stage's music column does: fade the current track over 0.2 s, start the next.
    void changeMusic(std::string& now, const std::string& next) {
        // An empty name means nothing has played yet, and "no" means silence; neither has a track
        // to fade. Playing "no" below does nothing either, as it is never registered.
        if (!now.empty() && now != "no") am->_StopEffect(now, 0.2f);
        am->_Play(next);
        now = next;
    }
};

}  // namespace

// ---- slots -----------------------------------------------------------------------------------

TEST(AudioManagerSlots, StartUpMakesThirtySixFreeSlots) {
    AudioWorld t;
    ASSERT_EQ(t.am->C_SoundClass.size(), static_cast<size_t>(AudioManager::MAX_SOUND));
    for (const SoundClass& s : t.am->C_SoundClass) {
        EXPECT_TRUE(s.isFree());
        EXPECT_EQ(s.enSoundType, Kind::NoType);
    }
    // An index equal to the table size lies one past the last slot and means that no fade is
    // running.
    EXPECT_EQ(t.am->iFadeSoundIndex, AudioManager::MAX_SOUND);
}

TEST(AudioManagerSlots, TheFirstRegistrationOfANameWins) {
    AudioWorld t;
    t.effect("button", 0.7f);
    // Each value differs from the first registration, so one that got through would show in the
    // checks below.
    t.am->_SetData("button", Kind::BGM, true, 1.0f, true);
    EXPECT_EQ(t.am->usedSlotCount(), 1);
    EXPECT_EQ(t.volume("button"), 0.7f);
    EXPECT_FALSE(t.source("button")->loop());
    EXPECT_EQ(t.am->findSlot("button")->enSoundType, Kind::SE);
    EXPECT_FALSE(t.am->findSlot("button")->NotBatchControl);
}

TEST(AudioManagerSlots, ANameTakesTheLowestFreeSlot) {
    AudioWorld t;
    t.effect("get");
    t.music("tansaku");
    t.effect("door");
    // Frees the middle one of three used slots, leaving a gap at index 1.
    t.am->_Destroy(Kind::BGM, false);
    t.effect("pikon");
    EXPECT_EQ(t.slotOf("get"), 0);
    EXPECT_EQ(t.slotOf("pikon"), 1) << "the freed slot, not the next unused one";
    EXPECT_EQ(t.slotOf("door"), 2);
    EXPECT_EQ(t.am->C_SoundClass[1].enSoundType, Kind::SE);
}

TEST(AudioManagerSlots, TheSeventhStageFillsTheTableExactlyAndANameMoreIsDropped) {
    AudioWorld t;
    // Freeing a kind while the table is still empty has no effect.
    t.am->_Destroy(Kind::SE, true);
    for (const auto& [name, volume] : kSharedEffects) t.effect(name, volume);
    // The list has 26 entries, but idou is in it twice and the repeat takes no slot.
    EXPECT_EQ(t.am->usedSlotCount(), 25);
    for (const auto& name : kStage7Tracks) t.music(name, 0.3f);
    // 25 effects and 11 tracks make 36, so the last track ends up at index 35.
    EXPECT_EQ(t.am->usedSlotCount(), AudioManager::MAX_SOUND);
    EXPECT_EQ(t.slotOf("chime"), 24);
    EXPECT_EQ(t.slotOf("tansaku"), 35);
    EXPECT_EQ(t.volume("kaisou"), 0.7f);
    // Shows that the repeated idou passed without a warning too; the only one comes from the name
    // that finds no slot.
    EXPECT_EQ(t.w.log().count(LogLevel::Warning), 0);

    t.music("youki", 0.3f);
    EXPECT_EQ(t.am->findSlot("youki"), nullptr);
    EXPECT_EQ(t.w.log().count(LogLevel::Warning), 1) << "a dropped sound is worth a line";
    for (const auto& name : kStage7Tracks) {
        // The dropped name pushed nobody out: all the stage's tracks still play.
        t.am->_Play(name);
        EXPECT_TRUE(t.playing(name)) << name;
    }
}

TEST(AudioManagerSlots, AMissingClipTakesASlotPlaysNothingAndOnlyTheFullFreeReleasesIt) {
    AudioWorld t;
    t.effect("nosuchclip");
    t.music("nosuchtrack");
    ASSERT_NE(t.am->findSlot("nosuchclip"), nullptr);
    t.am->_Play("nosuchclip");
    // Playing or fading a slot without a source must do nothing, so the event list stays empty.
    t.am->_StopEffect("nosuchtrack", 0.2f);
    EXPECT_TRUE(t.out.events().empty());
    t.am->_Destroy(Kind::SE, true);
    t.am->_Stop(Kind::BGM, false);
    EXPECT_EQ(t.am->usedSlotCount(), 2) << "a kind free passes over slots without a clip";
    // Slots without a clip would otherwise stay taken through stage changes; only this call gives
    // them back.
    t.am->_ALLSoundDestroy();
    EXPECT_EQ(t.am->usedSlotCount(), 0);
    EXPECT_EQ(t.w.log().errorCount(), 0);
}

TEST(AudioManagerSlots, AnEmptyNameIsRefusedWithAnError) {
    AudioWorld t;
    t.effect("");
    EXPECT_EQ(t.am->usedSlotCount(), 0);
    EXPECT_EQ(t.w.log().errorCount(), 1);
}

// ---- playing, stopping, freeing ---------------------------------------------------------------

TEST(AudioManagerPlay, PlayingRestartsTheSoundAndAnUnknownNameIsSilent) {
    AudioWorld t;
    t.effect("long", 0.6f);
    t.am->_Play("long");
    t.run.frame();
    t.am->PlaySound("long");
    t.am->_Play("nothing");
    // The second play is recorded as a stop and a new start, and the unknown name adds no event.
    const auto e = t.out.eventsOf("long");
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].action, Action::Play);
    EXPECT_EQ(e[0].volume, 0.6f);
    EXPECT_EQ(e[1].action, Action::Stop);
    EXPECT_EQ(e[2].action, Action::Play);
}

TEST(AudioManagerStop, ByKindStopsEveryPlayingSoundOfThatKindOnly) {
    AudioWorld t;
    t.music("tansaku");
    t.music("saiban");
    t.effect("long");
    for (const char* n : {"tansaku", "saiban", "long"}) t.am->_Play(n);
    t.am->_Stop(Kind::BGM, false);
    EXPECT_FALSE(t.playing("tansaku"));
    EXPECT_FALSE(t.playing("saiban"));
    EXPECT_TRUE(t.playing("long"));
    EXPECT_EQ(t.am->usedSlotCount(), 3) << "stopping frees nothing";
}

TEST(AudioManagerStop, ByNameStopsTheListedSounds) {
    AudioWorld t;
    t.music("tansaku");
    t.effect("long");
    t.music("saiban");
    for (const char* n : {"tansaku", "saiban", "long"}) t.am->_Play(n);
    // Goes through the message call with a list of names; the unregistered one is passed over and
    // the others still stop.
    t.w.find("AudioManager")->sendMessage("_Stop", {"long", "saiban", "unregistered"});
    EXPECT_TRUE(t.playing("tansaku"));
    EXPECT_FALSE(t.playing("long"));
    EXPECT_FALSE(t.playing("saiban"));
}

TEST(AudioManagerFree, ByKindFreesThatKindAndTheFullFreeEmptiesEverySlot) {
    AudioWorld t;
    t.music("tansaku");
    t.effect("long");
    t.effect("door");
    t.am->_Play("long");
    t.am->_Destroy(Kind::SE, false);
    EXPECT_EQ(t.am->usedSlotCount(), 1);
    EXPECT_TRUE(t.out.playingClips().empty()) << "a freed sound stops";
    // The sources are counted after a frame, once the removed components have left the object. The
    // one that remains belongs to tansaku.
    t.run.frame();
    EXPECT_EQ(t.w.find("AudioManager")->getComponents<AudioSource>().size(), 1u)
        << "the freed slots' sources are gone from the object";

    t.am->_ALLSoundDestroy();
    EXPECT_EQ(t.am->usedSlotCount(), 0);
    for (const SoundClass& s : t.am->C_SoundClass) {
        EXPECT_TRUE(s.SoundName.empty());
        EXPECT_EQ(s.enSoundType, Kind::NoType);
    }
    // The same name was an effect before at another volume; nothing of that registration is left
    // after the full free.
    t.music("long", 0.2f);
    EXPECT_EQ(t.slotOf("long"), 0) << "any name registers again, from the first slot";
    EXPECT_EQ(t.volume("long"), 0.2f);
}

TEST(AudioManager, QuittingFreesEverySlotAndEmptiesTheTable) {
    AudioWorld t;
    t.music("tansaku");
    t.am->_Play("tansaku");
    t.w.applicationQuit();
    // The table has no slots at all after quitting, unlike after the full free, which keeps 36
    // empty ones. A later registration therefore finds no place.
    EXPECT_TRUE(t.am->C_SoundClass.empty());
    EXPECT_TRUE(t.out.playingClips().empty());
    t.effect("door");  // after quit nothing can register, and nothing breaks
    t.am->_Play("door");
    EXPECT_TRUE(t.out.playingClips().empty());
}

TEST(AudioManager, ChangingALoopFlagLogsItAndTakesEffect) {
    AudioWorld t;
    t.effect("door");
    t.am->ChgSELoopFlg("door", true);
    EXPECT_TRUE(t.source("door")->loop());
    std::vector<std::string> lines;
    for (const auto& l : t.w.log().lines()) lines.push_back(l.text);
    // The whole log is compared, so this also shows that start-up and registration write no lines
    // of their own.
    EXPECT_EQ(lines, (std::vector<std::string>{"ChgSELoopFlg => True", "SoundName => door",
                                               "C_SoundClass[ Index ].SoundName => door"}));
}

// ---- the fade --------------------------------------------------------------------------------

TEST(AudioManagerFade, LowersTheVolumeFrameByFrameThenStopsAndGivesItBack) {
    AudioWorld t;  // 0.125 s frames: the steps are exact in binary
    t.music("tansaku", 0.4f);
    t.am->_Play("tansaku");
    // A step is the starting volume times frame time over fade time, here 0.4 * 0.125 / 0.5 = 0.1.
    // The first is taken inside this call, so the volume reads 0.3 before a frame has run.
    t.am->_StopEffect("tansaku", 0.5f);
    std::vector<float> volumes = {t.volume("tansaku")};
    std::vector<bool> playing = {t.playing("tansaku")};
    for (int i = 0; i < 5; ++i) {
        t.run.frame();
        volumes.push_back(t.volume("tansaku"));
        playing.push_back(t.playing("tansaku"));
    }
    // Three frames go from 0.3 to 0. The fourth stops the sound and restores 0.4, and the fifth
    // shows that the ended fade does nothing more.
    EXPECT_EQ(volumes, (std::vector<float>{0.3f, 0.2f, 0.1f, 0.0f, 0.4f, 0.4f}));
    EXPECT_EQ(playing, (std::vector<bool>{true, true, true, true, false, false}))
        << "stopped one frame after reaching 0";
    // A fade that runs to its end keeps its index, while a cancelled one sets it back to
    // MAX_SOUND, so the index alone doesn't tell whether a fade is running.
    EXPECT_EQ(t.am->iFadeSoundIndex, t.slotOf("tansaku")) << "the ended fade's slot stays noted";

    t.am->_Play("tansaku");
    EXPECT_EQ(t.out.voiceOfClip("tansaku")->volume, 0.4f) << "a later play is at full volume";
}

TEST(AudioManagerFade, ATrackAtPointThreeFadesOverAFifthOfASecondAtSixtyFramesASecond) {
    AudioWorld t(1.0f / 60.0f);
    t.music("tansaku", 0.3f);
    t.am->_Play("tansaku");
    t.am->_StopEffect("tansaku", 0.2f);
    float last = t.volume("tansaku");
    int frames = 0;
    // The limit of 60 frames ends the loop even if the fade never stops the track.
    while (t.playing("tansaku") && frames < 60) {
        t.run.frame();
        ++frames;
        if (t.playing("tansaku")) {
            EXPECT_LE(t.volume("tansaku"), last);
            last = t.volume("tansaku");
        }
    }
    // Each step is 0.3 / 12 = 0.025. With the first one taken in the call, eleven frames reach 0
    // and a twelfth stops the track; rounding may cost a frame or two more, hence the range.
    EXPECT_GE(frames, 12);
    EXPECT_LE(frames, 14);
    EXPECT_EQ(t.volume("tansaku"), 0.3f);
}

TEST(AudioManagerFade, AFadeOfASilentNameDoesNothingAndTheRunningFadeGoesOn) {
    AudioWorld t;
    t.music("tansaku", 0.4f);
    t.music("saiban", 0.4f);
    t.am->_Play("tansaku");
    t.am->_StopEffect("tansaku", 0.5f);
    t.am->_StopEffect("saiban", 0.5f);  // registered, not playing
    t.am->_StopEffect("unknown", 0.5f);
    t.run.frame();
    // One step in the call and one in the frame: 0.4 - 0.1 - 0.1 = 0.2. The two calls in between
    // neither added a step nor ended the fade.
    EXPECT_EQ(t.volume("tansaku"), 0.2f);
    EXPECT_EQ(t.am->iFadeSoundIndex, t.slotOf("tansaku"));
}

TEST(AudioManagerFade, AFadeCancelledByAStopOrAFreeLeavesNoQuieterSound) {
    struct Case {
        const char* what;
        void (*cancel)(AudioManager&);
        bool freed;
    };
    // The explicit vector picks the stop by name; the enum with a flag picks the stop by kind.
    const Case cases[] = {
        {"stop by name", [](AudioManager& a) { a._Stop(std::vector<std::string>{"tansaku"}); },
         false},
        {"stop by kind", [](AudioManager& a) { a._Stop(enumSoundType::BGM, false); }, false},
        {"free by kind", [](AudioManager& a) { a._Destroy(enumSoundType::BGM, true); }, true},
        {"free all", [](AudioManager& a) { a._ALLSoundDestroy(); }, true},
    };
    for (const Case& c : cases) {
        AudioWorld t;
        t.music("tansaku", 0.4f);
        t.am->_Play("tansaku");
        t.am->_StopEffect("tansaku", 0.5f);
        t.run.frame();
        ASSERT_EQ(t.volume("tansaku"), 0.2f) << c.what;
        c.cancel(*t.am);
        EXPECT_EQ(t.am->iFadeSoundIndex, AudioManager::MAX_SOUND) << c.what;
        if (c.freed) {
            t.run.frames(6);  // the cancelled fade must not touch the freed source
            EXPECT_EQ(t.am->findSlot("tansaku"), nullptr) << c.what;
            // The checks below read the track's source, which is gone once its slot has been
            // freed.
            continue;
        }
        EXPECT_EQ(t.volume("tansaku"), 0.4f) << c.what << ": the starting volume comes back";
        t.am->_Play("tansaku");
        // From 0.2 the old fade would need three more frames to stop the track, so six are enough
        // to catch it if it still ran.
        t.run.frames(6);
        EXPECT_TRUE(t.playing("tansaku")) << c.what << ": the cancelled fade no longer runs";
        EXPECT_EQ(t.out.voiceOfClip("tansaku")->volume, 0.4f) << c.what;
    }
}

TEST(AudioManagerFade, TwoQuickMusicChangesLeaveOnlyTheNewestTrackPlaying) {
    AudioWorld t(1.0f / 60.0f);
    for (const char* n : {"tansaku", "saiban", "mystery"}) t.music(n, 0.3f);
    std::string now;
    t.changeMusic(now, "tansaku");
    t.run.seconds(1);
    t.changeMusic(now, "saiban");
    t.run.frames(5);
    // The call and five frames take six steps of 0.025, so the track is near 0.15, half way down.
    const float reached = t.volume("tansaku");
    EXPECT_LT(reached, 0.3f);
    // This starts to fade saiban while tansaku is still fading. As only one fade can run, tansaku
    // must be stopped and given its volume back first, or it would play on at a reduced level.
    t.changeMusic(now, "mystery");  // within the 0.2 s of the first fade
    EXPECT_FALSE(t.playing("tansaku")) << "the cancelled fade is finished at once";
    EXPECT_EQ(t.volume("tansaku"), 0.3f);
    t.run.seconds(0.5);
    // Half a second is well past saiban's own 0.2 s fade, so only the track started last remains.
    EXPECT_EQ(t.out.playingClips(), (std::vector<std::string>{"mystery"}));
    EXPECT_EQ(t.volume("saiban"), 0.3f);
    EXPECT_EQ(t.volume("mystery"), 0.3f);
}

TEST(AudioManagerFade, FadingTheSameTrackAgainGivesBackItsFirstVolume) {
    AudioWorld t;
    t.music("tansaku", 0.4f);
    t.am->_Play("tansaku");
    t.am->_StopEffect("tansaku", 0.5f);   // 0.3 now
    t.run.frame();                        // 0.2
    t.am->_StopEffect("tansaku", 0.25f);  // from 0.2 down over 0.25 s
    // The new fade starts from the present volume: 0.2 * 0.125 / 0.25 = 0.1 is taken off at once.
    // Starting from 0.4 again would give 0.2 here.
    EXPECT_FLOAT_EQ(t.volume("tansaku"), 0.1f);
    t.run.frames(3);
    EXPECT_FALSE(t.playing("tansaku"));
    // The volume given back is the one from before the first fade, not the 0.2 at which the second
    // began; otherwise repeated fades would make the track quieter for good.
    EXPECT_EQ(t.volume("tansaku"), 0.4f);
}

TEST(AudioManagerFade, PlayingATrackThatIsFadingCancelsTheFade) {
    AudioWorld t;
    t.music("tansaku", 0.4f);
    std::string now;
    t.changeMusic(now, "tansaku");
    t.run.frames(8);
    // The 0.2 s fade is shorter than two 0.125 s frames, so after the next frame the track is
    // about to be stopped.
    t.changeMusic(now, "no");  // silence: the track fades ...
    t.run.frame();
    t.changeMusic(now, "tansaku");  // ... and is wanted back at once
    // Long enough for the old fade to have ended the track if starting it again hadn't cancelled
    // that fade.
    t.run.seconds(1);
    EXPECT_TRUE(t.playing("tansaku")) << "the old fade must not silence the new start";
    EXPECT_EQ(t.volume("tansaku"), 0.4f);
}
