/*
 * Checks that an audio source turns its calls into the right requests to the world's audio output,
 * which here records them with the game time instead of making sound. A source finds the output
 * through the world, so a test can also leave it out. Clips are empty files in a temporary folder,
 * and their length matters only where a test sets one. Frames last 0.25 s, which makes the
 * recorded times exact.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/audio/AudioSource.h"
#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/backend/headless/RecordingAudioOutput.h"
#include "platform/core/World.h"

using namespace platform;
using platform::headless::HeadlessRunner;
using platform::headless::RecordingAudioOutput;
using Action = RecordingAudioOutput::Action;

namespace {

// An assets folder holding a few (empty) clip files: the headless output never decodes them.
struct ClipFolder {
    std::filesystem::path root;
    explicit ClipFolder(std::initializer_list<const char*> clips) {
        // mkdtemp overwrites the X's in place with a unique ending, so it needs a writable string
        // and not a literal.
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "gentou-audio-XXXXXX").string();
        root = mkdtemp(tmpl.data());
        std::filesystem::create_directories(root / "Resources" / "Audio");
        // The temporary stream creates the empty file and closes it at once.
        for (const char* c : clips)
            std::ofstream(root / "Resources" / "Audio" / (std::string(c) + ".wav"));
    }
    ~ClipFolder() { std::filesystem::remove_all(root); }
};

// The order of the members matters: the world needs the folder's path, and the output and runner
// need the world. Destruction runs backwards, so the folder is removed last.
struct SoundWorld {
    ClipFolder clips{"bgm", "hit"};
    World w{WorldConfig{clips.root, 1}};
    RecordingAudioOutput out{w};
    HeadlessRunner run{w, 0.25f};
    SoundWorld() { w.provide<AudioOutput>(&out); }
    AudioSource* source(const char* clip) {
        auto* s = w.createObject("Speaker")->addComponent<AudioSource>();
        s->loadClip(clip);
        return s;
    }
};

}  // namespace

TEST(AudioSource, PlaysThroughTheWorldsOutputAndTheRecordCarriesTheGameTime) {
    SoundWorld t;
    AudioSource* s = t.source("bgm");
    ASSERT_TRUE(s->hasClip());
    // Set before play, volume and loop cause no event of their own; they travel with the Play
    // event. Only the later volume change is recorded separately, which leaves three events.
    s->setVolume(0.5f);
    s->setLoop(true);
    t.run.frames(2);
    s->play();
    EXPECT_TRUE(s->isPlaying());
    t.run.frame();
    s->setVolume(0.25f);
    t.run.frame();
    s->stop();
    EXPECT_FALSE(s->isPlaying());

    const auto& e = t.out.events();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].action, Action::Play);
    EXPECT_EQ(e[0].clip, "bgm");
    EXPECT_EQ(e[0].volume, 0.5f);
    EXPECT_TRUE(e[0].loop);
    // Two frames had passed at play, so 0.5 s; each further frame adds 0.25 s.
    EXPECT_DOUBLE_EQ(e[0].time, 0.5);
    EXPECT_EQ(e[1].action, Action::Volume);
    EXPECT_EQ(e[1].volume, 0.25f);
    EXPECT_DOUBLE_EQ(e[1].time, 0.75);
    EXPECT_EQ(e[2].action, Action::Stop);
    EXPECT_DOUBLE_EQ(e[2].time, 1.0);
}

TEST(AudioSource, PlayingAgainRestartsTheClip) {
    SoundWorld t;
    AudioSource* s = t.source("hit");
    s->play();
    t.run.frame();
    s->play();
    const auto& e = t.out.events();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].action, Action::Play);
    // The running voice is stopped before the new one starts, in the same frame, so the clip never
    // overlaps itself.
    EXPECT_EQ(e[1].action, Action::Stop);
    EXPECT_EQ(e[2].action, Action::Play);
    EXPECT_DOUBLE_EQ(e[2].time, 0.25);
}

TEST(AudioSource, AClipThatDoesNotLoopEndsAfterItsLength) {
    SoundWorld t;
    // 0.5 s are two frames: still playing after the first, over after the second.
    t.out.setClipLength("hit", 0.5);
    AudioSource* s = t.source("hit");
    s->play();
    t.run.frame();
    EXPECT_TRUE(s->isPlaying());
    t.run.frame();
    EXPECT_FALSE(s->isPlaying());
    s->setLoop(true);
    s->play();
    // Ten times the clip's length, so without the loop it would have ended long before.
    t.run.seconds(5);
    EXPECT_TRUE(s->isPlaying()) << "a looping clip plays until stopped";
}

TEST(AudioSource, WithoutAClipOrAnOutputItIsSilentAndQuiet) {
    struct Case {
        const char* what;
        const char* clip;
        bool provideOutput;
    };
    for (const Case c : {Case{"missing clip", "absent", true}, Case{"no output", "bgm", false}}) {
        // Built by hand because SoundWorld always provides an output, and one case needs a world
        // without it.
        ClipFolder clips{"bgm"};
        World w{WorldConfig{clips.root, 1}};
        RecordingAudioOutput out{w};
        if (c.provideOutput) w.provide<AudioOutput>(&out);
        auto* s = w.createObject("Speaker")->addComponent<AudioSource>();
        s->loadClip(c.clip);
        // Neither case is an error for the game: play does nothing, and the later calls on the
        // idle source are harmless too.
        s->play();
        EXPECT_FALSE(s->isPlaying()) << c.what;
        s->setVolume(0.2f);
        s->stop();
        EXPECT_TRUE(out.events().empty()) << c.what;
        EXPECT_EQ(w.log().count(LogLevel::Warning), 0) << c.what;
    }
}

TEST(AudioSource, VolumeStaysWithinZeroAndOne) {
    struct Case {
        float in;
        float out;
        int errors;
    };
    // Values outside the range move to the nearer end without an error, infinity included. NaN has
    // no nearer end, so it becomes 0 and is logged once.
    const Case cases[] = {{0.3f, 0.3f, 0},
                          {-1.0f, 0.0f, 0},
                          {2.0f, 1.0f, 0},
                          {std::numeric_limits<float>::quiet_NaN(), 0.0f, 1},
                          {std::numeric_limits<float>::infinity(), 1.0f, 0}};
    for (const Case& c : cases) {
        SoundWorld t;
        AudioSource* s = t.source("bgm");
        // Playing first opens a voice, so the check can compare what the output received with what
        // the source reports.
        s->play();
        s->setVolume(c.in);
        EXPECT_EQ(s->volume(), c.out) << c.in;
        EXPECT_EQ(t.out.voiceOfClip("bgm")->volume, c.out) << "the output hears the clamped value";
        EXPECT_EQ(t.w.log().errorCount(), c.errors) << c.in;
    }
}

TEST(AudioSource, DestroyingOrDisablingTheSourceStopsItAndGivesItsVoiceBack) {
    SoundWorld t;
    AudioSource* kept = t.source("bgm");
    AudioSource* gone = t.source("hit");
    // Both loop, so neither can end by itself and hide a missing stop.
    kept->setLoop(true);
    gone->setLoop(true);
    kept->play();
    gone->play();
    Ref<AudioSource> handle(gone);
    SceneObject* holder = &gone->gameObject();

    t.w.destroy(gone);
    EXPECT_FALSE(handle) << "the handle reads empty at once";
    // The sound stops within the destroy call, before a frame has run.
    EXPECT_EQ(t.out.playingClips(), (std::vector<std::string>{"bgm"}));
    // Lets the world finish the destruction, to show that the object holding the component
    // survives it.
    t.run.frame();
    EXPECT_FALSE(holder->isDestroyed()) << "only the component goes";

    kept->setEnabled(false);
    EXPECT_TRUE(t.out.playingClips().empty());
    // Disabling must release the voice as well as silence it, otherwise voices would pile up in
    // the output.
    EXPECT_EQ(t.out.openVoiceCount(), 0u);
    kept->setEnabled(true);
    kept->play();
    EXPECT_TRUE(kept->isPlaying()) << "a re-enabled source takes a new voice";
}

TEST(AudioSource, AClipNameThatLeavesTheAudioFolderIsRefused) {
    SoundWorld t;
    auto* s = t.w.createObject("Speaker")->addComponent<AudioSource>();
    EXPECT_FALSE(s->loadClip("../Resources/Audio/bgm"));
    EXPECT_FALSE(s->hasClip());
    // A name refused for its path is logged as an error, and the source is left without a clip.
    EXPECT_EQ(t.w.log().errorCount(), 1);
}
