/*
 * Checks that PPManager turns game progress into keys of a PreferenceStore and reads them back
 * intact, clamped or defaulted. A test creates a store, seeds it if needed and hands it to
 * SaveWorld, where adding the manager loads the two stage counters at once. The tests then look
 * from both sides: through the manager's getters and cached counters, and directly into the store.
 * Values put into the store after that load do not reach the cached counters by themselves.
 * MemoryStore counts saves, while FileStore shows that values outlive the objects that wrote them.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/core/World.h"
#include "platform/store/FileStore.h"
#include "platform/store/MemoryStore.h"
#include "services/PPManager.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

struct TempDir {
    // The process id separates test programs running at the same time, and the object's own
    // address separates two folders alive in one process.
    fs::path path = fs::temp_directory_path() / ("gentou-pp-" + std::to_string(::getpid()) + "-" +
                                                 std::to_string(reinterpret_cast<uintptr_t>(this)));
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
};

// A world with a store and a PPManager on its own object.
struct SaveWorld {
    // The world is handed the store's address, so the tests declare the store before their
    // SaveWorld; reverse destruction then ends the world first.
    World w;
    PPManager* pp = nullptr;
    explicit SaveWorld(PreferenceStore& store) {
        // The store has to be in place before the manager is added, because the counters are read
        // during addComponent, without waiting for a frame.
        w.provide<PreferenceStore>(&store);
        pp = w.createObject("PPManager")->addComponent<PPManager>();
    }
};

}  // namespace

TEST(PPManager, EveryKeyRoundTripsThroughTheFileStore) {
    TempDir dir;
    const fs::path file = dir.path / "prefs.json";
    {
        // The inner scope ends the first log, store and world before the file is opened again, so
        // the values checked below can only have come from disk.
        Log log;
        FileStore store(file, log);
        SaveWorld sw(store);
        PPManager& pp = *sw.pp;
        pp.setPP("ClearStgNum", 3);
        pp.setPP("ChallengeStgNum", 4);
        pp.setPPFirstStart();
        pp.setPPThinkStatus(2);
        pp.setPPPlaceButton(5);
        pp.setPPFirstPlace(1);
        pp.setPPSecondPlace(2);
        pp.setPPHaveItem("7", 7);
        pp.setPPHaveChara("4", 4);
        pp.setPPThinkCheck("Kyousitu", 3);
        pp.setPPTalk(120);
        // 121 is written only to be deleted again: its missing key below proves the delete reached
        // the file, while 120 shows that the neighbouring key survived.
        pp.setPPTalk(121);
        pp.setPPTalkDelete(121);
        pp.setPPTalkedFlg("Talk1Chara4");
        pp.setPPPower(0.35f);
        pp.setPPBg(3);
        pp.setPPUseItem(6);
        pp.setPPUseChara(8);
        pp.setPPEventStatus(2);
    }
    Log log;
    FileStore store(file, log);  // as after a restart
    // This log belongs to the FileStore alone and so covers reading the file; the manager's own
    // errors go to the world's log.
    EXPECT_EQ(log.errorCount(), 0);
    SaveWorld sw(store);
    PPManager& pp = *sw.pp;
    EXPECT_EQ(pp.iClearStgNum, 3);
    EXPECT_EQ(pp.iChallengeStgNum, 4);
    EXPECT_EQ(pp.getPPFirstStart("Start"), 1);
    EXPECT_EQ(pp.getPPThinkStatus(), 2);
    EXPECT_TRUE(pp.getPPPlaceButton(5));
    // The number is part of the key, so having placed button 5 says nothing about button 4.
    EXPECT_FALSE(pp.getPPPlaceButton(4));
    EXPECT_TRUE(pp.getPPFirstPlace(1));
    EXPECT_TRUE(pp.getPPSecondPlace(2));
    EXPECT_EQ(pp.getPPHaveItem("7"), 7);
    EXPECT_EQ(pp.getPPHaveChara("4"), 4);
    // The setter builds the key from its parts, "Kyousitu" and 3, while the getter expects the
    // finished key "ThinkKyousitu3". The Talk, UseItem, UseChara and Event checks below follow the
    // same pattern.
    EXPECT_TRUE(pp.getPPThinkCheck("ThinkKyousitu3"));
    EXPECT_EQ(pp.getPPTalk("Talk120"), 120);
    EXPECT_FALSE(store.hasKey("Talk121"));
    EXPECT_TRUE(pp.getPPTalkedFlg("Talk1Chara4"));
    // A talked flag is stored as the string "1", unlike the integer keys, so reading it from the
    // store with getInt would be a read of the wrong kind.
    EXPECT_EQ(store.getString("Talk1Chara4"), "1");
    EXPECT_FLOAT_EQ(pp.getPPPower(), 0.35f);
    EXPECT_EQ(pp.getPPBg("Bg"), 3);
    EXPECT_TRUE(pp.getPPUseItem("UseItem6"));
    EXPECT_TRUE(pp.getPPUseChara("UseChara8"));
    EXPECT_TRUE(pp.getPPEventStatus("Event2"));
}

TEST(PPManager, AFreshStoreReadsAsANewGame) {
    MemoryStore store;
    SaveWorld sw(store);
    EXPECT_EQ(sw.pp->getPPFirstStart("Start"), 0);
    EXPECT_EQ(sw.pp->getPPPower(), 0.0f);
    EXPECT_EQ(sw.pp->getPPBg("Bg"), 0);
    EXPECT_EQ(sw.pp->iClearStgNum, 0);
    EXPECT_EQ(sw.w.log().errorCount(), 0);
}

TEST(PPManager, EveryWriteAndDeleteIsSavedAtOnce) {
    MemoryStore store;
    SaveWorld sw(store);
    int saves = store.saveCount();
    // Raises the expected count by one on each call, so it must follow every single write: a
    // missing save and a double save both fail, and the message names the call at fault.
    auto expectSaved = [&](const char* what) { EXPECT_EQ(store.saveCount(), ++saves) << what; };
    sw.pp->setPPTalk(1);
    expectSaved("setPPTalk");
    sw.pp->setPPPower(0.5f);
    expectSaved("setPPPower");
    sw.pp->setPPTalkDelete(1);
    expectSaved("setPPTalkDelete");
    // "Start" was not set in this test, so deleting a key that is absent still counts as a save.
    sw.pp->deletePP("Start");
    expectSaved("deletePP");
    sw.pp->deleteAllPP();
    expectSaved("deleteAllPP");
    EXPECT_TRUE(store.keys().empty());
}

TEST(PPManager, WritesInABatchAreSavedOnceWhenTheOutermostBatchCloses) {
    MemoryStore store;
    SaveWorld sw(store);
    // Taken after the manager exists, so a save made during its creation would not disturb the
    // counts below.
    const int saves = store.saveCount();
    {
        const PPManager::Batch outer(sw.pp);
        sw.pp->setPP("ClearStgNum", 1);
        {
            const PPManager::Batch inner(sw.pp);
            sw.pp->setPP("ChallengeStgNum", 2);
        }
        // The inner batch has closed by now but the outer one is still open, so neither that
        // closing nor this delete may save.
        sw.pp->deletePP("Start");
        EXPECT_EQ(store.saveCount(), saves) << "nothing saved while a batch is open";
        EXPECT_EQ(store.getInt("ChallengeStgNum"), 2) << "the store itself is up to date";
    }
    // Two writes and one delete add up to a single save, made when the outer batch is destroyed.
    EXPECT_EQ(store.saveCount(), saves + 1);
    { const PPManager::Batch empty(sw.pp); }
    EXPECT_EQ(store.saveCount(), saves + 1) << "a batch that wrote nothing saves nothing";
    sw.pp->setPPTalk(3);
    EXPECT_EQ(store.saveCount(), saves + 2) << "after the batch, writes save at once again";
}

TEST(PPManager, CountersAreCachedAndOnlyTheTwoNamesUpdateTheCache) {
    MemoryStore store;
    SaveWorld sw(store);
    sw.pp->setPP("ClearStgNum", 3);
    EXPECT_EQ(sw.pp->iClearStgNum, 3);
    sw.pp->setPP("Other", 8);
    EXPECT_EQ(sw.pp->iClearStgNum, 3);
    EXPECT_EQ(sw.pp->iChallengeStgNum, 0);
    EXPECT_EQ(store.getInt("Other"), 8);
    // A wipe does not reset the copies: the scenes write them back from here.
    sw.pp->deleteAllPP();
    EXPECT_EQ(sw.pp->iClearStgNum, 3);
    // Reading a counter by name refreshes its cached copy. The wiped store has no such key, so the
    // copy drops from 3 to 0.
    sw.pp->getPP("ClearStgNum");
    EXPECT_EQ(sw.pp->iClearStgNum, 0);
}

TEST(PPManager, OutOfRangeStoredValuesAreClampedWithAnError) {
    const struct {
        // The counters are kept within 0 to 9: -4 becomes 0 and 10 becomes 9, while the limits 0
        // and 9 pass unchanged.
        int stored;
        int expect;
    } cases[] = {{-4, 0}, {0, 0}, {9, 9}, {10, 9}, {1 << 30, 9}};
    for (const auto& c : cases) {
        MemoryStore store;
        store.setInt("ClearStgNum", c.stored);
        store.setInt("ChallengeStgNum", c.stored);
        SaveWorld sw(store);
        EXPECT_EQ(sw.pp->iClearStgNum, c.expect) << c.stored;
        EXPECT_EQ(sw.pp->iChallengeStgNum, c.expect) << c.stored;
        // Both counters hold the same bad value and log one error apiece: a stored 10 gives two
        // errors, a stored 9 gives none.
        EXPECT_EQ(sw.w.log().errorCount(), c.stored == c.expect ? 0 : 2) << c.stored;
    }
    const struct {
        float stored;
        float expect;
    } powers[] = {{0.3f, 0.3f}, {-1.0f, 0.0f}, {7.0f, 1.0f}, {std::nanf(""), 0.0f}};
    // Power is kept within 0 to 1, so 7 reads as 1. NaN compares false with every number and could
    // slip through a plain range check, hence its own case with 0 as the result.
    for (const auto& c : powers) {
        MemoryStore store;
        store.setFloat("Power", c.stored);
        SaveWorld sw(store);
        EXPECT_EQ(sw.pp->getPPPower(), c.expect);
    }
}

TEST(PPManager, AStoredValueOfTheWrongKindReadsAsTheDefaultWithAnError) {
    using Read = std::function<float(PPManager&)>;
    // Numbers are not converted between kinds either: 2.0f is refused for an integer counter, and
    // the integer 1 is refused for Power.
    const struct {
        const char* key;
        PrefValue stored;
        Read read;
    } cases[] = {
        {"ClearStgNum", PrefValue(std::string("3")), [](PPManager& p) { return p.iClearStgNum; }},
        {"ChallengeStgNum", PrefValue(2.0f), [](PPManager& p) { return p.iChallengeStgNum; }},
        {"Start", PrefValue(std::string("1")),
         [](PPManager& p) { return p.getPPFirstStart("Start"); }},
        {"Step", PrefValue(3.0f), [](PPManager& p) { return p.getPPThinkStatus(); }},
        {"Item7", PrefValue(std::string("7")), [](PPManager& p) { return p.getPPHaveItem("7"); }},
        {"Chara4", PrefValue(4.0f), [](PPManager& p) { return p.getPPHaveChara("4"); }},
        {"Talk120", PrefValue(std::string("120")),
         [](PPManager& p) { return p.getPPTalk("Talk120"); }},
        {"Bg", PrefValue(std::string("")), [](PPManager& p) { return p.getPPBg("Bg"); }},
        {"Power", PrefValue(1), [](PPManager& p) { return p.getPPPower(); }},
        {"Power", PrefValue(std::string("0.5")), [](PPManager& p) { return p.getPPPower(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        MemoryStore store;
        store.put(c.key, c.stored);
        // For the two counters the error is logged here, as creation loads them, and the later
        // read only looks at the cached copy. For the other keys it is logged by the read itself.
        // Either way exactly one error is due.
        SaveWorld sw(store);
        EXPECT_EQ(c.read(*sw.pp), 0.0f);
        const auto& lines = sw.w.log().lines();
        // Has to be an ASSERT: it guarantees that the search below finds an error line, so the
        // iterator can be dereferenced.
        ASSERT_EQ(sw.w.log().errorCount(), 1);
        const auto error = std::find_if(lines.begin(), lines.end(), [](const LogLine& l) {
            return l.level == LogLevel::Error;
        });
        EXPECT_NE(error->text.find(std::string("stored ") + c.key + " is "), std::string::npos)
            << error->text;
        // index() tells the kind of the stored value, so this shows that the refused value was not
        // overwritten with the default.
        EXPECT_EQ(store.find(c.key)->index(), c.stored.index()) << "the read leaves the value";
    }
    // The key tests ask only whether a value is there, of any kind.
    MemoryStore store;
    store.setString("PlaceButton5", "5");
    store.setFloat("Talk1Chara4", 1.0f);
    SaveWorld sw(store);
    EXPECT_TRUE(sw.pp->getPPPlaceButton(5));
    EXPECT_TRUE(sw.pp->getPPTalkedFlg("Talk1Chara4"));
    EXPECT_EQ(sw.w.log().errorCount(), 0);
}

TEST(PPManager, ASecondInstanceDestroysItsObjectAndGetsNoFirstFrame) {
    MemoryStore store;
    SaveWorld sw(store);
    // Stored after the first manager has loaded, so a counter of 5 further down would betray a
    // load made by the duplicate.
    store.setInt("ClearStgNum", 5);
    SceneObject* dup = sw.w.createObject("PPManager2");
    auto* second = dup->addComponent<PPManager>();
    Ref<PPManager> ref(second);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(dup->isDestroyed());
    EXPECT_EQ(PPManager::instance(), sw.pp);
    EXPECT_EQ(sw.pp->iClearStgNum, 0) << "the duplicate loaded nothing into the first";
    headless::HeadlessRunner(sw.w).frames(2);
    EXPECT_EQ(sw.w.find("PPManager2"), nullptr);
}

TEST(PPManager, TheInstanceOfAWorldThatIsGoneReadsEmpty) {
    {
        MemoryStore store;
        SaveWorld sw(store);
        EXPECT_EQ(PPManager::instance(), sw.pp);
    }
    EXPECT_EQ(PPManager::instance(), nullptr);
}
