/*
 * Checks how the resource loader treats paths, files and cached templates. One test passes good
 * and bad paths to the path check and expects the load calls to refuse the bad ones and log it.
 * The others write small files under a temporary root, read them back by paths that carry neither
 * the Resources folder nor an extension, and watch the template cache shrink once a template has
 * no holder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/World.h"

using namespace platform;
namespace fs = std::filesystem;

TEST(Resources, UnsafePathsAreRefusedWithALoggedError) {
    // The explicit length 3 keeps the null byte inside the string; built from the bare literal it
    // would be cut to "a".
    const struct {
        std::string path;
        bool safe;
    } cases[] = {
        {"CSV/stg1", true},
        {"Common/GrayScreen", true},
        {"Audio/button", true},
        {"../x", false},
        {"/x", false},
        {"a\\b", false},
        {"CSV/../../etc", false},
        {"CSV/./stg1", false},
        {std::string("a\0b", 3), false},
        {"", false},
        {"..", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Resources::isSafePath(c.path), c.safe) << c.path;
        // A new log for each case keeps the count at exactly three, one error per refused load.
        Log log;
        Resources res("assets", log);
        if (!c.safe) {
            EXPECT_FALSE(res.loadText(c.path));
            EXPECT_FALSE(res.loadTemplate(c.path));
            EXPECT_FALSE(res.loadAudioClip(c.path));
            EXPECT_EQ(log.errorCount(), 3) << c.path;
        }
    }
}

TEST(Resources, LoadsTextFromFilesStripsTheMarkAndYieldsNothingForUnknownPaths) {
    const fs::path root = fs::temp_directory_path() / ("gentou-res-" + std::to_string(::getpid()));
    fs::create_directories(root / "Resources/CSV");
    fs::create_directories(root / "Resources/Audio");
    // Binary mode keeps the \r\n as written, and the temporary stream closes at the end of the
    // statement, so the bytes are on disk before the load.
    std::ofstream(root / "Resources/CSV/stg1.csv", std::ios::binary) << "\xEF\xBB\xBFtext,\r\n";
    std::ofstream(root / "Resources/Audio/button.wav", std::ios::binary) << "RIFF";
    Log log;
    Resources res(root, log);
    auto t = res.loadText("CSV/stg1");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->name, "CSV/stg1");
    EXPECT_EQ(t->text, "text,\r\n");
    EXPECT_FALSE(res.loadText("CSV/stg9"));
    auto clip = res.loadAudioClip("Audio/button");
    ASSERT_TRUE(clip);
    // A clip is named by the last part of its path, while a text above keeps the whole path.
    EXPECT_EQ(clip->name, "button");
    EXPECT_FALSE(res.loadAudioClip("Audio/missing"));
    EXPECT_EQ(log.errorCount(), 0) << "missing assets are normal";
    fs::remove_all(root);
}

TEST(Resources, ReleasingUnusedTemplatesKeepsTheOnesStillHeld) {
    const fs::path root = fs::temp_directory_path() / ("gentou-tpl-" + std::to_string(::getpid()));
    fs::create_directories(root / "Resources/Common");
    std::ofstream(root / "Resources/Common/A.json") << R"({"name":"A"})";
    std::ofstream(root / "Resources/Common/B.json") << R"({"name":"B"})";
    Log log;
    Resources res(root, log);
    auto held = res.loadTemplate("Common/A");
    // The result is dropped, so only the cache still holds B, and releaseUnused can let it go.
    res.loadTemplate("Common/B");
    EXPECT_EQ(res.cachedTemplateCount(), 2u);
    EXPECT_EQ(res.releaseUnused(), 1);
    EXPECT_EQ(res.cachedTemplateCount(), 1u);
    fs::remove_all(root);
}
