/*
 * Checks SDL audio output through its public voice calls, using real WAV files written to disk for
 * each test. A temporary folder supplies either a generated sine tone or a file of plain text, and
 * the tests pass the resulting clip to a voice or let an audio source load it by name. Results are
 * read back through the playing state and the log's error count, so nothing has to be heard. The
 * cases cover independent voices, undecodable data, playback from a scene component and running
 * with no device.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "SdlTestWorld.h"
#include "platform/audio/AudioSource.h"
#include "platform/backend/sdl/SdlAudioOutput.h"

using namespace platform;
using sdltest::SdlWorld;

namespace {

// A folder of clips for one test: Resources/Audio/<name>.wav.
struct ClipFolder {
    std::filesystem::path root;
    ClipFolder() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "gentou-audio-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX inside the buffer it is given, so the template has
        // to be a writable string.
        root = mkdtemp(tmpl.data());
        std::filesystem::create_directories(root / "Resources" / "Audio");
    }
    ~ClipFolder() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(root, ec);
    }
    std::filesystem::path file(const std::string& name) const {
        return root / "Resources" / "Audio" / (name + ".wav");
    }

    // A 16-bit mono tone of the given length.
    AudioClip tone(const std::string& name, double seconds) const {
        constexpr uint32_t kRate = 22050;
        // The fraction is cut off: 0.5 s gives 11025 samples, which is 22050 bytes of 16-bit data.
        const auto samples = static_cast<uint32_t>(seconds * kRate);
        std::vector<int16_t> pcm(samples);
        for (uint32_t i = 0; i < samples; ++i)
            pcm[i] = static_cast<int16_t>(8000 * std::sin(2 * 3.14159265 * 440 * i / kRate));
        std::ofstream out(file(name), std::ios::binary);
        auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        const uint32_t bytes = samples * 2;
        // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the fmt chunk and 8
        // for the data header make 36, plus the samples.
        out.write("RIFF", 4), u32(36 + bytes), out.write("WAVE", 4);
        out.write("fmt ", 4), u32(16), u16(1), u16(1), u32(kRate), u32(kRate * 2), u16(2), u16(16);
        out.write("data", 4), u32(bytes);
        out.write(reinterpret_cast<const char*>(pcm.data()), bytes);
        // The stream closes as the function returns, so the samples are flushed before the caller
        // can use the clip.
        return {name, file(name)};
    }
    AudioClip garbage(const std::string& name) const {
        std::ofstream(file(name)) << "this is not a sound";
        return {name, file(name)};
    }
};

}  // namespace

TEST(SdlAudioOutput, VoicesPlayStopAndCloseIndependently) {
    SdlWorld t;
    ASSERT_BACKEND(t);
    ASSERT_TRUE(t.backend->hasSound()) << "SDL's dummy audio driver should open";
    ClipFolder clips;
    // Long enough that the voice played without looping is still going when it is checked.
    const AudioClip music = clips.tone("bgm", 5.0);
    AudioOutput& out = t.backend->audio();
    const auto a = out.openVoice(), b = out.openVoice();
    EXPECT_NE(a, b);
    out.play(a, music, 0.5f, true);
    out.play(b, music, 1.0f, false);
    EXPECT_TRUE(out.isPlaying(a));
    EXPECT_TRUE(out.isPlaying(b)) << "two voices share one decoded clip";
    out.stop(a);
    EXPECT_FALSE(out.isPlaying(a));
    EXPECT_TRUE(out.isPlaying(b));
    out.closeVoice(b);
    EXPECT_FALSE(out.isPlaying(b));
    out.play(a, music, 2.0f, false);  // a volume past full is clamped, not refused
    EXPECT_TRUE(out.isPlaying(a));
    // Ids the output never gave (or took back) are ignored.
    out.play(b, music, 1.0f, false);
    out.stop(999);
    out.setVolume(999, 0.5f);
    out.setLoop(999, true);
    out.closeVoice(999);
    EXPECT_FALSE(out.isPlaying(b));
    EXPECT_FALSE(out.isPlaying(AudioOutput::kNoVoice));
}

TEST(SdlAudioOutput, AClipThatDoesNotDecodeIsReportedOnceAndStaysSilent) {
    SdlWorld t;
    ASSERT_BACKEND(t);
    ClipFolder clips;
    const AudioClip bad = clips.garbage("broken");
    AudioOutput& out = t.backend->audio();
    const auto v = out.openVoice();
    out.play(v, bad, 1.0f, true);
    EXPECT_FALSE(out.isPlaying(v));
    EXPECT_TRUE(t.w.log().contains("broken"));
    // Taken after the first failure, so the second play must add no error of its own.
    const int errors = t.w.log().errorCount();
    out.play(v, bad, 1.0f, true);
    EXPECT_EQ(t.w.log().errorCount(), errors);
}

TEST(SdlAudioOutput, AnAudioSourcePlaysThroughTheMixer) {
    ClipFolder clips;
    // Only the file matters here; the source finds it by name under the world's root.
    clips.tone("button", 1.0);
    sdltest::useOffscreenDrivers();
    World w(WorldConfig{clips.root, 1});
    std::string error;
    auto backend = sdl::SdlBackend::open(w, sdltest::testOptions(), error);
    ASSERT_TRUE(backend) << error;
    w.provide<AudioOutput>(&backend->audio());
    auto* source = w.createObject("Slot")->addComponent<AudioSource>();
    ASSERT_TRUE(source->loadClip("button"));
    source->play();
    EXPECT_TRUE(source->isPlaying());
    source->setEnabled(false);
    EXPECT_FALSE(source->isPlaying()) << "disabling a source stops it";
}

TEST(SdlAudioOutput, WithoutAnAudioDeviceEverythingIsSilent) {
    Log log;
    ClipFolder clips;
    // The output keeps no device here, and the log is declared first so that it outlives it.
    sdl::SdlAudioOutput out(false, log);
    const auto v = out.openVoice();
    out.play(v, clips.tone("any", 0.5), 1.0f, true);
    out.pump();
    EXPECT_FALSE(out.isPlaying(v));
    EXPECT_EQ(log.errorCount(), 0) << "silence is normal, not an error";
}
