#pragma once

// The labels of the game's scenes and templates, each with the texts it can show, drawn by the
// desktop renderer one file at a time: what the label tests walk.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "SdlTestWorld.h"
#include "platform/backend/sdl/DrawReport.h"

namespace labeltest {

// The source tree's assets/ folder, and a file's text (without a byte-order mark).
std::filesystem::path assetsDir();
std::string readAsset(const std::filesystem::path& file);

// Every scene and every template under assets/, as "Scenes/Game.json" and
// "Resources/Title/PopUpContinue.json", in name order.
std::vector<std::string> uiFiles();

// What the game writes into labels while it runs, from the tables and the stages.
struct RunTimeTexts {
    std::vector<std::string> speakers;      // names over the talk window
    std::vector<std::string> talkLines;     // every table's text column
    std::vector<std::string> openingLines;  // the opening's table
    std::vector<std::string> cards;         // the zoom view's card text
    std::vector<std::string> prompts;       // a present step's question over the file
    std::vector<std::string> questions;     // a question menu's title
    std::vector<std::string> answers;       // its answers
    std::vector<std::string> cardTitles;    // a zoom view's title ("???" while unnamed)
    std::vector<std::string> topics;        // a topic menu's titles
};
const RunTimeTexts& runTimeTexts();

struct LabelSite {
    std::string path;       // from the file's own root: "UI Root/TalkCommon/FullLabel"
    std::string drawnPath;  // in the test world, as the draw report names it
    std::string source;     // where its texts come from
    platform::Label* label = nullptr;
    platform::ScreenRect box;  // its size placed as its alignment places it, window pixels
    bool growsDown = false;    // typed line by line from its top corner
    std::vector<std::string> texts;
};

// A canvas-sized window drawing the game's looks.
platform::sdl::BackendOptions siteOptions();

// The real desktop back end in a canvas-sized window (one window pixel per canvas pixel) with
// one file's widgets in it. Only the widgets are loaded: where text falls and what it is drawn
// over needs none of the game's own components. Each label is drawn in turn, enabled and with
// its objects switched on as the game shows it; the rest keeps the file's own flags.
struct SiteWorld {
    sdltest::SdlWorld sdl{siteOptions()};
    std::string file;
    std::string error;
    std::vector<LabelSite> sites;

    // Replaces the loaded file; false with `error` when it does not load or a label the game
    // fills has no source of texts.
    bool load(const std::string& file);

    // Draws each label with each of its texts and hands over how it landed, with the widgets
    // drawn beneath it and over it (each back to front).
    struct Drawn {
        const platform::sdl::DrawnWidget& label;
        std::vector<const platform::sdl::DrawnWidget*> beneath, over;
    };
    using Visit =
        std::function<void(const LabelSite&, const std::string& text, const Drawn& drawn)>;
    // `everyText` false: only each label's first text.
    void measure(const Visit& visit, bool everyText = true);

    // Switches the sprites of the loaded objects whose name starts with `prefix` on or off.
    void showSprites(const std::string& prefix, bool on);
    // The sprite the draw report names, or nullptr.
    const platform::Sprite* sprite(const platform::sdl::DrawnWidget& drawn) const;

  private:
    std::vector<platform::SceneObject*> loaded_;
};

// The panel a label lies on: the topmost visible sprite beneath it that holds its box's centre
// (nullptr for none).
const platform::sdl::DrawnWidget* panelOf(
    const LabelSite& site, const std::vector<const platform::sdl::DrawnWidget*>& beneath);

// The point lies in the widget's drawn rectangle.
bool holds(const platform::sdl::DrawnWidget& w, float x, float y);

}  // namespace labeltest
