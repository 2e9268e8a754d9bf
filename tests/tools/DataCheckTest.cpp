// The committed scenes, templates and script tables against the code that reads them, and the
// checker's own judgement on small inline files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/EngineComponents.h"
#include "engine/ScriptColumns.h"
#include "engine/SpeakerTable.h"
#include "engine/StgBase.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Resources.h"
#include "platform/ui/UiComponents.h"
#include "scenes/SceneComponents.h"
#include "services/ServiceComponents.h"
#include "services/lib/MyCSV.h"
#include "tools/datacheck/BindingCheck.h"
#include "tools/datacheck/TableCheck.h"
#include "tools/tablec/TableSource.h"

using namespace platform;
using datacheck::BindingCheck;
using datacheck::Finding;

namespace {

std::string assetsRoot() {
    const char* dir = std::getenv("GENTOU_SOURCE_DIR");
    return std::string(dir ? dir : GENTOU_SOURCE_DIR) + "/assets";
}

std::string lines(const std::vector<Finding>& findings) {
    std::string text;
    for (const Finding& f : findings) text += "  " + f.message + "\n";
    return text;
}

// ---- the committed data ---------------------------------------------------------------------

TEST(DataCheck, EveryCommittedBindingNamesAMethodItsTargetAnswers) {
    ComponentRegistry registry;
    registerUiComponents(registry);
    registerServiceComponents(registry);
    registerEngineComponents(registry);
    registerSceneComponents(registry);
    Log log;
    Resources resources(assetsRoot(), log);
    BindingCheck check(resources, {&registry, "Game", &StgBase::messages(), "Launch"});

    const auto scenes = datacheck::sceneNames(assetsRoot());
    const auto templates = datacheck::templatePaths(assetsRoot());
    ASSERT_TRUE(std::count(scenes.begin(), scenes.end(), "Game"));
    ASSERT_TRUE(std::count(templates.begin(), templates.end(), "File"));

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
    ASSERT_TRUE(std::count(tables.begin(), tables.end(), "CSV/common"));
    ASSERT_TRUE(std::count(tables.begin(), tables.end(), "CSV/think"));
    EXPECT_FALSE(std::count(tables.begin(), tables.end(), "CSV/Opening"));
    for (const auto& path : tables) {
        SCOPED_TRACE(path);
        const auto text = resources.loadText(path);
        ASSERT_TRUE(text);
        const MyLib::CsvGrid grid = MyLib::MyCSV::CSVLoad(*text, log);
        const auto findings = datacheck::checkScriptTable(grid, path, resources);
        EXPECT_TRUE(findings.empty()) << lines(findings);
    }
}

// ---- bindings on small files ----------------------------------------------------------------

// Answers one name in each delivery form.
struct Answerer : Component {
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
    static const MessageTable& messages() {
        static const MessageTable t =
            MessageTable(&Component::messages()).method("stageOnly", &FakeStage::stageOnly);
        return t;
    }
    const MessageTable& messageTable() const override { return messages(); }
    void stageOnly() {}
};

struct BindingFixture {
    ComponentRegistry registry;
    Log log;
    Resources resources{"/nonexistent-assets", log};

    BindingFixture() {
        registerUiComponents(registry);
        registerServiceComponents(registry);
        registry.add<Answerer>("Answerer");
        resources.addScene("Launch", R"({"objects": [
            {"name": "AppManager", "tag": "AppManager", "components": [{"type": "Answerer"}]}]})");
        resources.addScene("Stage", R"({"objects": [
            {"name": "Manager", "tag": "SceneManager", "components": [{"type": "Sprite"}]},
            {"name": "Shared", "components": [{"type": "Answerer"}]}]})");
        resources.addScene("Title", R"({"objects": [
            {"name": "Manager", "tag": "SceneManager", "components": [{"type": "Answerer"}]}]})");
    }
    BindingCheck check() {
        return BindingCheck(resources, {&registry, "Stage", &FakeStage::messages(), "Launch"});
    }
    // Panel/Helper/Button, the button carrying `button` (a BtnMng's fields) and an Answerer.
    std::vector<Finding> button(const std::string& path, const std::string& fields) {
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
        BindingFixture fx;
        const auto findings = fx.button("Panel", c.fields);
        if (*c.fault == '\0') {
            EXPECT_TRUE(findings.empty()) << lines(findings);
        } else {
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
    EXPECT_EQ(findings[0].message,
              "Resources/Panel.json: Panel/Helper/Button: method \"nothing\" not answered by "
              "SceneManager \"Manager\" in Scenes/Stage.json (Sprite, stage)");
}

TEST(DataCheckBindings, TitleTemplatesAnswerToTheTitleAndTheRestToTheStage) {
    BindingFixture fx;
    auto check = fx.check();
    EXPECT_EQ(check.hostScene("Title/PopUpContinue"), "Title");
    EXPECT_EQ(check.hostScene("Help/HelpMain"), "Title");
    EXPECT_EQ(check.hostScene("Title/PopUpStgMenu"), "Stage");  // the stage's own pop-up menu
    EXPECT_EQ(check.hostScene("Help/Help"), "Stage");

    const char* stageName = R"("BtnTarget": 1, "strFuncName": "stageOnly")";
    EXPECT_TRUE(fx.button("Title/PopUpStgMenu", stageName).empty());
    const auto inTitle = fx.button("Title/PopUpContinue", stageName);
    ASSERT_EQ(inTitle.size(), 1u);
    EXPECT_NE(inTitle[0].message.find("in Scenes/Title.json (Answerer)"), std::string::npos)
        << inTitle[0].message;
}

TEST(DataCheckBindings, ChecksTheScenesOwnButtonsAndTweens) {
    BindingFixture fx;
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
    EXPECT_EQ(got, expected);
}

TEST(DataCheckBindings, AFileThatDoesNotLoadIsAFindingNotACrash) {
    BindingFixture fx;
    fx.resources.addScene("Flat", R"({"objects": {"name": "x"}})");
    fx.resources.addTemplate("Nameless", R"({"components": []})");
    auto check = fx.check();
    const auto scene = check.checkScene("Flat");
    ASSERT_EQ(scene.size(), 1u);
    EXPECT_EQ(scene[0].message, "Scenes/Flat.json: (file): not a scene file that loads");
    const auto missing = check.checkTemplate("Absent");
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].message, "Resources/Absent.json: (file): not a template that loads");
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
    std::string header, row;
    for (int c = 0; c < ScriptColumn::kColumns; ++c) {
        header += "c" + std::to_string(c) + ",";
        row += (c == column ? value : std::string()) + ",";
    }
    return MyLib::MyCSV::SplitCsvGrid(header + "\r\n" + row + "\r\n");
}

TEST(DataCheckTables, EachNamedWordIsOneTheEngineActsOn) {
    const std::string speaker(SpeakerTable::entries().front().key);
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
        resources.addTemplate("Bg_still/fixture_still", R"({"name": "fixture_still"})");
        const auto findings =
            datacheck::checkScriptTable(oneRow(c.column, c.value), "CSV/t", resources);
        if (*c.fault == '\0') {
            EXPECT_TRUE(findings.empty()) << lines(findings);
        } else {
            ASSERT_EQ(findings.size(), 1u) << lines(findings);
            EXPECT_EQ(findings[0].where, "row 1");
            EXPECT_EQ(findings[0].name, c.value);
            EXPECT_NE(findings[0].message.find(c.fault), std::string::npos) << findings[0].message;
        }
    }
}

TEST(DataCheckTables, ANarrowTableIsReportedNotRead) {
    Log log;
    Resources resources("/nonexistent-assets", log);
    const auto grid = MyLib::MyCSV::SplitCsvGrid("text,speaker,\r\nhello,99,\r\n");
    const auto findings = datacheck::checkScriptTable(grid, "CSV/t", resources);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].message, "CSV/t: header: 2 columns, 16 expected");
}

}  // namespace
