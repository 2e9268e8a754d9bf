#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PresentationTestWorld.h"

using namespace platform;
namespace fs = std::filesystem;

// Every object template the game ships loads with registered types and fields only, and its
// components wake without complaint, inside the Game scene where the game places them.
TEST(ResourceTemplates, EveryTemplateFileInstantiatesWithoutError) {
    PresentationWorld t;
    t.enterWith(stageTable({}));
    t.w.log().clear();
    const fs::path resources = t.assets.root / "Resources";
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(
             resources, fs::directory_options::follow_directory_symlink))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            paths.push_back(
                entry.path().lexically_relative(resources).replace_extension().generic_string());
    ASSERT_FALSE(paths.empty());

    SceneObject* bottom = t.gm()->goBottomObj.get();
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        std::shared_ptr<const nlohmann::json> json = t.w.resources().loadTemplate(path);
        ASSERT_TRUE(json) << "not a readable template";
        const LoadResult result = t.w.instantiateJson(*json, path, bottom);
        EXPECT_TRUE(result.ok()) << result.error;
        t.run.frame();  // first frames and updates run too
        EXPECT_EQ(t.w.log().errorCount(), 0)
            << (t.w.log().lines().empty() ? "" : t.w.log().lines().back().text);
        for (SceneObject* root : result.roots) t.w.destroy(root);
        t.w.log().clear();
    }
}
