/*
 * Loads the game's UI files into a test world, reduced to sprites and labels, and draws each label
 * with the texts it can show. `uiFiles` lists the files; `load` builds one of them and fills
 * `sites`, pairing each label with its own text or with texts gathered from the game's tables and
 * stages. `measure` then draws those texts one at a time and hands a visitor the label with the
 * widgets beneath and over it. Sites point into the loaded objects, so they hold until the next
 * `load`, which destroys those objects first.
 */
#include "tests/platform/backend/sdl/LabelSites.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/ScriptColumns.h"
#include "engine/SpeakerTable.h"
#include "platform/ui/PlaneTransform.h"
#include "scenes/Opening.h"
#include "services/lib/MyCSV.h"
#include "stages/StageList.h"
#include "stages/investigation/Stg1.h"
#include "stages/trial/TrialStage.h"

namespace labeltest {

namespace fs = std::filesystem;
using nlohmann::json;
using platform::Label;
using platform::SceneObject;
using platform::ScreenRect;
using platform::sdl::DrawnWidget;

namespace {

// A table's column, every row below the header, each text once.
void addColumn(const std::string& table, int column, std::vector<std::string>& out,
               bool lineBreakMarks = false) {
    const MyLib::CsvGrid grid =
        MyLib::MyCSV::SplitCsvGrid(readAsset(assetsDir() / "Resources" / "CSV" / (table + ".csv")));
    for (int row = 1; row < grid.rows(); ++row) {
        std::optional<std::string> text = grid.str(row, column);
        // A missing or empty cell is passed over, so no blank text is measured.
        if (!text || text->empty()) continue;
        // Done before the search for duplicates, so texts are compared in the form in which they
        // are kept.
        if (lineBreakMarks) std::replace(text->begin(), text->end(), '@', '\n');
        if (std::find(out.begin(), out.end(), *text) == out.end()) out.push_back(*text);
    }
}

// Keeps the order of first appearance. That order matters: `measure` without `everyText` draws
// just the front text of a list. Empty texts are dropped.
void addOnce(std::vector<std::string>& out, const std::string& text) {
    if (!text.empty() && std::find(out.begin(), out.end(), text) == out.end()) out.push_back(text);
}

RunTimeTexts gather() {
    RunTimeTexts t;
    for (const SpeakerEntry& e : SpeakerTable::entries()) addOnce(t.speakers, std::string(e.name));
    // Two tables that belong to no stage come first, then the table of each stage in the list.
    std::vector<std::string> tables = {"common", "think"};
    for (const StageEntry& e : stageList()) tables.push_back(e.table());
    for (const std::string& table : tables) {
        addColumn(table, ScriptColumn::kColText, t.talkLines);
        addColumn(table, ScriptColumn::kColPrompt, t.prompts);
    }
    addColumn("Opening", Opening::kTextColumn, t.openingLines, true);
    for (const StageEntry& e : stageList()) {
        // The stage is built just to read its cards and questions and is destroyed at the end of
        // this round. The texts are copied out, so nothing points into it afterwards.
        const std::unique_ptr<StageFrame> stage = e.make();
        for (const auto* cards : {&stage->itemCards, &stage->charaCards})
            for (const auto& [key, text] : *cards) addOnce(t.cards, text);
        // Gives null for a stage that is not a trial, which then adds no questions.
        if (const auto* trial = dynamic_cast<const TrialStage*>(stage.get()))
            for (const TrialQuestion& q : trial->questions) {
                addOnce(t.questions, q.title);
                for (const TrialQuestion::Answer& a : q.answers) addOnce(t.answers, a.label);
            }
    }
    // This question has its own type, with two named answers instead of a list, so the loop over
    // trial questions does not reach it.
    const Stg1::Question& q = Stg1::question();
    addOnce(t.questions, q.title);
    addOnce(t.answers, q.chase);
    addOnce(t.answers, q.listen);
    // The stages name an unmet figure's card "???"; its name is the zoom picture's caption.
    t.cardTitles = {"???"};
    // No stage offers topics yet: the first stage hides the topic menu's buttons.
    return t;
}

// The labels the game writes into: the file (or folder) and object name, and their texts.
struct Filled {
    const char* file;  // a file, or a folder ending in "/"
    const char* name;
    const char* source;
    // A pointer to the member, not the list itself: the table can be built without gathering any
    // texts, and `load` picks the list when it needs it.
    std::vector<std::string> RunTimeTexts::*texts;
    // Passed on to the site as `growsDown`.
    bool typed = false;
};

// A label found here is measured with these texts and not with the one in its file. An entry whose
// list is empty, as `topics` is, still counts as a source: `load` accepts the label and `measure`
// draws nothing for it.
const Filled kFilled[] = {
    {"Scenes/Game.json", "TalkCharaText", "speaker names", &RunTimeTexts::speakers},
    {"Scenes/Game.json", "FullLabel", "talk lines", &RunTimeTexts::talkLines, true},
    {"Scenes/Game.json", "ZmFileLabelDetail", "cards", &RunTimeTexts::cards},
    {"Scenes/Game.json", "TalkTitleText", "topics", &RunTimeTexts::topics},
    {"Scenes/Opening.json", "OpTextLabel", "opening lines", &RunTimeTexts::openingLines},
    {"Resources/File.json", "QuestionText", "present prompts", &RunTimeTexts::prompts},
    {"Resources/QuestionMenu.json", "QuestionText", "questions", &RunTimeTexts::questions},
    {"Resources/QuestionMenu.json", "QuestionText1", "answers", &RunTimeTexts::answers},
    {"Resources/QuestionMenu.json", "QuestionText2", "answers", &RunTimeTexts::answers},
    {"Resources/QuestionMenu.json", "QuestionText3", "answers", &RunTimeTexts::answers},
    {"Resources/QuestionMenu.json", "QuestionText4", "answers", &RunTimeTexts::answers},
    {"Resources/ZmChara/", "ZmCharaLabelTitle", "card titles", &RunTimeTexts::cardTitles},
};

// The first matching entry wins. A name ending in "/" matches any file below that folder, so
// "Resources/ZmChara/" takes in each zoom view there; other names must match the whole path. Null
// means the game is not known to write into the label.
const Filled* filledFor(const std::string& file, const std::string& name) {
    for (const Filled& f : kFilled) {
        const std::string where = f.file;
        const bool fileMatches = where.back() == '/' ? file.rfind(where, 0) == 0 : file == where;
        if (fileMatches && name == f.name) return &f;
    }
    return nullptr;
}

// The object with only its widgets.
json widgetsOnly(const json& object) {
    // Works on a copy, down through the children. Components other than Sprite and Label are left
    // out, so no game behaviour is created with the layout; the remaining keys, such as name and
    // active state, are kept as they are.
    json out = json::object();
    for (const auto& [key, value] : object.items()) {
        if (key == "components") {
            json kept = json::array();
            for (const json& c : value)
                if (c.value("type", "") == "Sprite" || c.value("type", "") == "Label")
                    kept.push_back(c);
            out[key] = kept;
        } else if (key == "children") {
            json kids = json::array();
            for (const json& child : value) kids.push_back(widgetsOnly(child));
            out[key] = kids;
        } else {
            out[key] = value;
        }
    }
    return out;
}

// Gives paths such as "UI Root/TalkCommon/FullLabel". `measure` looks labels up in the draw report
// by this string, so it has to follow the report's form.
std::string pathOf(const SceneObject& o) {
    std::string p = o.name();
    for (const SceneObject* q = o.parent(); q; q = q->parent()) p = q->name() + "/" + p;
    return p;
}

void collectLabels(SceneObject& o, std::vector<SceneObject*>& labels) {
    if (auto* label = o.getComponent<Label>()) {
        // A label switched off in the file is still to be measured. This enables just the
        // component; objects that are inactive stay so until `measure` shows them.
        label->setEnabled(true);
        labels.push_back(&o);
    }
    for (SceneObject* child : o.children()) collectLabels(*child, labels);
}

// Objects the game shows together with a label, though the scene keeps them apart.
struct ShownWith {
    const char* file;
    const char* label;
    const char* object;  // a root object of the file, under the UI root
};
const ShownWith kShownWith[] = {
    {"Scenes/Game.json", "ZmFileLabelDetail", "ZmItemBg"},
};

// The label's box in window pixels: centred on its object, or hanging from its top left
// (right) corner, as the renderer places its lines.
ScreenRect boxOf(const Label& label, const platform::UiCamera& camera) {
    // For a label 200 wide and 40 high, the default box runs from -100, -20 to 100, 20 around the
    // object. Left alignment gives 0, -40 to 200, 0, and right alignment -200, -40 to 0, 0.
    const float w = label.width(), h = label.height();
    float x0 = -w * 0.5f, y0 = -h * 0.5f;
    if (label.alignment() == platform::TextAlignment::Left) x0 = 0, y0 = -h;
    if (label.alignment() == platform::TextAlignment::Right) x0 = -w, y0 = -h;
    const SceneObject& o = label.gameObject();
    const platform::Vec3 a = camera.worldToScreen(platform::localToWorldPoint(o, {x0, y0, 0}));
    const platform::Vec3 b =
        camera.worldToScreen(platform::localToWorldPoint(o, {x0 + w, y0 + h, 0}));
    // The two corners may change order on the way to window pixels, where y can run the other way,
    // so the smaller coordinate and the absolute size are taken.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

}  // namespace

fs::path assetsDir() {
    // The environment variable, when set, takes the place of the directory compiled in under the
    // same name.
    const char* dir = std::getenv("GENTOU_SOURCE_DIR");
    return fs::path(dir ? dir : GENTOU_SOURCE_DIR) / "assets";
}

std::string readAsset(const fs::path& file) {
    // A file that cannot be opened yields an empty string, which `load` then reports as not JSON.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    // Drops a UTF-8 byte order mark, which would otherwise become part of the first cell or stand
    // before the JSON.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    return text;
}

platform::sdl::BackendOptions siteOptions() {
    // The window has the canvas's own size, so sizes measured in pixels can be read as canvas
    // units.
    platform::sdl::BackendOptions o =
        sdltest::testOptions(static_cast<int>(platform::UiCamera::kCanvasWidth),
                             static_cast<int>(platform::UiCamera::kCanvasHeight));
    o.looksDir = assetsDir() / "Looks";
    return o;
}

std::vector<std::string> uiFiles() {
    std::vector<std::string> files;
    for (const char* folder : {"Scenes", "Resources"})
        for (const auto& entry : fs::recursive_directory_iterator(assetsDir() / folder))
            if (entry.is_regular_file() && entry.path().extension() == ".json")
                files.push_back(entry.path().lexically_relative(assetsDir()).generic_string());
    // Directory order is unspecified; sorting makes runs and their messages repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

const RunTimeTexts& runTimeTexts() {
    // Gathered on the first call and shared from then on, since it reads many tables and builds
    // each stage.
    static const RunTimeTexts texts = gather();
    return texts;
}

bool SiteWorld::load(const std::string& name) {
    // The old objects go first, and `sites` is emptied with them because its label pointers would
    // dangle.
    for (SceneObject* o : loaded_) sdl.w.destroy(o);
    loaded_.clear();
    sites.clear();
    sdl.frames(1);  // frees the last file's objects
    file = name;
    error.clear();

    // Parsing without exceptions lets a bad file end as a false return with `error` set.
    json data = json::parse(readAsset(assetsDir() / name), nullptr, false);
    if (data.is_discarded()) {
        error = name + ": not JSON";
        return false;
    }
    // A scene's widgets hang under its UI root; a template goes under the UI root whole, where
    // the game places it with the position it has.
    std::vector<json> roots;
    // Stays empty for a scene. For a template it is cut from the front of the drawn path, so "UI
    // Root/File/QuestionText" is reported as "File/QuestionText".
    std::string prefix;
    if (data.contains("objects")) {
        // The scene's UI root itself is not built; the test world's own root stands in for it and
        // receives the children.
        for (const json& o : data["objects"])
            if (o.value("name", "") == "UI Root")
                for (const json& child : o.value("children", json::array())) roots.push_back(child);
    } else {
        roots.push_back(data);
        prefix = "UI Root/";
    }
    // A zoom view stands on the Game scene's zoom panel.
    if (name.rfind("Resources/ZmChara/", 0) == 0 || name.rfind("Resources/ZmItem/", 0) == 0) {
        const json scene = json::parse(readAsset(assetsDir() / "Scenes" / "Game.json"));
        for (const json& o : scene["objects"])
            if (o.value("name", "") == "UI Root")
                for (const json& child : o["children"])
                    if (child.value("name", "") == "ZmItemBg") {
                        // The panel is made active whatever the scene says, and goes in front of
                        // the zoom view so that it is built first.
                        json shown = child;
                        shown["active"] = true;
                        roots.insert(roots.begin(), shown);
                    }
    }
    std::vector<SceneObject*> labels;
    for (const json& root : roots) {
        // Without a clone suffix the objects keep the names in the file, which the tables and
        // paths depend on.
        const platform::LoadResult r = sdl.w.instantiateJson(widgetsOnly(root), name, sdl.root,
                                                             /*cloneSuffix=*/false);
        if (!r.ok()) {
            // Roots placed before the failure stay in `loaded_`, so the next `load` still destroys
            // them.
            error = r.error;
            return false;
        }
        for (SceneObject* o : r.roots) {
            loaded_.push_back(o);
            collectLabels(*o, labels);
        }
    }

    const RunTimeTexts& texts = runTimeTexts();
    for (SceneObject* o : labels) {
        LabelSite site;
        site.drawnPath = pathOf(*o);
        site.path = prefix.empty() ? site.drawnPath : site.drawnPath.substr(prefix.size());
        site.label = o->getComponent<Label>();
        // Worked out once, here. `measure` changes the text later without updating it; the bounds
        // of the drawn label come from the draw report.
        site.box = boxOf(*site.label, *sdl.camera);
        // The game's texts come before the label's own, which is then just a placeholder. A label
        // with neither is an error, so a new label that the game fills needs an entry in
        // `kFilled`.
        if (const Filled* f = filledFor(name, o->name())) {
            site.source = f->source;
            site.texts = texts.*(f->texts);
            site.growsDown = f->typed;
        } else if (!site.label->text().empty()) {
            site.source = "its own text";
            site.texts = {site.label->text()};
        } else {
            error = name + ": " + site.path +
                    ": a label with no text of its own, and no source of the texts the game "
                    "writes into it";
            return false;
        }
        sites.push_back(std::move(site));
    }
    return true;
}

void SiteWorld::measure(const Visit& visit, bool everyText) {
    for (LabelSite& s : sites) {
        // The label as the game shows it: its own objects switched on, and what comes with it.
        std::vector<SceneObject*> switched;
        // Climbs from the object to the root, because one inactive ancestor is enough to hide it.
        // Objects it had to switch on are noted, so that just those are switched off again. A null
        // object does nothing.
        auto show = [&](SceneObject* o) {
            for (; o; o = o->parent())
                if (!o->activeSelf()) {
                    o->setActive(true);
                    switched.push_back(o);
                }
        };
        show(&s.label->gameObject());
        for (const ShownWith& with : kShownWith)
            if (file == with.file && s.label->gameObject().name() == with.label)
                show(sdl.root->findChild(with.object));
        for (const std::string& text : s.texts) {
            // Compares addresses, so it means "past the first text" even if two texts were equal.
            if (!everyText && &text != &s.texts.front()) break;
            s.label->setText(text);
            // Capturing draws the scene with the new text, so the report read next describes this
            // text and not the one before.
            sdl.backend->capture();
            const platform::sdl::DrawReport& report = sdl.backend->lastDraw();
            const DrawnWidget* drawn = report.find(s.drawnPath);
            if (!drawn) {
                ADD_FAILURE() << file << ": " << s.path << " is not drawn";
                // A label that is not drawn fails the test, but its other texts and the other
                // labels are still tried.
                continue;
            }
            Drawn d{*drawn, {}, {}};
            bool past = false;
            // The report lists widgets in drawing order. With background, panel, label, lock, the
            // first two are beneath and the lock is over. The pointers lead into the report, so a
            // visitor must not keep them after its call.
            for (const DrawnWidget& w : report.widgets) {
                if (&w == drawn)
                    past = true;
                else
                    (past ? d.over : d.beneath).push_back(&w);
            }
            visit(s, text, d);
        }
        // The label is left blank, not with its old text. A further `measure` still works because
        // the site holds its own copy of the texts.
        s.label->setText("");
        for (auto it = switched.rbegin(); it != switched.rend(); ++it) (*it)->setActive(false);
    }
}

bool holds(const DrawnWidget& w, float x, float y) {
    // Edges count as inside on both sides: a widget at x 5 with width 10 holds both 5 and 15.
    return x >= w.bounds.x && x <= w.bounds.x + w.bounds.width && y >= w.bounds.y &&
           y <= w.bounds.y + w.bounds.height;
}

const DrawnWidget* panelOf(const LabelSite& site, const std::vector<const DrawnWidget*>& beneath) {
    const float cx = site.box.x + site.box.width * 0.5f, cy = site.box.y + site.box.height * 0.5f;
    // Goes from the last drawn to the first, so the topmost sprite at the box's centre wins.
    // Labels and fully see-through widgets are passed over, while a partly see-through one counts.
    // Null when nothing is there.
    for (auto it = beneath.rbegin(); it != beneath.rend(); ++it) {
        const DrawnWidget& w = **it;
        if (w.kind == DrawnWidget::Kind::Label || w.color.a == 0) continue;
        if (holds(w, cx, cy)) return &w;
    }
    return nullptr;
}

void SiteWorld::showSprites(const std::string& prefix, bool on) {
    // Walks whole trees with its own stack, inactive objects included. It switches the Sprite
    // component and not the object, so children of a hidden sprite are still drawn.
    std::vector<SceneObject*> todo(loaded_.begin(), loaded_.end());
    while (!todo.empty()) {
        SceneObject* o = todo.back();
        todo.pop_back();
        if (o->name().rfind(prefix, 0) == 0)
            if (auto* s = o->getComponent<platform::Sprite>()) s->setEnabled(on);
        for (SceneObject* child : o->children()) todo.push_back(child);
    }
}

const platform::Sprite* SiteWorld::sprite(const DrawnWidget& drawn) const {
    // Null covers both an object that is not found and one without a sprite, so callers need a
    // single check.
    const SceneObject* o = sdl.w.find(drawn.object);
    return o ? o->getComponent<platform::Sprite>() : nullptr;
}

}  // namespace labeltest
