#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "tools/datacheck/Finding.h"

namespace platform {
class ComponentRegistry;
class MessageTable;
class Resources;
}  // namespace platform

namespace datacheck {

struct BindingSetup {
    // Every component type scene data may name.
    const platform::ComponentRegistry* registry = nullptr;
    // The scene whose scene manager also carries the stage, added at run time.
    std::string stageScene = "Game";
    const platform::MessageTable* stageTable = nullptr;
    // The scene that makes the kept managers (tags "AppManager" and "SocialManager").
    std::string keptScene = "Launch";
};

// Proves that every button (BtnMng) and tween on-finished binding of a scene or template
// names a method its target answers in the form the binding delivers it: a button without
// arguments reaches only no-argument methods, and no binding can start a timed routine.
class BindingCheck {
  public:
    BindingCheck(platform::Resources& resources, BindingSetup setup);
    ~BindingCheck();

    std::vector<Finding> checkScene(std::string_view name);
    std::vector<Finding> checkTemplate(std::string_view path);

    // The scene a template is placed in: the title's pop-ups and help page go to the title,
    // everything else (the stage's pop-up menu under Title/ too) to the stage scene.
    std::string hostScene(std::string_view templatePath) const;

    struct Tree;

  private:
    const Tree* scene(const std::string& name);
    const platform::MessageTable* tableOf(const std::string& type);
    void checkTree(const Tree& tree, const Tree* host, std::vector<Finding>& out);

    platform::Resources& resources_;
    BindingSetup setup_;
    std::map<std::string, std::unique_ptr<Tree>> scenes_;
    std::map<std::string, const platform::MessageTable*> tables_;
};

// Names of the committed scenes (Scenes/*.json) and resource paths of every template
// (Resources/**/*.json, without ".json"), sorted.
std::vector<std::string> sceneNames(const std::filesystem::path& assetsRoot);
std::vector<std::string> templatePaths(const std::filesystem::path& assetsRoot);

}  // namespace datacheck
