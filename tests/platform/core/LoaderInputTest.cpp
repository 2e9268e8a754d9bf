/*
 * Feeds scene and template JSON to the loader from memory and checks what loads, what is refused
 * and how the error words it. The types a file may name are registered on the World first, then
 * the text is added as a resource and loaded under a fixed name. The table-driven tests build a
 * new World for each case, so no case sees objects or registrations left by another. Refusals are
 * checked by a piece of the error text, and in several tests also by the world holding no object
 * from the file.
 */
#include <gtest/gtest.h>

#include "platform/core/World.h"

using namespace platform;

namespace {

enum class Kind : int { AppManager = 0, SceneManager = 1 };

struct Widget : Component {};
struct Picture : Widget {};
struct Caption : Widget {};

// Holds one field for each kind of value under test. The number, enum and flag defaults differ
// from the values in the edge test, so a field the loader skipped would show.
struct Fields : Component {
    int iCount = 0;
    unsigned char uLevel = 0;
    Kind kind = Kind::AppManager;
    bool bFlag = false;
    float fTime = 0;
    Color32 color;
    Vec3 offset;
    Ref<Widget> widget;
};

// Registration belongs to one World, so it is repeated for each new one, before the load that
// looks the names up. `Widget` itself is not registered: it serves only as the base type that the
// `widget` reference accepts.
void registerTypes(World& w) {
    w.registry()
        .add<Fields>("Fields")
        .field("iCount", &Fields::iCount)
        .field("uLevel", &Fields::uLevel)
        .field("kind", &Fields::kind)
        .field("bFlag", &Fields::bFlag)
        .field("fTime", &Fields::fTime)
        .field("color", &Fields::color)
        .field("offset", &Fields::offset)
        .field("widget", &Fields::widget);
    w.registry().add<Picture>("Picture");
    w.registry().add<Caption>("Caption");
}

// One object "A" with a child "Face" carrying a Picture and a Caption, and Fields set from
// `fields`.
std::string sceneWith(const std::string& fields) {
    return R"({"objects": [{"name": "A", "components": [{"type": "Fields", )" + fields +
           R"(}], "children": [{"name": "Face", "components": [{"type": "Picture"}, {"type": "Caption"}]}]}]})";
}

LoadResult load(World& w, const std::string& json) {
    // A text that cannot be added becomes an ordinary failed result. A case with malformed JSON by
    // mistake then fails on its expected message instead of passing as a refusal.
    if (!w.resources().addScene("S", json)) return LoadResult{{}, "bad JSON"};
    return w.loadSceneNow("S");
}

// Gives null when there is no "A", so callers assert that the load succeeded before they use the
// result.
Fields* fieldsOf(World& w) {
    SceneObject* a = w.find("A");
    return a ? a->getComponent<Fields>() : nullptr;
}

}  // namespace

TEST(LoaderInput, NumbersOutsideTheirFieldsRangeAreRefused) {
    // Many of these would turn into harmless-looking values if simply cut to the field's size:
    // 4294967297 is 2^32 + 1 and would become 1, 18446744073709551615 would become -1, and 256 in
    // an unsigned char would become 0. 1e39 lies beyond the largest float, about 3.4e38.
    const struct {
        const char* fields;
        const char* reason;
    } cases[] = {
        {R"("iCount": 4294967297)", "Fields.iCount"},
        {R"("iCount": -2147483649)", "Fields.iCount"},
        {R"("iCount": 18446744073709551615)", "Fields.iCount"},
        {R"("uLevel": 256)", "Fields.uLevel"},
        {R"("uLevel": -1)", "Fields.uLevel"},
        {R"("kind": 4294967297)", "Fields.kind"},
        {R"("bFlag": 4294967296)", "Fields.bFlag"},
        {R"("fTime": 1e39)", "Fields.fTime"},
        {R"("fTime": -1e300)", "Fields.fTime"},
        {R"("color": [4294967296, 0, 0])", "Fields.color"},
        {R"("color": [256, 0, 0])", "Fields.color"},
        {R"("color": [1.5, 0, 0])", "Fields.color"},
        {R"("offset": [1e39, 0])", "Fields.offset"},
    };
    for (const auto& c : cases) {
        World w;
        registerTypes(w);
        const LoadResult r = load(w, sceneWith(c.fields));
        EXPECT_FALSE(r.ok()) << c.fields;
        // The expected text runs from file to object to field, for example "Scenes/S.json: A:
        // Fields.iCount".
        EXPECT_NE(r.error.find(std::string("Scenes/S.json: A: ") + c.reason), std::string::npos)
            << r.error;
        // A bad field refuses the whole scene, so even the object that carried it must not be
        // there.
        EXPECT_EQ(w.find("A"), nullptr) << c.fields;
    }
}

TEST(LoaderInput, NumbersAtTheEdgesOfTheirRangeLoad) {
    World w;
    registerTypes(w);
    const LoadResult r =
        load(w, sceneWith(R"("iCount": -2147483648, "uLevel": 255, "kind": 1, "bFlag": 1,
        "fTime": -3.4e38, "color": [255, 0, 128], "offset": [3.4e38, -1])"));
    ASSERT_TRUE(r.ok()) << r.error;
    const Fields* f = fieldsOf(w);
    // Written as a subtraction because 2147483648 does not fit an int, so the negated literal
    // would have a wider type.
    EXPECT_EQ(f->iCount, -2147483647 - 1);
    EXPECT_EQ(f->uLevel, 255);
    EXPECT_EQ(f->kind, Kind::SceneManager);
    EXPECT_TRUE(f->bFlag);
    EXPECT_FLOAT_EQ(f->fTime, -3.4e38f);
    // The file gives three numbers; the missing alpha comes out as 255.
    EXPECT_EQ(f->color, (Color32{255, 0, 128, 255}));
    EXPECT_FLOAT_EQ(f->offset.x, 3.4e38f);
}

TEST(LoaderInput, WrongShapesAnywhereFailWithTheirPlace) {
    // `expect` is a piece of the error, led by the object's path where there is one. The stray 3
    // among B's children has no name of its own, so it is reported under its parent as "A/B".
    const struct {
        const char* json;
        const char* expect;
    } cases[] = {
        {R"([])", "expected {\"objects\": [...]}"},
        {R"({"objects": [1]})", "an object must be a JSON object"},
        {R"({"objects": [{"name": 7}]})", "\"name\" must be a string"},
        {R"({"objects": [{"name": "A", "tag": ["x"]}]})", "A: \"tag\" must be a string"},
        {R"({"objects": [{"name": "A", "active": 1}]})", "A: \"active\" must be true or false"},
        {R"({"objects": [{"name": "A", "position": "0,0"}]})", "A: position:"},
        {R"({"objects": [{"name": "A", "scale": [1, 2, 3, 4]}]})", "A: scale:"},
        {R"({"objects": [{"name": "A", "components": {"type": "Fields"}}]})",
         "A: \"components\" must be an array"},
        {R"({"objects": [{"name": "A", "components": [{"type": 3}]}]})",
         "A: a component needs a \"type\" string"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Fields", "enabled": 1}]}]})",
         "A: Fields.enabled"},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "children": [3]}]}]})",
         "A/B: an object must be"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Fields", "widget": 5}]}]})",
         "A: Fields.widget"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Fields", "widget": {"component": "Caption"}}]}]})",
         "A: Fields.widget"},
    };
    for (const auto& c : cases) {
        World w;
        registerTypes(w);
        // Each text is well-formed JSON with the wrong structure, so the refusal comes from the
        // loader's own checks and not from the "bad JSON" branch of `load`.
        const LoadResult r = load(w, c.json);
        EXPECT_FALSE(r.ok()) << c.json;
        EXPECT_NE(r.error.find(c.expect), std::string::npos) << r.error;
        EXPECT_TRUE(w.allObjects().empty()) << c.json;
    }
}

TEST(LoaderInput, NestingDeeperThanAnyScreenIsRefusedWithoutExhaustingTheStack) {
    constexpr int kHostileDepth = 100000;
    std::string json = R"({"objects": [)";
    // The first loop opens an object and its children array per level, the second closes them in
    // the reverse order, and the last append closes the outer list.
    for (int i = 0; i < kHostileDepth; ++i) json += R"({"name": "n", "children": [)";
    for (int i = 0; i < kHostileDepth; ++i) json += "]}";
    json += "]}";
    // No types are registered because the nested objects carry no components.
    World w;
    const LoadResult r = load(w, json);
    EXPECT_FALSE(r.ok());
    // Only the first 200 characters are printed on failure, to keep the output short if the error
    // is long.
    EXPECT_NE(r.error.find("nested too deeply"), std::string::npos) << r.error.substr(0, 200);
    EXPECT_TRUE(w.allObjects().empty());

    // A deep but sane tree still loads.
    std::string sane = R"({"objects": [)";
    // Any depth limit must therefore let at least 40 levels through.
    for (int i = 0; i < 40; ++i) sane += R"({"name": "n", "children": [)";
    for (int i = 0; i < 40; ++i) sane += "]}";
    sane += "]}";
    // Uses the same World and scene name again, so the refused load must also leave both usable.
    EXPECT_TRUE(load(w, sane).ok());
}

TEST(LoaderInput, AComponentReferenceHonoursTheNamedType) {
    // The misspelt type and the misspelt key must be errors. Falling back to the first fitting
    // component would quietly bind the Picture where the Caption was meant.
    const struct {
        const char* ref;
        const char* expectError;  // nullptr: loads
        bool caption;
    } cases[] = {
        {R"({"object": "A/Face", "component": "Caption"})", nullptr, true},
        {R"({"object": "A/Face", "component": "Picture"})", nullptr, false},
        {R"("A/Face")", nullptr, false},  // the first component of the field's type
        {R"({"object": "A/Face", "component": "Fields"})", "has no \"Fields\" of the field's type",
         false},
        {R"({"object": "A/Face", "component": "Captoin"})", "has no \"Captoin\"", false},
        {R"({"object": "A/Face", "component": 3})", "\"component\" must be a type name", false},
        {R"({"object": "A/Face", "componnet": "Caption"})", "unknown key \"componnet\"", false},
    };
    for (const auto& c : cases) {
        World w;
        registerTypes(w);
        const LoadResult r = load(w, sceneWith(std::string(R"("widget": )") + c.ref));
        if (c.expectError) {
            EXPECT_FALSE(r.ok()) << c.ref;
            EXPECT_NE(r.error.find(c.expectError), std::string::npos) << r.error;
            // After a refusal there are no objects to compare.
            continue;
        }
        ASSERT_TRUE(r.ok()) << r.error;
        SceneObject* face = w.find("A/Face");
        // Both branches are cast to the base because `Caption*` and `Picture*` have no common type
        // for the conditional operator.
        Widget* expected = c.caption ? static_cast<Widget*>(face->getComponent<Caption>())
                                     : static_cast<Widget*>(face->getComponent<Picture>());
        EXPECT_EQ(fieldsOf(w)->widget.get(), expected) << c.ref;
    }
}

TEST(LoaderInput, ReferencesReachOnlyTheFileItself) {
    // Scene paths start at a root object's name, with no leading slash and no "..". "Elsewhere"
    // does exist in the world and has a Caption, so only its being outside the file makes that
    // case fail.
    const struct {
        const char* path;
        bool loads;
    } cases[] = {
        {"Ptr", true},        {"A/Face", true},   {"A/Missing", false},
        {"../A/Face", false}, {"/A/Face", false}, {"Elsewhere", false},
    };
    for (const auto& c : cases) {
        World w;
        registerTypes(w);
        SceneObject* elsewhere = w.createObject("Elsewhere");  // kept, but not in the file
        elsewhere->addComponent<Caption>();
        // Keeps the object through the scene load; without this the "Elsewhere" case could fail
        // merely because the object was gone.
        w.dontDestroyOnLoad(elsewhere);
        ASSERT_TRUE(w.resources().addScene("S", std::string(R"({"objects": [
            {"name": "A", "children": [{"name": "Face", "components": [{"type": "Caption"}]}]},
            {"name": "Ptr", "components": [{"type": "Caption"},
                {"type": "Fields", "widget": {"object": ")") +
                                                    c.path + R"(", "component": "Caption"}}]}]})"));
        const LoadResult r = w.loadSceneNow("S");
        EXPECT_EQ(r.ok(), c.loads) << c.path << ": " << r.error;
    }
    // In a template "." is its root and paths start below it.
    for (const auto& [path, loads] :
         {std::pair{".", true}, {"Face", true}, {"T/Face", false}, {"../T", false}}) {
        World w;
        registerTypes(w);
        // The root's own name is not part of a template path, so "Face" resolves and "T/Face" does
        // not, while in a scene "A/Face" does start with the root's name.
        ASSERT_TRUE(
            w.resources().addTemplate("Common/T", std::string(R"({"name": "T", "components": [
            {"type": "Caption"}, {"type": "Fields", "widget": {"object": ")") +
                                                      path + R"(", "component": "Caption"}}],
            "children": [{"name": "Face", "components": [{"type": "Caption"}]}]})"));
        // A bad reference makes `instantiate` return null instead of an object with an unset
        // field.
        EXPECT_EQ(w.instantiate("Common/T") != nullptr, loads) << path;
    }
}
