/*
 * Builds the headless game that the scene tests run in, and the helpers that drive and inspect it.
 * SceneAssets lays out a temporary assets folder, the constructor fills the store, provides the
 * services and creates the managers, and the tests then load scenes and step frames through
 * enter(), until() and tap(). Results are read back from the store and from the recorded audio.
 * The managers are reached through static instances, so a test should use one world at a time.
 */
#include "tests/scenes/SceneTestWorld.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <variant>

#include "platform/ui/UiComponents.h"
#include "platform/ui/UiTestSupport.h"
#include "scenes/SceneComponents.h"
#include "services/ServiceComponents.h"
#include "services/SocialManager.h"

namespace fs = std::filesystem;

namespace {

// The environment variable wins over the path compiled in, so a built test can run against another
// source folder.
fs::path sourceAssets() {
    const char* dir = std::getenv("GENTOU_SOURCE_DIR");
    return fs::path(dir ? dir : GENTOU_SOURCE_DIR) / "assets";
}

constexpr const char* kClips[] = {"saiban", "button",     "cancel",     "title",
                                  "start",  "stageStart", "stageClear", "kanasimi"};

}  // namespace

SceneAssets::SceneAssets() {
    // mkdtemp() replaces the six X characters in place, which is why the path is kept in a
    // modifiable string.
    std::string tmpl = (fs::temp_directory_path() / "gentou-scenes-XXXXXX").string();
    root = mkdtemp(tmpl.data());
    const fs::path real = sourceAssets();
    // Resources is a real folder, with links only for its entries. Were it one link to the source,
    // the empty clips written below would land among the game's own files.
    fs::create_directories(root / "Resources" / "Audio");
    for (const auto& entry : fs::directory_iterator(real / "Resources"))
        if (entry.path().filename() != "Audio")
            fs::create_directory_symlink(entry.path(),
                                         root / "Resources" / entry.path().filename());
    fs::create_directory_symlink(real / "Scenes", root / "Scenes");
    // The temporary stream creates the file and closes it at the end of the statement, leaving it
    // empty.
    for (const char* c : kClips)
        std::ofstream(root / "Resources" / "Audio" / (std::string(c) + ".wav"));
}

SceneAssets::~SceneAssets() {
    std::error_code ec;
    // remove_all() deletes the links themselves and does not follow them, so the source assets
    // stay. The error_code form keeps a failed clean-up from throwing out of the destructor.
    fs::remove_all(root, ec);
}

SceneTestWorld::SceneTestWorld(const std::vector<std::pair<std::string, int>>& saved) {
    for (const auto& [key, value] : saved) store.setInt(key, value);
    links.storePage = "https://example.com/store";
    w.provide<SocialLinks>(&links);
    w.provide<platform::AudioOutput>(&audio);
    w.provide<platform::Device>(&device);
    w.provide<platform::PreferenceStore>(&store);
    platform::registerUiComponents(w.registry());
    registerServiceComponents(w.registry());
    registerSceneComponents(w.registry());

    // The managers are the game's singletons: the newest test world takes them.
    AppManager::AppManagerInstance.reset();
    AudioManager::AudioManagerInstance.reset();
    PPManager::PPManagerInstance.reset();
    SocialManager::SocialManagerInstance.reset();
    platform::SceneObject* a = w.createObject("AppManager");
    // Buttons find this manager by its tag, not by its name, and the same goes for the social
    // manager below.
    a->setTag("AppManager");
    app = a->addComponent<AppManager>();
    w.createObject("AudioManager")->addComponent<AudioManager>();
    pp = w.createObject("PPManager")->addComponent<PPManager>();
    platform::SceneObject* social = w.createObject("SocialManager");
    social->setTag("SocialManager");
    social->addComponent<SocialManager>();
    run.frame();  // the application manager's first frame registers its two sounds
}

void SceneTestWorld::enter(const std::string& scene) {
    const platform::LoadResult loaded = w.loadSceneNow(scene);
    // A failed load is logged, not thrown, so it shows up in tests that check the error count.
    if (!loaded.ok()) w.log().error("test: " + loaded.error);
    run.frame();
}

void SceneTestWorld::stopAtLoad() {
    w.resources().addScene("Load", R"({"objects": []})");
}

bool SceneTestWorld::until(const std::string& scene, double seconds) {
    // The name alone is not enough: a further scene change may already be waiting while the old
    // name still matches.
    if (!run.until([&] { return w.sceneName() == scene && !w.pendingScene(); }, seconds))
        return false;
    run.frame();  // the new scene's first frame
    return true;
}

bool SceneTestWorld::tap(const std::string& path) {
    return platform::tapObject(w, path, kFrame);
}

std::vector<std::string> SceneTestWorld::storeKeys() const {
    std::vector<std::string> out;
    // Floats are written with six decimals, so 0.5 appears as "0.500000"; whatever is neither int
    // nor float is read as a string.
    for (const auto& [key, value] : store.values()) {
        std::string text;
        if (const int* i = std::get_if<int>(&value))
            text = std::to_string(*i);
        else if (const float* f = std::get_if<float>(&value))
            text = std::to_string(*f);
        else
            text = std::get<std::string>(value);
        out.push_back(key + "=" + text);
    }
    // The sort compares whole "key=value" texts: "Talk10=1" comes before "Talk1=1", because '0'
    // sorts before '='. keys() sorts the same way, so the two lists can be compared directly.
    std::sort(out.begin(), out.end());
    return out;
}

// Counts starts over the whole recording, including sounds that have ended since; playing() looks
// only at the present moment.
int SceneTestWorld::plays(const std::string& clip) const {
    int n = 0;
    for (const auto& e : audio.eventsOf(clip))
        if (e.action == platform::headless::RecordingAudioOutput::Action::Play) ++n;
    return n;
}

bool SceneTestWorld::playing(const std::string& clip) const {
    for (const std::string& c : audio.playingClips())
        if (c == clip) return true;
    return false;
}

std::vector<std::string> keys(const std::vector<std::pair<std::string, int>>& values) {
    std::vector<std::string> out;
    for (const auto& [key, value] : values)
        out.push_back(std::string(key) + "=" + std::to_string(value));
    std::sort(out.begin(), out.end());
    return out;
}
