// The rules every store must keep, checked on the memory store, on a file store, and on a file
// store after a save and a reload, so persistence cannot bend them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "TempDir.h"
#include "platform/store/FileStore.h"
#include "platform/store/MemoryStore.h"

namespace {

using platform::FileStore;
using platform::Log;
using platform::MemoryStore;
using platform::PreferenceStore;

// FileReloaded uses the same class as File but reads through a second store opened on the saved
// file.
enum class Kind { Memory, File, FileReloaded };

// Gives the suffix of each generated test name. GoogleTest accepts only letters, digits and
// underscores there, so the final "?" is no usable name: a new Kind needs its own case.
std::string kindName(const testing::TestParamInfo<Kind>& info) {
    switch (info.param) {
        case Kind::Memory:
            return "Memory";
        case Kind::File:
            return "File";
        case Kind::FileReloaded:
            return "FileReloaded";
    }
    return "?";
}

// Tests write through store_ and read through current(), so one test body covers all three kinds.
class StoreRules : public testing::TestWithParam<Kind> {
  protected:
    void SetUp() override { store_ = open(); }

    // File kinds use the same path on each call, which is how a second call finds what the first
    // store saved. A memory store starts empty each time.
    std::unique_ptr<PreferenceStore> open() {
        if (GetParam() == Kind::Memory) return std::make_unique<MemoryStore>();
        return std::make_unique<FileStore>(dir_ / "prefs.json", log_);
    }

    // The store as the game would see it next: after a restart for FileReloaded.
    PreferenceStore& current() {
        if (GetParam() == Kind::FileReloaded) {
            EXPECT_TRUE(store_->save());
            // The new store is built before the assignment destroys the old one. References
            // obtained earlier dangle after this, so tests must read through the one returned
            // here.
            store_ = open();
        }
        return *store_;
    }

    // Log errors fail the test even if its values were right. The memory store is not given the
    // log, so this bears on the file kinds.
    void TearDown() override { EXPECT_EQ(log_.errorCount(), 0); }

    storetest::TempDir dir_;
    Log log_;
    // Declared last so that it is destroyed first, while the log and folder handed to it still
    // exist.
    std::unique_ptr<PreferenceStore> store_;
};

// At most one of the three expected values is set per case, since a key holds one kind at a time.
struct KindCase {
    const char* name;
    std::function<void(PreferenceStore&)> write;
    // What key "k" reads as; nullopt: the caller's default.
    std::optional<int> asInt;
    std::optional<float> asFloat;
    std::optional<std::string> asString;
};

TEST_P(StoreRules, KeyHoldsOneValueOfOneKind) {
    const KindCase cases[] = {
        {"absent", [](PreferenceStore&) {}, {}, {}, {}},
        {"int", [](PreferenceStore& s) { s.setInt("k", 3); }, 3, {}, {}},
        {"float", [](PreferenceStore& s) { s.setFloat("k", 0.5f); }, {}, 0.5f, {}},
        {"string", [](PreferenceStore& s) { s.setString("k", "x"); }, {}, {}, "x"},
        {"empty string is a value", [](PreferenceStore& s) { s.setString("k", ""); }, {}, {}, ""},
        {"zero is a value", [](PreferenceStore& s) { s.setInt("k", 0); }, 0, {}, {}},
        {"int replaced by int",
         [](PreferenceStore& s) {
             s.setInt("k", 3);
             s.setInt("k", 4);
         },
         4,
         {},
         {}},
        {"int replaced by string",
         [](PreferenceStore& s) {
             s.setInt("k", 3);
             s.setString("k", "x");
         },
         {},
         {},
         "x"},
        {"string replaced by float",
         [](PreferenceStore& s) {
             s.setString("k", "x");
             s.setFloat("k", 2.0f);
         },
         {},
         2.0f,
         {}},
        {"float replaced by int",
         [](PreferenceStore& s) {
             s.setFloat("k", 2.0f);
             s.setInt("k", 2);
         },
         2,
         {},
         {}},
        {"other keys do not leak",
         [](PreferenceStore& s) {
             s.setInt("k2", 1);
             s.setString("K", "upper");
         },
         {},
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share the fixture's store, so the previous case's keys must go first. After a
        // reload, store_ is already the reopened store.
        store_->deleteAll();
        c.write(*store_);
        PreferenceStore& s = current();
        // The fallbacks differ from every value written. For "int replaced by string" the reads
        // give -99, -9.5 and "x", which shows the old 3 is gone.
        EXPECT_EQ(s.getInt("k", -99), c.asInt.value_or(-99));
        EXPECT_EQ(s.getFloat("k", -9.5f), c.asFloat.value_or(-9.5f));
        EXPECT_EQ(s.getString("k", "def"), c.asString.value_or("def"));
        // An optional tests true when it holds something, so a stored 0 or "" still counts as a
        // present key.
        EXPECT_EQ(s.hasKey("k"), c.asInt || c.asFloat || c.asString);
    }
}

TEST_P(StoreRules, DefaultsWithoutArguments) {
    store_->setString("s", "x");
    PreferenceStore& s = current();
    EXPECT_EQ(s.getInt("missing"), 0);
    EXPECT_EQ(s.getFloat("missing"), 0.0f);
    EXPECT_EQ(s.getString("missing"), "");
    // A key of another kind reads as the default, as if it were missing.
    EXPECT_EQ(s.getInt("s"), 0);
}

TEST_P(StoreRules, DeleteKeyRemovesOnlyThatKey) {
    store_->setInt("a", 1);
    store_->setFloat("b", 2.0f);
    store_->setString("c", "3");
    store_->deleteKey("b");
    // Deleting an unknown key must pass quietly; for the file kinds TearDown would notice a logged
    // error.
    store_->deleteKey("never-set");
    PreferenceStore& s = current();
    EXPECT_FALSE(s.hasKey("b"));
    EXPECT_EQ(s.getFloat("b", 7.0f), 7.0f);
    EXPECT_EQ(s.getInt("a"), 1);
    EXPECT_EQ(s.getString("c"), "3");
    EXPECT_EQ(s.keys(), (std::vector<std::string>{"a", "c"}));
}

TEST_P(StoreRules, DeleteAllEmptiesAndStoreStaysUsable) {
    store_->setInt("a", 1);
    store_->setString("b", "2");
    store_->deleteAll();
    EXPECT_TRUE(current().keys().empty());
    // For FileReloaded this writes to the store reopened from an emptied file, and the next
    // current() saves and reloads once more.
    store_->setInt("a", 5);
    PreferenceStore& s = current();
    EXPECT_EQ(s.getInt("a"), 5);
    EXPECT_FALSE(s.hasKey("b"));
}

TEST_P(StoreRules, KeysAreSortedAndExact) {
    for (const char* k : {"b", "a", "", "アリス", "a.b"}) store_->setInt(k, 1);
    // The order is by bytes: the empty key comes first, "a" precedes the longer "a.b", and the
    // UTF-8 key follows since its bytes lie above ASCII.
    EXPECT_EQ(current().keys(), (std::vector<std::string>{"", "a", "a.b", "b", "アリス"}));
}

// A Kind missing from this list is not run at all.
INSTANTIATE_TEST_SUITE_P(AllStores, StoreRules,
                         testing::Values(Kind::Memory, Kind::File, Kind::FileReloaded), kindName);

TEST(MemoryStore, CountsSuccessfulSavesOnly) {
    MemoryStore store;
    EXPECT_EQ(store.saveCount(), 0);
    store.setInt("a", 1);
    EXPECT_TRUE(store.save());
    EXPECT_TRUE(store.save());
    EXPECT_EQ(store.saveCount(), 2);

    store.setSaveFails(true);
    EXPECT_FALSE(store.save());
    // The count stays at 2 through the refused save and goes on to 3 afterwards, so failures
    // neither add to it nor reset it.
    EXPECT_EQ(store.saveCount(), 2);
    EXPECT_EQ(store.getInt("a"), 1);  // a failed save loses nothing in memory

    store.setSaveFails(false);
    EXPECT_TRUE(store.save());
    EXPECT_EQ(store.saveCount(), 3);
}

}  // namespace
