/*
 * Builds the script tables and saved state a stage test starts from, and reads back what the
 * running stage shows. A test supplies a table, shipped or numbered, before the stage is entered,
 * since the entry and the rows it plays work from it. The readers below then go through the game
 * manager and the typewriter, and those that use gm() without a null check need a stage to be
 * entered first.
 */
#include "tests/stages/StageWorld.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/store/PreferenceStore.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Sprite.h"

std::string shippedTable(const std::string& name) {
    const char* dir = std::getenv("GENTOU_SOURCE_DIR");
    // Binary mode keeps the file's own line ends. A file that does not open gives an empty string
    // here, not an error.
    std::ifstream in(
        std::string(dir ? dir : GENTOU_SOURCE_DIR) + "/assets/Resources/CSV/" + name + ".csv",
        std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string numberedTable(int rows, const std::map<int, TableRow>& special) {
    using namespace ScriptColumn;
    std::string text =
        "text,speaker,face,pose,hand,save,control,effect,se,speed,p2,still,bg,music,prompt,tab,"
        "\r\n";
    for (int r = 1; r <= rows; ++r) {
        TableRow row{{kColText, "r" + std::to_string(r)}, {kColSpeaker, "17"}, {kColControl, ""}};
        // A cell given here replaces the default in its column and the row's other cells stay.
        if (auto it = special.find(r); it != special.end())
            for (const auto& [c, v] : it->second) row[c] = v;
        for (int c = 0; c < kColumns; ++c) {
            auto it = row.find(c);
            text += (it != row.end() ? it->second : std::string()) + ",";
        }
        text += "\r\n";
    }
    return text;
}

void StageTestWorld::useShippedTables(int stage) {
    setTables(stage, shippedTable("stg" + std::to_string(stage)));
    w.resources().addText("CSV/common", shippedTable("common"));
    w.resources().addText("CSV/think", shippedTable("think"));
}

void StageTestWorld::resumeAt(int stage, int bg,
                              const std::function<void(platform::PreferenceStore&)>& keys) {
    store.setInt("Start", 1);
    store.setInt("Bg", bg);
    store.setFloat("Power", 1.0f);
    // Runs last, so it can overwrite the three values above, and before enter(), which reads the
    // store.
    if (keys) keys(store);
    enter(stage);
}

bool StageTestWorld::talkShown() const {
    GameManager* g = gm();
    return g && g->C_TalkObj.goParrent && g->C_TalkObj.goParrent->activeSelf();
}

bool StageTestWorld::buttonsTakeTaps() const {
    auto* c = gm()->goParrent->getComponent<platform::BoxCollider>();
    return c && c->enabled();
}

int StageTestWorld::maskDepth() const {
    return gm()->goMask->getComponent<platform::Sprite>()->depth();
}

int StageTestWorld::playing() const {
    TypingText* t = typer();
    // Text not of the "r<n>" form counts as no row.
    if (!t || t->strMessageText.size() < 2 || t->strMessageText[0] != 'r') return 0;
    return std::atoi(t->strMessageText.c_str() + 1);
}

platform::Sprite* StageTestWorld::gauge(bool hidden) const {
    platform::SceneObject* o = hidden ? gm()->goPowerGaugeHide.get() : gm()->goPowerGauge.get();
    return o->getComponent<platform::Sprite>();
}
