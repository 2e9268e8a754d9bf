// The committed scenes, templates and script tables against the code that reads them, and the
// checker's own judgement on small inline files.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/EngineComponents.h"
#include "engine/ScriptColumns.h"
#include "engine/SpeakerTable.h"
#include "engine/StgBase.h"
#include "platform/backend/sdl/LookBook.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Resources.h"
#include "platform/ui/UiComponents.h"
#include "scenes/SceneComponents.h"
#include "services/ServiceComponents.h"
#include "services/lib/MyCSV.h"
#include "tools/datacheck/BindingCheck.h"
#include "tools/datacheck/SpriteCheck.h"
#include "tools/datacheck/TableCheck.h"
#include "tools/tablec/TableSource.h"

using namespace platform;
using datacheck::BindingCheck;
using datacheck::Finding;

namespace {

// The environment variable wins over the path built into the test, so a built test can be pointed
// at another source tree without compiling it again.
std::string assetsRoot() {
    const char* dir = std::getenv("GENTOU_SOURCE_DIR");
    return std::string(dir ? dir : GENTOU_SOURCE_DIR) + "/assets";
}

// Puts one finding on each line for a failure message. No findings give an empty string.
std::string lines(const std::vector<Finding>& findings) {
    std::string text;
    for (const Finding& f : findings) text += "  " + f.message + "\n";
    return text;
}

// ---- the committed data ---------------------------------------------------------------------

TEST(DataCheck, EveryCommittedBindingNamesAMethodItsTargetAnswers) {
    // The scenes and templates use component types from all four groups. A type left unregistered
    // here would be reported as a finding itself, so a new group of components has to be added to
    // this list as well.
    ComponentRegistry registry;
    registerUiComponents(registry);
    registerServiceComponents(registry);
    registerEngineComponents(registry);
    registerSceneComponents(registry);
    Log log;
    Resources resources(assetsRoot(), log);
    // "Game" is the scene whose manager also answers with the stage's methods, taken from StgBase
    // because the stage is added only at run time. "Launch" is the scene the kept AppManager is
    // looked up in.
    BindingCheck check(resources, {&registry, "Game", &StgBase::messages(), "Launch"});

    const auto scenes = datacheck::sceneNames(assetsRoot());
    const auto templates = datacheck::templatePaths(assetsRoot());
    // An empty or misdirected listing would leave nothing to check and the test would pass. One
    // name known to exist in each list rules that out.
    ASSERT_TRUE(std::count(scenes.begin(), scenes.end(), "Game"));
    ASSERT_TRUE(std::count(templates.begin(), templates.end(), "File"));

    // Findings from every scene and template are gathered before the single check, so one run
    // shows all the broken bindings and not just those of the first file.
    std::vector<Finding> findings;
    for (const auto& name : scenes)
        for (auto& f : check.checkScene(name)) findings.push_back(std::move(f));
    for (const auto& path : templates)
        for (auto& f : check.checkTemplate(path)) findings.push_back(std::move(f));

    EXPECT_TRUE(findings.empty()) << "bindings whose method nobody answers:\n" << lines(findings);
}

TEST(DataCheck, EveryCommittedScriptTableNamesWordsAndPicturesTheGameHas) {
    Log log;
    Resources resources(assetsRoot(), log);
    const auto tables = datacheck::scriptTablePaths(assetsRoot());
    // These two must be in the list for the loop below to mean anything. CSV/Opening must stay out
    // of it: it is not listed as a script table, so it is not held to the script columns.
    ASSERT_TRUE(std::count(tables.begin(), tables.end(), "CSV/common"));
    ASSERT_TRUE(std::count(tables.begin(), tables.end(), "CSV/think"));
    EXPECT_FALSE(std::count(tables.begin(), tables.end(), "CSV/Opening"));
    for (const auto& path : tables) {
        SCOPED_TRACE(path);
        const auto text = resources.loadText(path);
        // Stops the test here, since the next line dereferences the text.
        ASSERT_TRUE(text);
        const MyLib::CsvGrid grid = MyLib::MyCSV::CSVLoad(*text, log);
        // The loaded resources go along with the grid because still and background names are
        // checked against the templates that exist, not against a fixed word list.
        const auto findings = datacheck::checkScriptTable(grid, path, resources);
        EXPECT_TRUE(findings.empty()) << lines(findings);
    }
}

// Every sprite the data or the code names has a look or a picture: none is drawn as the plain
// grey fallback.
TEST(DataCheck, EveryCommittedSpriteHasALookOrAPicture) {
    Log log;
    Resources resources(assetsRoot(), log);
    const auto uses = datacheck::committedSpriteUses(resources, assetsRoot());
    // With no uses collected, the check at the end would hold for any set of looks.
    ASSERT_FALSE(uses.empty());
    const auto looks = sdl::LookBook::load(std::string(assetsRoot()) + "/Looks", log);
    // Faults in the looks files are checked apart from missing looks. A look lost to a fault would
    // otherwise show up only as a sprite without one, which points at the wrong file.
    EXPECT_TRUE(looks.errors().empty()) << "the looks files have faults";
    const auto findings =
        datacheck::checkSpriteLooks(uses, looks, std::string(assetsRoot()) + "/Sprites");
    EXPECT_TRUE(findings.empty()) << "sprites drawn as plain grey rectangles:\n" << lines(findings);
}

// ---- bindings on small files ----------------------------------------------------------------

// Answers one name in each delivery form.
struct Answerer : Component {
    // The names are chosen for how they can be called: plain takes nothing, listOnly needs an
    // argument list, and scRun is a routine. A binding to each gives a different result, though
    // all three are found on the same component.
    static const MessageTable& messages() {
        static const MessageTable t = MessageTable(&Component::messages())
                                          .method("plain", &Answerer::plain)
                                          .method("listOnly", &Answerer::listOnly)
                                          .routine("scRun", &Answerer::scRun);
        return t;
    }
    const MessageTable& messageTable() const override { return messages(); }
    void plain() {}
    void listOnly(const Args&) {}
    Routine scRun() { co_return; }
};

// Stands in for the stage the Game scene adds at run time.
struct FakeStage : Component {
    // stageOnly is on no registered component, so a binding to it resolves only where the checker
    // adds the stage's table to the scene manager.
    static const MessageTable& messages() {
        static const MessageTable t =
            MessageTable(&Component::messages()).method("stageOnly", &FakeStage::stageOnly);
        return t;
    }
    const MessageTable& messageTable() const override { return messages(); }
    void stageOnly() {}
};

// A small set of scenes held in memory. The log is declared before the resources because they are
// built with it, and members are built in the order they are declared. The asset root does not
// exist, so only what a test adds can be found.
struct BindingFixture {
    ComponentRegistry registry;
    Log log;
    Resources resources{"/nonexistent-assets", log};

    BindingFixture() {
        registerUiComponents(registry);
        registerServiceComponents(registry);
        // FakeStage is left out on purpose: it reaches the checker only through its message table,
        // just as the real stage does.
        registry.add<Answerer>("Answerer");
        // The scenes differ in what their managers answer. Launch has the AppManager with an
        // Answerer. The Stage manager has only a Sprite, so "plain" fails there unless the target
        // is the object named Shared. The Title manager has an Answerer but no stage, so there
        // "plain" holds and "stageOnly" fails.
        resources.addScene("Launch", R"({"objects": [
            {"name": "AppManager", "tag": "AppManager", "components": [{"type": "Answerer"}]}]})");
        resources.addScene("Stage", R"({"objects": [
            {"name": "Manager", "tag": "SceneManager", "components": [{"type": "Sprite"}]},
            {"name": "Shared", "components": [{"type": "Answerer"}]}]})");
        resources.addScene("Title", R"({"objects": [
            {"name": "Manager", "tag": "SceneManager", "components": [{"type": "Answerer"}]}]})");
    }
    BindingCheck check() {
        // "Stage" takes the part that "Game" has in the committed data, with FakeStage's table for
        // the stage's methods.
        return BindingCheck(resources, {&registry, "Stage", &FakeStage::messages(), "Launch"});
    }
    // Panel/Helper/Button, the button carrying `button` (a BtnMng's fields) and an Answerer.
    std::vector<Finding> button(const std::string& path, const std::string& fields) {
        // The fields are pasted into the BtnMng object as they are, so they must be one or more
        // JSON members without a closing comma. The path matters beyond its use as a name: it
        // decides which scene the template is checked against.
        resources.addTemplate(path, R"({"name": "Panel", "components": [{"type": "Sprite"}],
            "children": [{"name": "Helper", "components": [{"type": "Answerer"}],
              "children": [{"name": "Button",
                "components": [{"type": "Answerer"}, {"type": "BtnMng", )" +
                                        fields + "}]}]}]}");
        return check().checkTemplate(path);
    }
};

struct ButtonCase {
    const char* fields;
    const char* fault;  // part of the finding, or "" when the binding holds
};

TEST(DataCheckBindings, ResolvesEachTargetKindAndTheFormItDelivers) {
    // Each case changes one thing about the binding: the kind of target, the method or the
    // arguments. An argument list does not rule out a method that takes none: "plain" holds with
    // ["1"], while "listOnly" fails without a list. An empty method name binds nothing and is no
    // fault.
    const ButtonCase cases[] = {
        // SceneManager: the scene manager's components plus the stage.
        {R"("BtnTarget": 1, "strFuncName": "stageOnly")", ""},
        {R"("BtnTarget": 1, "strFuncName": "plain")", "not answered by SceneManager"},
        {R"("BtnTarget": 1, "strFuncName": "")", ""},
        // AppManager (the default kind): the kept manager from the launch scene.
        {R"("strFuncName": "plain")", ""},
        {R"("BtnTarget": 0, "strFuncName": "stageOnly")", "not answered by AppManager"},
        {R"("BtnTarget": 2, "strFuncName": "plain")", "no object tagged \"SocialManager\""},
        // Without arguments only the no-argument form is reached; routines never are.
        {R"("BtnTarget": 4, "strFuncName": "listOnly")", "takes arguments; the binding sends none"},
        {R"("BtnTarget": 4, "strFuncName": "listOnly", "strArrArg": ["1"])", ""},
        {R"("BtnTarget": 4, "strFuncName": "plain", "strArrArg": ["1"])", ""},
        {R"("BtnTarget": 4, "strFuncName": "scRun")", "is a timed routine"},
        // Other: by name in the file, then in the scene it is placed in; a placed root is a clone.
        {R"("BtnTarget": 3, "strTOName": "Helper", "strFuncName": "plain")", ""},
        {R"("BtnTarget": 3, "strTOName": "Panel(Clone)/Helper", "strFuncName": "plain")", ""},
        {R"("BtnTarget": 3, "strTOName": "Shared", "strFuncName": "plain")", ""},
        {R"("BtnTarget": 3, "strTOName": "Panel", "strFuncName": "plain")",
         "no object named \"Panel\""},
        {R"("BtnTarget": 3, "strFuncName": "plain")", "no object named \"\""},
        {R"("BtnTarget": 5, "strFuncName": "plain")", ""},
        {R"("BtnTarget": 6, "strFuncName": "plain")", "no object tagged \"BgScript\""},
        {R"("BtnTarget": 9, "strFuncName": "plain")", "unknown BtnTarget 9"},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.fields);
        // A new fixture for each case, so that the Panel template of one case is not there for the
        // next.
        BindingFixture fx;
        const auto findings = fx.button("Panel", c.fields);
        if (*c.fault == '\0') {
            EXPECT_TRUE(findings.empty()) << lines(findings);
        } else {
            // Exactly one finding, since a single wrong binding must not be reported twice. The
            // assertion also has to come before findings[0] is read.
            ASSERT_EQ(findings.size(), 1u) << lines(findings);
            EXPECT_NE(findings[0].message.find(c.fault), std::string::npos) << findings[0].message;
        }
    }
}

TEST(DataCheckBindings, ReportsFileObjectPathMethodAndTarget) {
    BindingFixture fx;
    const auto findings = fx.button("Panel", R"("BtnTarget": 1, "strFuncName": "nothing")");
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].name, "nothing");
    // The whole message is compared because it is what a person uses to find the fault: the file,
    // the path from the root to the object, the method, then the target with its scene and what
    // that target is made of. "stage" closes the list because this is the scene the stage is added
    // to.
    EXPECT_EQ(findings[0].message,
              "Resources/Panel.json: Panel/Helper/Button: method \"nothing\" not answered by "
              "SceneManager \"Manager\" in Scenes/Stage.json (Sprite, stage)");
}

TEST(DataCheckBindings, TitleTemplatesAnswerToTheTitleAndTheRestToTheStage) {
    BindingFixture fx;
    auto check = fx.check();
    // Asked before any template is added, so the path alone has to settle the answer. The folder
    // is not enough for that: Title/ and Help/ each hold templates of both scenes.
    EXPECT_EQ(check.hostScene("Title/PopUpContinue"), "Title");
    EXPECT_EQ(check.hostScene("Help/HelpMain"), "Title");
    EXPECT_EQ(check.hostScene("Title/PopUpStgMenu"), "Stage");  // the stage's own pop-up menu
    EXPECT_EQ(check.hostScene("Help/Help"), "Stage");

    // One binding under two paths. In the stage's pop-up the stage answers it; in the title's, the
    // manager has only an Answerer and the same name becomes a finding. The components listed
    // there show no stage.
    const char* stageName = R"("BtnTarget": 1, "strFuncName": "stageOnly")";
    EXPECT_TRUE(fx.button("Title/PopUpStgMenu", stageName).empty());
    const auto inTitle = fx.button("Title/PopUpContinue", stageName);
    ASSERT_EQ(inTitle.size(), 1u);
    EXPECT_NE(inTitle[0].message.find("in Scenes/Title.json (Answerer)"), std::string::npos)
        << inTitle[0].message;
}

TEST(DataCheckBindings, ChecksTheScenesOwnButtonsAndTweens) {
    BindingFixture fx;
    // Good and bad bindings stand side by side, so the test also shows what is passed over: the Ok
    // button, the tween that sends "plain" to Manager, and the tween whose method is empty. A
    // tween's target is given by name or path, and it sends no arguments, which is why "listOnly"
    // fails.
    fx.resources.addScene("Menu", R"({"objects": [
        {"name": "Manager", "tag": "SceneManager", "components": [{"type": "Answerer"}]},
        {"name": "UI Root", "children": [
          {"name": "Ok", "components": [{"type": "BtnMng", "BtnTarget": 1, "strFuncName": "plain"}]},
          {"name": "Bad", "components": [{"type": "BtnMng", "BtnTarget": 1, "strFuncName": "stageOnly"}]},
          {"name": "Fade", "components": [
            {"type": "AlphaTween", "onFinishedTarget": "Manager", "onFinishedMethod": "plain"},
            {"type": "AlphaTween", "onFinishedTarget": "UI Root/Ok", "onFinishedMethod": "plain"},
            {"type": "AlphaTween", "onFinishedTarget": "Manager", "onFinishedMethod": "listOnly"},
            {"type": "AlphaTween", "onFinishedTarget": "Nowhere", "onFinishedMethod": "plain"},
            {"type": "AlphaTween", "onFinishedMethod": "plain"},
            {"type": "AlphaTween", "onFinishedTarget": "Manager", "onFinishedMethod": ""}]},
          {"name": "Odd", "components": [{"type": "Gadget"}]}]}]})");
    const auto findings = fx.check().checkScene("Menu");
    // In the order of the objects in the file and, within Fade, of its tweens. "UI Root/Ok" is
    // found but has only a BtnMng, so its fault is the method; "Nowhere" is not found at all,
    // which is a different message. The tween without a target is reported too, because its method
    // is named but would not be sent.
    const std::vector<std::string> expected = {
        // The stage answers only in the stage scene.
        "Scenes/Menu.json: UI Root/Bad: method \"stageOnly\" not answered by SceneManager "
        "\"Manager\" in Scenes/Menu.json (Answerer)",
        "Scenes/Menu.json: UI Root/Fade: method \"plain\" not answered by onFinished \"UI "
        "Root/Ok\" "
        "in Scenes/Menu.json (BtnMng)",
        "Scenes/Menu.json: UI Root/Fade: method \"listOnly\" of onFinished \"Manager\" in "
        "Scenes/Menu.json (Answerer) takes arguments; the binding sends none",
        "Scenes/Menu.json: UI Root/Fade: on-finished target \"Nowhere\" names no object",
        "Scenes/Menu.json: UI Root/Fade: on-finished method \"plain\" has no target; it is never "
        "sent",
        "Scenes/Menu.json: UI Root/Odd: component type \"Gadget\" is not registered",
    };
    std::vector<std::string> got;
    for (const Finding& f : findings) got.push_back(f.message);
    // Comparing the full lists fails on an extra finding and on a changed order as well as on a
    // missing one.
    EXPECT_EQ(got, expected);
}

TEST(DataCheckBindings, AFileThatDoesNotLoadIsAFindingNotACrash) {
    BindingFixture fx;
    // Valid JSON of the wrong shape: "objects" should be an array. This and the template that was
    // never added are reported against the file as a whole, since there is no object to point at.
    fx.resources.addScene("Flat", R"({"objects": {"name": "x"}})");
    fx.resources.addTemplate("Nameless", R"({"components": []})");
    auto check = fx.check();
    const auto scene = check.checkScene("Flat");
    ASSERT_EQ(scene.size(), 1u);
    EXPECT_EQ(scene[0].message, "Scenes/Flat.json: (file): not a scene file that loads");
    const auto missing = check.checkTemplate("Absent");
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].message, "Resources/Absent.json: (file): not a template that loads");
    // Unlike the two before it, this template loads. The missing name is found while its objects
    // are walked, so the finding is placed at the root and not at the file.
    const auto nameless = check.checkTemplate("Nameless");
    ASSERT_EQ(nameless.size(), 1u);
    EXPECT_EQ(nameless[0].message, "Resources/Nameless.json: (root): an object without a name");
}

// ---- script tables on small grids -----------------------------------------------------------

struct TableCase {
    int column;
    std::string value;
    const char* fault;  // part of the finding, or "" when the value is one the game has
};

// Header and one row whose `column` holds `value`, laid out as the table compiler writes it.
MyLib::CsvGrid oneRow(int column, const std::string& value) {
    // Each cell ends in a comma, the last one too, as in the game's own tables. The value goes in
    // without quotes, so it must not contain a comma, a quote or a line break, which would move
    // the cells after it.
    std::string header, row;
    for (int c = 0; c < ScriptColumn::kColumns; ++c) {
        header += "c" + std::to_string(c) + ",";
        row += (c == column ? value : std::string()) + ",";
    }
    return MyLib::MyCSV::SplitCsvGrid(header + "\r\n" + row + "\r\n");
}

TEST(DataCheckTables, EachNamedWordIsOneTheEngineActsOn) {
    // Taken from the table itself, so the test does not depend on one key staying in it. Putting
    // "0" in front gives a key that is equal as a number but not as text, and it must be refused.
    const std::string speaker(SpeakerTable::entries().front().key);
    // Each column has at least one word that passes and one that fails, and the failures are near
    // misses where possible: a capital letter in "Quake", one letter too many in "gett". The word
    // "no" passes for both sound and music.
    const TableCase cases[] = {
        {ScriptColumn::kColSpeaker, speaker, ""},
        {ScriptColumn::kColSpeaker, "99", "speaker key \"99\" is not in the speaker table"},
        {ScriptColumn::kColSpeaker, "0" + speaker,
         "is not in the speaker table"},  // keys are exact strings
        {ScriptColumn::kColEffect, "quake", ""},
        {ScriptColumn::kColEffect, "Quake",
         "effect \"Quake\" is not an effect word the engine knows"},
        {ScriptColumn::kColSound, "get", ""},
        {ScriptColumn::kColSound, "mystery", ""},  // a stage's track, played like a sound effect
        {ScriptColumn::kColSound, "no", ""},
        {ScriptColumn::kColSound, "button",
         "sound \"button\" is not one the engine plays"},  // registered, never played
        {ScriptColumn::kColSound, "gett", "sound \"gett\" is not one the engine plays"},
        {ScriptColumn::kColMusic, "kanasimi", ""},
        {ScriptColumn::kColMusic, "no", ""},
        {ScriptColumn::kColMusic, "title2", "music \"title2\" is not a track the engine plays"},
        {ScriptColumn::kColStill, "fixture_still", ""},
        {ScriptColumn::kColStill, "nowhere",
         "still \"nowhere\" has no template Bg_still/nowhere.json"},
        {ScriptColumn::kColBg, "fixture_still", ""},
        {ScriptColumn::kColBg, "../CSV/common", "background \"../CSV/common\" has no template"},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + " = " + c.value);
        Log log;
        Resources resources("/nonexistent-assets", log);
        // The one template there is. Still and background names are both looked up under
        // Bg_still/, so the same name passes in both columns, and a name that climbs out of the
        // folder with "../" finds nothing.
        resources.addTemplate("Bg_still/fixture_still", R"({"name": "fixture_still"})");
        const auto findings =
            datacheck::checkScriptTable(oneRow(c.column, c.value), "CSV/t", resources);
        if (*c.fault == '\0') {
            EXPECT_TRUE(findings.empty()) << lines(findings);
        } else {
            // The other fifteen cells are empty, so one finding also shows that an empty cell is
            // no fault.
            ASSERT_EQ(findings.size(), 1u) << lines(findings);
            // Rows are counted from the first one after the header, the same numbering the game's
            // row numbers use in the tests.
            EXPECT_EQ(findings[0].where, "row 1");
            EXPECT_EQ(findings[0].name, c.value);
            EXPECT_NE(findings[0].message.find(c.fault), std::string::npos) << findings[0].message;
        }
    }
}

TEST(DataCheckTables, ANarrowTableIsReportedNotRead) {
    Log log;
    Resources resources("/nonexistent-assets", log);
    // The row holds speaker key 99, which is not in the speaker table. Only the header may be
    // reported: with columns missing, a cell cannot be trusted to be what its position says, so
    // the rows are left unread.
    const auto grid = MyLib::MyCSV::SplitCsvGrid("text,speaker,\r\nhello,99,\r\n");
    const auto findings = datacheck::checkScriptTable(grid, "CSV/t", resources);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].message, "CSV/t: header: 2 columns, 16 expected");
}

// ---- sprites without a look on small files --------------------------------------------------

// The first speaker key whose row matches, for a table that places or removes a portrait.
std::string keyWhere(bool (*match)(const SpeakerEntry&)) {
    // The first match in table order is taken, so a test asks for the kind of speaker it needs and
    // does not name a key. The match is a plain function pointer, so a lambda passed here cannot
    // capture anything.
    for (const SpeakerEntry& e : SpeakerTable::entries())
        if (match(e)) return std::string(e.key);
    // Marks the test as failed but does not stop it; the caller goes on with an empty key.
    ADD_FAILURE() << "no such speaker key";
    return {};
}

// Rows of (speaker, face, pose, hand), the rest of the columns empty.
MyLib::CsvGrid talkRows(const std::vector<std::array<std::string, 4>>& rows) {
    std::string text;
    for (int c = 0; c < ScriptColumn::kColumns; ++c) text += "c" + std::to_string(c) + ",";
    text += "\r\n";
    for (const auto& r : rows) {
        for (int c = 0; c < ScriptColumn::kColumns; ++c) {
            // This relies on speaker, face, pose and hand being next to each other in that order.
            // Subtracting kColSpeaker turns the column into an index from 0 to 3; if one of the
            // columns moved, values would land in the wrong cells or past the end of the array.
            if (c >= ScriptColumn::kColSpeaker && c <= ScriptColumn::kColHand)
                text += r[static_cast<size_t>(c - ScriptColumn::kColSpeaker)];
            text += ",";
        }
        text += "\r\n";
    }
    return MyLib::MyCSV::SplitCsvGrid(text);
}

// Keeps order and repeats, which the tests compare: a sprite named in two places gives two
// entries.
std::vector<std::string> namesOf(const std::vector<datacheck::SpriteUse>& uses) {
    std::vector<std::string> names;
    for (const auto& u : uses) names.push_back(u.name);
    return names;
}

TEST(DataCheckSprites, ScenesAndTemplatesNameTheirSpritesAndAnimationFrames) {
    // Each object tries one rule. Eye gives "eye1" twice, once as its sprite and once as the first
    // frame of the prefix "eye" with two frames. Lamp has a frame list, which wins over its prefix
    // and count. Blank's empty name is no use of a sprite, and a spriteName on a Label is not
    // read.
    const auto tree = nlohmann::json::parse(R"({"objects": [
        {"name": "UI Root", "children": [
          {"name": "Bg", "components": [{"type": "Sprite", "spriteName": "bg_room"}]},
          {"name": "Blank", "components": [{"type": "Sprite", "spriteName": ""}]},
          {"name": "Eye", "components": [{"type": "Sprite", "spriteName": "eye1"},
                                         {"type": "SpriteAnimation", "namePrefix": "eye", "frameCount": 2}]},
          {"name": "Lamp", "components": [{"type": "SpriteAnimation", "frames": ["lamp_a", "lamp_b"],
                                          "namePrefix": "unused", "frameCount": 3}]},
          {"name": "Text", "components": [{"type": "Label", "spriteName": "not_a_sprite"}]}]}]})");
    std::vector<datacheck::SpriteUse> uses;
    datacheck::collectTreeSprites(tree, "Scenes/Room.json", uses);
    EXPECT_EQ(namesOf(uses),
              (std::vector<std::string>{"bg_room", "eye1", "eye1", "eye2", "lamp_a", "lamp_b"}));
    ASSERT_FALSE(uses.empty());
    EXPECT_EQ(uses[0].file, "Scenes/Room.json");
    EXPECT_EQ(uses[0].where, "UI Root/Bg");
}

TEST(DataCheckSprites, ATablesFacesHandsAndPosesFollowThePortraitOnScreen) {
    Log log;
    Resources resources("/nonexistent-assets", log);
    // Speakers chosen by what they do to the portrait: one that puts its own up, with no partner
    // so that only one portrait is involved, one that takes it away, and one that leaves it as it
    // is.
    const std::string keep = keyWhere(
        [](const SpeakerEntry& e) { return e.rule == PortraitRule::Keep && !e.hasPartner(); });
    const std::string remove =
        keyWhere([](const SpeakerEntry& e) { return e.rule == PortraitRule::Remove; });
    const std::string same = keyWhere(
        [](const SpeakerEntry& e) { return e.rule == PortraitRule::UnchangedCacheRefreshed; });
    const int n = SpeakerTable::find(keep).portrait;
    const std::string stem = "chara" + std::to_string(n);
    // The portrait's template names the face and hand it goes back to when a talk ends. They count
    // as uses even though no row of the table asks for them.
    resources.addTemplate("Chara/Chara" + std::to_string(n), R"({"name": "Chara", "children": [
        {"name": "FullBody", "components": [{"type": "Sprite", "spriteName": ")" +
                                                                 stem +
                                                                 R"(_body"}], "children": [
          {"name": "FaceCommon", "components": [{"type": "Sprite", "spriteName": ")" +
                                                                 stem + R"(_face01"}]},
          {"name": "HandCommon", "components": [{"type": "Sprite", "spriteName": ")" +
                                                                 stem + R"(_hand1"}]}]},
        {"name": "PoseCommon", "components": [{"type": "Sprite", "spriteName": ")" +
                                                                 stem + R"(_pose1"}]}]})");
    // The rows must be read in order, because a face number means nothing without the portrait
    // that is up. Row 2 has a different speaker but still names sprites of the first one's
    // portrait, since that one stayed on screen. Rows 3 and 4 leave no portrait, so their numbers
    // name nothing.
    const auto grid = talkRows({
        {keep, "3", "", "0"},     // face 3 is written 03; hand 0 changes nothing
        {same, "12", "2", "4"},   // a key that keeps what is up
        {remove, "5", "1", "1"},  // no portrait, nothing switched
        {"", "6", "1", "1"},      // an empty key takes the portrait away too
    });
    const auto uses = datacheck::tableSprites(grid, "CSV/t", resources);
    std::vector<std::string> got;
    for (const auto& u : uses) got.push_back(u.name + " @ " + u.where);
    // The two sprites from the template come first, at the row that puts the portrait up, followed
    // by what each row switches. Faces are written with two digits, 3 as face03, while hands and
    // poses have one.
    const std::vector<std::string> expected = {
        stem + "_face01 @ row 1 (face of Chara/Chara" + std::to_string(n) + " when the talk ends)",
        stem + "_hand1 @ row 1 (hand of Chara/Chara" + std::to_string(n) + " when the talk ends)",
        stem + "_face03 @ row 1 (face)",
        stem + "_face12 @ row 2 (face)",
        stem + "_hand4 @ row 2 (hand)",
        stem + "_pose2 @ row 2 (pose)",
    };
    EXPECT_EQ(got, expected);
}

TEST(DataCheckSprites, TheCodesPatternsNameEachStagesCardAndTheHelpPages) {
    // The start cards follow from the stage tables in this list: stg1 and stg2 give start_1 and
    // start_2. CSV/common and CSV/think are there to show that a table without a stage number
    // gives no card.
    const auto uses = datacheck::codeSprites({"CSV/common", "CSV/stg1", "CSV/stg2", "CSV/think"});
    const auto names = namesOf(uses);
    // Exactly one each: a count of two would mean that a pattern names the same sprite again.
    for (const char* name : {"start_1", "start_2", "help1", "help3", "Button_CM_off", "vibe_off"})
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
    EXPECT_EQ(std::count(names.begin(), names.end(), "start_3"), 0) << "no third stage table";
    EXPECT_EQ(std::count(names.begin(), names.end(), "start_common"), 0);
}

TEST(DataCheckSprites, ANameWithNeitherLookNorPictureIsReportedOnceAtItsFirstUse) {
    const std::string dir = ::testing::TempDir() + "/datacheck-sprites";
    // No error if the directory is still there from an earlier run that stopped before removing
    // it.
    std::filesystem::create_directories(dir);
    // The stream is a temporary that closes at the end of this line, so the file is on disk before
    // the check runs. Its text is not image data and it still passes, because the check asks only
    // whether the file exists.
    std::ofstream(dir + "/crest.png") << "a picture";
    sdl::LookBook looks;
    ASSERT_TRUE(
        looks.addFile("ui.json", R"({"Button_Move": {"kind": "button", "caption": "移動"}})"));
    // Button_Move has a look and crest has a picture, so neither is reported. chara1_face03 has
    // neither and is used twice, so it must appear once, with the place of its first use.
    const std::vector<datacheck::SpriteUse> uses = {
        {"Button_Move", "Scenes/Game.json", "UI Root/Move"},
        {"crest", "Scenes/Title.json", "UI Root/Crest"},
        {"chara1_face03", "CSV/stg1", "row 8 (face)"},
        {"Button_Search", "Scenes/Game.json", "UI Root/Search"},
        {"chara1_face03", "CSV/stg2", "row 3 (face)"},
        {"../crest", "Resources/Odd.json", "Odd"},
    };
    const auto findings = datacheck::checkSpriteLooks(uses, looks, dir);
    std::vector<std::string> got;
    for (const Finding& f : findings) got.push_back(f.message);
    // In the order of first use, so the portrait comes before Button_Search. A name with "../" is
    // put into the picture path as it stands and gets no match from crest.png inside the
    // directory.
    EXPECT_EQ(got, (std::vector<std::string>{
                       "CSV/stg1: row 8 (face): sprite \"chara1_face03\" has neither a look in "
                       "Looks/ nor a picture Sprites/chara1_face03.png",
                       "Scenes/Game.json: UI Root/Search: sprite \"Button_Search\" has neither a "
                       "look in Looks/ nor a picture Sprites/Button_Search.png",
                       "Resources/Odd.json: Odd: sprite \"../crest\" has neither a look in Looks/ "
                       "nor a picture Sprites/../crest.png",
                   }));
    ASSERT_FALSE(findings.empty());
    EXPECT_EQ(findings[0].name, "chara1_face03");
    std::filesystem::remove_all(dir);
}

}  // namespace
