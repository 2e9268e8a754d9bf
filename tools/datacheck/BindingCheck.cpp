/*
 * Checks that methods named in scene and template data would reach an object that answers them. A
 * file's JSON is turned into a tree of nodes; for each button and on-finished method, checkTree
 * then finds the target object, gathers the message tables of its components and asks them for the
 * method. A template is checked together with the scene that would host it, and AppManager and
 * SocialManager targets are also looked for in the kept scene. Loaded scenes and message tables
 * are cached in the checker, so one instance can serve many files. Problems are collected as
 * findings and do not stop the run.
 */
#include "tools/datacheck/BindingCheck.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "platform/core/Messages.h"
#include "platform/core/Registry.h"
#include "platform/core/Resources.h"

namespace datacheck {
namespace {

using nlohmann::json;

// The loader refuses deeper nesting; so does the checker, rather than recurse without end.
constexpr int kMaxDepth = 128;
constexpr std::string_view kTitleScene = "Title";
constexpr std::string_view kCloneSuffix = "(Clone)";
// The title's templates other than these are placed by the title scene.
constexpr std::string_view kTitleFolder = "Title/";
constexpr std::string_view kStagePopUpMenu = "Title/PopUpStgMenu";
constexpr std::string_view kTitleHelp = "Help/HelpMain";

// The button's target kinds as scene data stores them (services/lib/MyDT.h).
enum Kind { kAppManager = 0, kSceneManager, kSocialManager, kOther, kSelf, kParrent, kBgScript };
// Indexed by Kind, so the order must follow the enum. The AppManager and SocialManager entries
// also serve as the tags that are searched for.
constexpr std::string_view kKindNames[] = {"AppManager", "SceneManager", "SocialManager", "Other",
                                           "Self",       "Parrent",      "BgScript"};

// Nodes are held by unique_ptr, so their addresses stay the same while the vectors grow, and the
// raw parent pointers rely on that. The component pointers lead into the JSON owned by the tree.
struct Node {
    std::string name;
    std::string liveName;  // a template's root is "<name>(Clone)" once placed
    std::string tag = "Untagged";
    std::string path;
    const Node* parent = nullptr;
    std::vector<const json*> components;
    std::vector<std::unique_ptr<Node>> children;
};

}  // namespace

struct BindingCheck::Tree {
    std::string file;       // "Scenes/Game.json", "Resources/File.json"
    std::string sceneName;  // empty for a template
    // Keeps the JSON alive for as long as the nodes point into it.
    std::shared_ptr<const json> data;
    std::vector<std::unique_ptr<Node>> roots;
    std::vector<Finding> problems;  // the file's shape, reported with its bindings
};

namespace {

using Tree = BindingCheck::Tree;

// The tree is kept with the node because the label names its file and the stage's extra table
// depends on which tree it is.
struct Found {
    const Node* node = nullptr;
    const Tree* tree = nullptr;
};

struct Receiver {
    std::string type;
    const platform::MessageTable* table;
};

struct Target {
    std::string label;
    std::vector<Receiver> receivers;
};

// Builds one object with everything below it and appends it to `into`. An object that cannot be
// used is recorded as a problem and left out with its whole subtree, while its siblings are still
// read.
void addNode(const json& j, const Node* parent, bool templateRoot, int depth, Tree& tree,
             std::vector<std::unique_ptr<Node>>& into) {
    const std::string at = parent ? parent->path : std::string("(root)");
    // Roots have depth 0, so an object at depth 128 is still taken and one at 129 is refused.
    if (depth > kMaxDepth) {
        tree.problems.push_back(makeFinding(tree.file, at, "", "objects nest too deep"));
        return;
    }
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) {
        tree.problems.push_back(makeFinding(tree.file, at, "", "an object without a name"));
        return;
    }
    auto node = std::make_unique<Node>();
    node->name = j["name"].get<std::string>();
    // Only the root is renamed by placing: a template root "File" is found as "File(Clone)", while
    // its children keep their names. The path in reports uses the plain name.
    node->liveName = templateRoot ? node->name + std::string(kCloneSuffix) : node->name;
    node->path = parent ? parent->path + "/" + node->name : node->name;
    node->parent = parent;
    if (auto tag = j.find("tag"); tag != j.end() && tag->is_string())
        node->tag = tag->get<std::string>();
    if (auto list = j.find("components"); list != j.end() && list->is_array()) {
        for (const json& c : *list) {
            // Components without a type string are dropped here, which is why later code can read
            // c["type"] as a string without checking it again.
            if (c.is_object() && c.contains("type") && c["type"].is_string())
                node->components.push_back(&c);
            else
                tree.problems.push_back(
                    makeFinding(tree.file, node->path, "", "a component without a type"));
        }
    }
    if (auto list = j.find("children"); list != j.end() && list->is_array())
        for (const json& child : *list)
            addNode(child, node.get(), false, depth + 1, tree, node->children);
    // Moves only the pointer; the node stays where it is, so the parent pointers its children
    // already hold remain right.
    into.push_back(std::move(node));
}

// Depth first, an object before its children and a whole subtree before the next sibling. With
// several matches the first in file order wins.
template <class Pred>
const Node* firstWhere(const std::vector<std::unique_ptr<Node>>& nodes, const Pred& pred) {
    for (const auto& n : nodes) {
        if (pred(*n)) return n.get();
        if (const Node* hit = firstWhere(n->children, pred)) return hit;
    }
    return nullptr;
}

// Looks at direct children only and by plain name, since the suffix is found on roots alone.
const Node* childNamed(const Node& node, std::string_view name) {
    for (const auto& c : node.children)
        if (c->name == name) return c.get();
    return nullptr;
}

// Descends "A/B/C" from `node`; the empty path is the node itself.
const Node* descend(const Node* node, std::string_view path) {
    // "A/B" looks for A, leaves "B", looks for that below A and ends with an empty path. A missing
    // step makes node null, which ends the loop and is the result.
    while (node && !path.empty()) {
        const size_t slash = path.find('/');
        node = childNamed(*node, path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return node;
}

// A global look-up by name or path, as the running game does it: the first object of the
// first name, then down its children.
const Node* findByName(const Tree& tree, std::string_view path) {
    if (path.empty()) return nullptr;
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    // The first name may match at any depth. There is no second try: if the first object called A
    // has no child B, "A/B" finds nothing, even when a later A has one.
    const Node* start = firstWhere(tree.roots, [&](const Node& n) { return n.liveName == first; });
    return slash == std::string_view::npos ? start : descend(start, path.substr(slash + 1));
}

// An object reference of scene data: from the template's root ("." is the root itself), or
// from a root object of the scene.
const Node* findReference(const Tree& tree, std::string_view path) {
    // The template branch takes the front root, which does not exist when the file's object was
    // refused.
    if (tree.roots.empty()) return nullptr;
    // In a template the root is left out of the path: with root Panel, "Btn/Icon" means
    // Panel/Btn/Icon. A scene reference has to spell out all three names.
    if (tree.sceneName.empty())
        return path == "." ? tree.roots.front().get() : descend(tree.roots.front().get(), path);
    const size_t slash = path.find('/');
    for (const auto& root : tree.roots)
        if (root->name == path.substr(0, slash))
            return slash == std::string_view::npos ? root.get()
                                                   : descend(root.get(), path.substr(slash + 1));
    return nullptr;
}

const Node* findTagged(const Tree& tree, std::string_view tag) {
    return firstWhere(tree.roots, [&](const Node& n) { return n.tag == tag; });
}

// Looks in each tree in turn; null trees are skipped.
Found findIn(std::initializer_list<const Tree*> trees,
             const std::function<const Node*(const Tree&)>& find) {
    for (const Tree* t : trees)
        if (t)
            if (const Node* n = find(*t)) return {n, t};
    return {};
}

// NeedsArguments means that only a form taking arguments exists while the binding sends none;
// Routine means that the name is known only as a timed routine.
enum class Reach { Answered, NeedsArguments, Routine, Unanswered };

// One answering component is enough. Failing that, the result is the most telling reason among
// them: needing arguments outranks being a routine, whatever order the components come in.
Reach reach(const Target& target, std::string_view name, bool withArguments) {
    Reach best = Reach::Unanswered;
    for (const Receiver& r : target.receivers) {
        const platform::MessageTable& t = *r.table;
        // A delivery with arguments falls back to the no-argument form; one without reaches
        // only that form.
        if (t.findNoArg(name) || (withArguments && t.findList(name))) return Reach::Answered;
        // Reached only when the binding sends no arguments, since with them the line above would
        // have returned.
        if (t.findList(name))
            best = Reach::NeedsArguments;
        else if (t.hasRoutine(name) && best == Reach::Unanswered)
            best = Reach::Routine;
    }
    return best;
}

std::string inQuotes(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// Why the binding fails, or empty when it holds.
std::string fault(const Target& target, std::string_view method, bool withArguments) {
    switch (reach(target, method, withArguments)) {
        case Reach::Answered:
            return {};
        case Reach::NeedsArguments:
            return "method " + inQuotes(method) + " of " + target.label +
                   " takes arguments; the binding sends none";
        case Reach::Routine:
            return inQuotes(method) + " is a timed routine of " + target.label +
                   "; a binding cannot start it";
        case Reach::Unanswered:
            break;
    }
    return "method " + inQuotes(method) + " not answered by " + target.label;
}

}  // namespace

BindingCheck::BindingCheck(platform::Resources& resources, BindingSetup setup)
    : resources_(resources), setup_(std::move(setup)) {}

// Defined here, where Tree is a complete type, because destroying the cached trees needs its
// definition.
BindingCheck::~BindingCheck() = default;

std::string BindingCheck::hostScene(std::string_view templatePath) const {
    // Two paths break the folder rule: "Title/PopUpStgMenu" belongs to the stage scene despite its
    // folder, and "Help/HelpMain" to the title scene despite lying outside it.
    const bool titleFolder =
        templatePath.starts_with(kTitleFolder) && templatePath != kStagePopUpMenu;
    return std::string(titleFolder || templatePath == kTitleHelp ? kTitleScene : setup_.stageScene);
}

// Never returns null. A scene that fails to load is cached as a tree without roots and with one
// problem, so look-ups in it simply find nothing. That problem is reported when the scene itself
// is checked, not for a template it hosts.
const Tree* BindingCheck::scene(const std::string& name) {
    if (auto it = scenes_.find(name); it != scenes_.end()) return it->second.get();
    auto tree = std::make_unique<Tree>();
    tree->file = "Scenes/" + name + ".json";
    tree->sceneName = name;
    tree->data = resources_.loadScene(name);
    if (!tree->data || !tree->data->is_object() || !tree->data->contains("objects") ||
        !(*tree->data)["objects"].is_array()) {
        tree->problems.push_back(
            makeFinding(tree->file, "(file)", "", "not a scene file that loads"));
    } else {
        for (const json& o : (*tree->data)["objects"])
            addNode(o, nullptr, false, 0, *tree, tree->roots);
    }
    // The trees are separate heap objects, so pointers given out earlier stay valid as the cache
    // grows.
    return scenes_.emplace(name, std::move(tree)).first->second.get();
}

// Null means that the type is not registered. That answer is cached too, so an unknown type is
// looked up once; without a registry all types count as unknown.
const platform::MessageTable* BindingCheck::tableOf(const std::string& type) {
    if (auto it = tables_.find(type); it != tables_.end()) return it->second;
    const platform::ComponentType* registered =
        setup_.registry ? setup_.registry->find(type) : nullptr;
    // The tables are static per class, so one throwaway instance tells which one a type uses.
    const platform::MessageTable* table =
        registered ? &registered->create()->messageTable() : nullptr;
    return tables_[type] = table;
}

std::vector<Finding> BindingCheck::checkScene(std::string_view name) {
    std::vector<Finding> out;
    // A scene has no host; checkTree uses the scene's own tree for the targets that belong to a
    // scene.
    checkTree(*scene(std::string(name)), nullptr, out);
    return out;
}

std::vector<Finding> BindingCheck::checkTemplate(std::string_view path) {
    // Lives only for this call, unlike the cached scenes, so findings must not keep pointers into
    // it.
    Tree tree;
    tree.file = "Resources/" + std::string(path) + ".json";
    tree.data = resources_.loadTemplate(path);
    std::vector<Finding> out;
    if (!tree.data) {
        out.push_back(makeFinding(tree.file, "(file)", "", "not a template that loads"));
        return out;
    }
    addNode(*tree.data, nullptr, true, 0, tree, tree.roots);
    // A button in a template may aim at objects that exist only in the scene around it, so the
    // host is loaded and searched as well.
    checkTree(tree, scene(hostScene(path)), out);
    return out;
}

void BindingCheck::checkTree(const Tree& tree, const Tree* host, std::vector<Finding>& out) {
    out.insert(out.end(), tree.problems.begin(), tree.problems.end());
    const Tree* kept = scene(setup_.keptScene);
    // The tree whose SceneManager answers: the file itself for a scene, the host for a template.
    const Tree* sceneTree = tree.sceneName.empty() ? host : &tree;

    // Expects a found node; callers deal with a failed search first. A component of an
    // unregistered type adds no receiver but is still named in the label, which helps to explain
    // why a method goes unanswered.
    auto targetOf = [&](std::string_view kind, Found found) {
        Target t;
        std::string types;
        for (const json* c : found.node->components) {
            const std::string type = (*c)["type"].get<std::string>();
            if (const platform::MessageTable* table = tableOf(type))
                t.receivers.push_back({type, table});
            types += (types.empty() ? "" : ", ") + type;
        }
        // The stage scene's manager answers one table more than its components provide.
        // On-finished calls pass "onFinished" as the kind, so they do not get that table even when
        // they aim at the same object.
        if (kind == kKindNames[kSceneManager] && found.tree == sceneTree && setup_.stageTable &&
            found.tree->sceneName == setup_.stageScene) {
            t.receivers.push_back({"stage", setup_.stageTable});
            types += (types.empty() ? "" : ", ") + std::string("stage");
        }
        t.label = std::string(kind) + " " + inQuotes(found.node->path) + " in " + found.tree->file +
                  " (" + types + ")";
        return t;
    };

    // A std::function because the lambda has to call itself for the children; the depth limit in
    // addNode bounds the recursion.
    std::function<void(const Node&)> visit = [&](const Node& node) {
        auto report = [&](std::string_view name, const std::string& reason) {
            out.push_back(makeFinding(tree.file, node.path, std::string(name), reason));
        };
        for (const json* cp : node.components) {
            const json& c = *cp;
            const std::string type = c["type"].get<std::string>();
            // Only reported; the bindings of the component are still checked below.
            if (!tableOf(type))
                report("", "component type " + inQuotes(type) + " is not registered");

            if (type == "BtnMng") {
                const auto func = c.find("strFuncName");
                if (func == c.end()) continue;
                if (!func->is_string()) {
                    report("", "strFuncName is not a string");
                    continue;
                }
                const std::string method = func->get<std::string>();
                if (method.empty()) continue;  // a button that only blocks taps
                const auto args = c.find("strArrArg");
                // An empty list counts as no arguments, so a method that exists only in the form
                // with arguments is then reported.
                const bool withArguments = args != c.end() && args->is_array() && !args->empty();
                const auto kindField = c.find("BtnTarget");
                // A missing field means AppManager. A value that is not an integer becomes -1,
                // which no kind uses, and so ends in the default case.
                const int kind = kindField == c.end()             ? kAppManager
                                 : kindField->is_number_integer() ? kindField->get<int>()
                                                                  : -1;
                // Matters for Other alone. When it is missing or not a string the name stays
                // empty, findByName finds nothing and the button is reported.
                const auto toName = c.find("strTOName");
                const std::string other = toName != c.end() && toName->is_string()
                                              ? toName->get<std::string>()
                                              : std::string();

                Found found;
                std::string missing;
                switch (kind) {
                    case kAppManager:
                    case kSocialManager: {
                        const std::string_view tag = kKindNames[kind];
                        // The order decides which object is taken when several carry the tag: kept
                        // scene first, then the file itself, then its host.
                        found = findIn({kept, &tree, host},
                                       [&](const Tree& t) { return findTagged(t, tag); });
                        missing = "no object tagged " + inQuotes(tag);
                        break;
                    }
                    case kSceneManager:
                        // Searches just the one scene; an object with this tag inside a template
                        // is not considered.
                        found = findIn({sceneTree},
                                       [](const Tree& t) { return findTagged(t, "SceneManager"); });
                        missing = "no object tagged \"SceneManager\" in " +
                                  (sceneTree ? sceneTree->file : std::string("its scene"));
                        break;
                    case kBgScript:
                        // The file's own object goes before the host's, and the kept scene is left
                        // out.
                        found = findIn({&tree, host},
                                       [](const Tree& t) { return findTagged(t, "BgScript"); });
                        missing = "no object tagged \"BgScript\"";
                        break;
                    case kOther:
                        found = findIn({&tree, host},
                                       [&](const Tree& t) { return findByName(t, other); });
                        missing = "no object named " + inQuotes(other) + " for Other";
                        break;
                    case kSelf:
                        found = {&node, &tree};
                        break;
                    case kParrent:
                        // A root has no parent, so node is null here and the message below is
                        // used.
                        found = {node.parent, &tree};
                        missing = "Parrent of a root object is outside the file";
                        break;
                    default:
                        // kindField can be read here, because a missing field was turned into
                        // AppManager and never reaches this case.
                        report(method,
                               "method " + inQuotes(method) + ": unknown BtnTarget " +
                                   (kindField->is_number_integer() ? kindField->dump() : "value"));
                        // Applies to the component loop, not the switch, so the rest of this
                        // component is skipped.
                        continue;
                }
                if (!found.node) {
                    report(method, "method " + inQuotes(method) + ": " + missing);
                    continue;
                }
                const std::string why =
                    fault(targetOf(kKindNames[kind], found), method, withArguments);
                if (!why.empty()) report(method, why);
            }

            // A tween's on-finished method goes without arguments to an object of the file.
            if (const auto m = c.find("onFinishedMethod");
                m != c.end() && m->is_string() && !m->get<std::string>().empty()) {
                const std::string method = m->get<std::string>();
                const auto ref = c.find("onFinishedTarget");
                if (ref == c.end() || !ref->is_string()) {
                    report(method, "on-finished method " + inQuotes(method) +
                                       " has no target; it is never sent");
                    continue;
                }
                // Resolved inside the file itself; unlike a button, it never falls back to the
                // host or the kept scene.
                const Node* target = findReference(tree, ref->get<std::string>());
                if (!target) {
                    report(method, "on-finished target " + inQuotes(ref->get<std::string>()) +
                                       " names no object");
                    continue;
                }
                const std::string why =
                    fault(targetOf("onFinished", {target, &tree}), method, false);
                if (!why.empty()) report(method, why);
            }
        }
        for (const auto& child : node.children) visit(*child);
    };
    for (const auto& root : tree.roots) visit(*root);
}

// Takes the files directly in the folder, not those in subfolders, and throws if the folder cannot
// be opened. Sorted because the directory iterator gives no fixed order, which would change the
// order of reports between machines.
std::vector<std::string> sceneNames(const std::filesystem::path& assetsRoot) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(assetsRoot / "Scenes"))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Goes through subfolders too and returns paths in the form checkTemplate takes:
// Resources/Title/PopUpStgMenu.json becomes "Title/PopUpStgMenu".
std::vector<std::string> templatePaths(const std::filesystem::path& assetsRoot) {
    const std::filesystem::path resources = assetsRoot / "Resources";
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(resources)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        std::filesystem::path relative = std::filesystem::relative(entry.path(), resources);
        relative.replace_extension();
        // Forward slashes on each platform, as the title folder test in hostScene expects.
        paths.push_back(relative.generic_string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

}  // namespace datacheck
