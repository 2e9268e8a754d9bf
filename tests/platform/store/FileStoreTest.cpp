/*
 * Tests a key-value store kept in a JSON file: what it writes, what it accepts when reading and
 * what survives damage or a failed save. Constructing a FileStore reads the file, so most tests
 * save or plant raw bytes first and then open another store on the same path to see what is really
 * on disk. Setters and deletes change memory only, until save() succeeds. The Log is checked as
 * closely as the values, since it is how a load reports trouble, and so are the neighbouring files
 * whose names add .tmp or .corrupt.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "TempDir.h"
#include "platform/store/FileStore.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using platform::FileStore;
using platform::Log;
using storetest::namesStartingWith;
using storetest::readBytes;
using storetest::TempDir;
using storetest::writeBytes;

// Joins the log lines so that a failed check on the error count shows what was logged.
std::string dumpLog(const Log& log) {
    std::string out;
    for (const auto& l : log.lines()) out += l.text + "\n";
    return out;
}

// googletest builds a new fixture for each test, so each one starts with its own folder and log.
// dir_ has to be declared before file_, which is initialised from it. Stores in one test that
// share log_ add to the same counts.
class FileStoreTest : public testing::Test {
  protected:
    TempDir dir_;
    fs::path file_ = dir_ / "prefs.json";
    Log log_;
};

TEST_F(FileStoreTest, ValuesSurviveANewStoreBitForBit) {
    const int ints[] = {
        0, 1, -1, 42, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
    // Values that a careless trip through decimal text would change: fractions with no exact
    // binary form, negative zero, the extremes of the range and the smallest denormal. 16777217 is
    // 2^24 + 1, which a float cannot hold, so the literal is already rounded to 16777216. JSON has
    // no number for the infinities.
    const float floats[] = {0.3f,
                            0.15f,
                            1e-7f,
                            -2.75f,
                            -0.0f,
                            1.0f / 3.0f,
                            FLT_MAX,
                            -FLT_MAX,
                            FLT_MIN,
                            std::numeric_limits<float>::denorm_min(),
                            16777217.0f,
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    // The length 10 keeps the embedded NUL and the text after it. The string {"i":3} looks like a
    // stored entry and must still come back as plain text.
    const std::string strings[] = {"",
                                   "アリス",
                                   "say \"hi\"\nnext line\r\n\ttab \\ back",
                                   std::string("nul\0inside", 10),
                                   "{\"i\":3}",
                                   "幻灯館の殺人 — 第一章 ★",
                                   std::string(100000, 'x')};
    {
        FileStore store(file_, log_);
        for (size_t n = 0; n < std::size(ints); ++n) store.setInt("i" + std::to_string(n), ints[n]);
        for (size_t n = 0; n < std::size(floats); ++n)
            store.setFloat("f" + std::to_string(n), floats[n]);
        for (size_t n = 0; n < std::size(strings); ++n)
            store.setString("s" + std::to_string(n), strings[n]);
        // NaN stands apart because only its being a NaN is checked, not its exact bits.
        store.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
        store.setString("名前", "value under a Japanese key");
        ASSERT_TRUE(store.save());
    }
    FileStore store(file_, log_);
    // The fallbacks 7, 7.0f and "?" are not among the stored values, so a lost key cannot pass for
    // a saved one.
    for (size_t n = 0; n < std::size(ints); ++n)
        EXPECT_EQ(store.getInt("i" + std::to_string(n), 7), ints[n]) << n;
    for (size_t n = 0; n < std::size(floats); ++n) {
        const float got = store.getFloat("f" + std::to_string(n), 7.0f);
        // Comparing bits tells -0.0f from 0.0f, which == treats as equal.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(floats[n]))
            << n << ": wrote " << floats[n] << ", read " << got;
    }
    for (size_t n = 0; n < std::size(strings); ++n)
        EXPECT_EQ(store.getString("s" + std::to_string(n), "?"), strings[n]) << n;
    EXPECT_TRUE(std::isnan(store.getFloat("nan")));
    EXPECT_EQ(store.getString("名前"), "value under a Japanese key");
    EXPECT_EQ(log_.errorCount(), 0) << dumpLog(log_);
}

TEST_F(FileStoreTest, UnsavedChangesDoNotReachTheFile) {
    {
        FileStore store(file_, log_);
        store.setInt("kept", 1);
        store.setInt("gone", 2);
        ASSERT_TRUE(store.save());
        store.deleteKey("gone");
        ASSERT_TRUE(store.save());
        // Neither this new key nor the delete after it is followed by a save, so the file keeps
        // the state of the second save: kept is 1, and gone is absent.
        store.setInt("unsaved", 3);
        store.deleteKey("kept");
    }
    FileStore store(file_, log_);
    EXPECT_EQ(store.getInt("kept"), 1);
    EXPECT_FALSE(store.hasKey("gone"));
    EXPECT_FALSE(store.hasKey("unsaved"));
}

TEST_F(FileStoreTest, DeleteAllSavedLeavesAnEmptyStore) {
    {
        FileStore store(file_, log_);
        store.setInt("a", 1);
        ASSERT_TRUE(store.save());
        store.deleteAll();
        ASSERT_TRUE(store.save());
    }
    FileStore store(file_, log_);
    EXPECT_TRUE(store.keys().empty());
    EXPECT_EQ(log_.errorCount(), 0);
}

TEST_F(FileStoreTest, InvalidUtf8StringStillSaves) {
    {
        FileStore store(file_, log_);
        // 0xff and 0xfe cannot occur in UTF-8, while JSON text has to be valid UTF-8. In the file
        // each of the two bytes becomes U+FFFD, written EF BF BD, and the save still succeeds with
        // a single warning.
        store.setString("bad", "ok \xff\xfe end");
        store.setInt("other", 5);
        ASSERT_TRUE(store.save());
        EXPECT_EQ(store.getString("bad"), "ok \xff\xfe end");  // memory keeps the bytes
    }
    EXPECT_EQ(log_.count(platform::LogLevel::Warning), 1) << dumpLog(log_);
    // A separate log keeps errors of the reload apart from the warning above.
    Log log;
    FileStore reloaded(file_, log);
    EXPECT_EQ(log.errorCount(), 0) << dumpLog(log);
    EXPECT_EQ(reloaded.getString("bad"), "ok \xEF\xBF\xBD\xEF\xBF\xBD end");
    EXPECT_EQ(reloaded.getInt("other"), 5);
}

// Players' existing files must keep loading, so the written shape is pinned down here.
TEST_F(FileStoreTest, WritesTheDocumentedFormat) {
    FileStore store(file_, log_);
    store.setInt("n", 3);
    store.setFloat("half", 0.5f);
    store.setString("name", "アリス");
    store.setFloat("big", std::numeric_limits<float>::infinity());
    ASSERT_TRUE(store.save());
    // Each value is wrapped in an object whose one key, i, f or s, gives its type. Infinity is
    // written as the string "inf". Comparing parsed JSON leaves whitespace and member order out of
    // the contract.
    const json expected = {
        {"version", 1},
        {"values",
         {{"n", {{"i", 3}}},
          {"half", {{"f", 0.5}}},
          {"name", {{"s", "アリス"}}},
          {"big", {{"f", "inf"}}}}},
    };
    EXPECT_EQ(json::parse(readBytes(file_)), expected);
}

TEST_F(FileStoreTest, ReadsHandWrittenFiles) {
    writeBytes(file_, R"({
      "values": {
        "escaped": {"s": "\u30a2\u30ea\u30b9"},
        "intAsFloat": {"f": 2},
        "neg": {"f": "-inf"},
        "min": {"i": -2147483648},
        "max": {"i": 2147483647}
      },
      "version": 1,
      "writtenBy": "a later build adds members we do not know"
    })");
    FileStore store(file_, log_);
    EXPECT_EQ(log_.errorCount(), 0) << dumpLog(log_);
    EXPECT_EQ(store.getString("escaped"), "アリス");
    EXPECT_EQ(store.getFloat("intAsFloat"), 2.0f);
    EXPECT_EQ(store.getFloat("neg"), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(store.getInt("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(store.getInt("max"), std::numeric_limits<int>::max());
}

TEST_F(FileStoreTest, BadEntriesAreSkippedOneErrorEachAndTheRestKept) {
    // These rows are well-formed JSON, so only the entry is rejected, not the file. 2147483648 is
    // one more than an int holds, 18446744073709551615 fits only an unsigned 64-bit integer, and
    // 1e39 is a valid double but beyond the largest float, about 3.4e38.
    const std::pair<const char*, const char*> bad[] = {
        {"intAsString", R"({"i": "3"})"},
        {"intWithFraction", R"({"i": 3.5})"},
        {"intTooBig", R"({"i": 2147483648})"},
        {"intTooSmall", R"({"i": -2147483649})"},
        {"intHuge", R"({"i": 18446744073709551615})"},
        {"floatWord", R"({"f": "three"})"},
        {"floatNull", R"({"f": null})"},
        {"floatTooBig", R"({"f": 1e39})"},
        {"stringNumber", R"({"s": 3})"},
        {"noKind", R"({})"},
        {"twoKinds", R"({"i": 1, "s": "1"})"},
        {"unknownKind", R"({"b": true})"},
        {"bare", R"(5)"},
        {"array", R"([1])"},
    };
    std::string values = R"("good1": {"i": 1}, "good2": {"s": "two"}, "good3": {"f": 0.25})";
    // Adds pieces such as , "intAsString": {"i": "3"} after the three good entries, giving one
    // file with all cases in it.
    for (const auto& [key, entry] : bad) values += std::string(", \"") + key + "\": " + entry;
    const std::string bytes = R"({"version": 1, "values": {)" + values + "}}";
    writeBytes(file_, bytes);

    FileStore store(file_, log_);
    EXPECT_EQ(log_.errorCount(), static_cast<int>(std::size(bad))) << dumpLog(log_);
    for (const auto& [key, entry] : bad) {
        EXPECT_FALSE(store.hasKey(key)) << key;
        // Searching for the key with its quotes makes sure the message names that entry, rather
        // than containing a short word like array by chance.
        EXPECT_TRUE(log_.contains(std::string("\"") + key + "\"")) << key;
    }
    EXPECT_EQ(store.getInt("good1"), 1);
    EXPECT_EQ(store.getString("good2"), "two");
    EXPECT_EQ(store.getFloat("good3"), 0.25f);

    // The skipped entries are still the player's data: kept aside, not overwritten.
    ASSERT_TRUE(store.save());
    // The copy is the complete original, good entries included, byte for byte.
    EXPECT_EQ(readBytes(dir_ / "prefs.json.corrupt"), bytes);
    // The rewritten file holds just the three good entries, so a reload has nothing left to
    // complain about.
    Log again;
    FileStore reloaded(file_, again);
    EXPECT_EQ(again.errorCount(), 0) << dumpLog(again);
    EXPECT_EQ(reloaded.keys(), (std::vector<std::string>{"good1", "good2", "good3"}));
}

// One kind of damage: what to put at the store's path and the name shown when the case fails.
struct CorruptCase {
    const char* name;
    std::string bytes;  // unused when `directory`
    bool directory = false;
};

TEST_F(FileStoreTest, CorruptFileIsReportedOnceReadEmptyAndKeptAside) {
    const std::string good = R"({"version":1,"values":{"n":{"i":3}}})";
    // Unlike the skipped entries above, most of these spoil the whole file. The truncated case
    // ends right after "i", and 1e999 is too large even for a double, so parsing itself fails. The
    // case with a wrong kind of value loses its only entry, which leads to the same single error
    // and empty store.
    const CorruptCase cases[] = {
        {"truncated JSON", good.substr(0, good.size() - 5)},
        {"garbage bytes", std::string("\x89PNG\r\n\x1a\n\0\0\xff\xfe garbage", 21)},
        {"invalid UTF-8 in a string", "{\"version\":1,\"values\":{\"n\":{\"s\":\"\xff\xc0\"}}}"},
        {"wrong top-level type", R"([{"version":1,"values":{"n":{"i":3}}}])"},
        {"top level is a string", R"("prefs")"},
        {"values not an object", R"({"version":1,"values":[{"n":{"i":3}}]})"},
        {"no values", R"({"version":1,"n":{"i":3}})"},
        {"no version", R"({"values":{"n":{"i":3}}})"},
        {"version from the future", R"({"version":2,"values":{"n":{"i":3}}})"},
        {"version as a string", R"({"version":"1","values":{"n":{"i":3}}})"},
        {"a value of a wrong kind", R"({"version":1,"values":{"n":{"i":"three"}}})"},
        {"number too large for JSON", R"({"version":1,"values":{"n":{"f":1e999}}})"},
        {"trailing garbage", good + " }"},
        {"empty file", ""},
        {"a directory", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder per case, since a .corrupt copy left by one case would change the name used in
        // the next.
        TempDir dir;
        const fs::path file = dir / "prefs.json";
        if (c.directory) {
            // The file inside makes the directory non-empty, so it can be neither replaced by a
            // rename nor removed by a plain delete. It has to be moved aside whole.
            fs::create_directory(file);
            writeBytes(file / "inside", "player data");
        } else {
            writeBytes(file, c.bytes);
        }

        Log log;
        FileStore store(file, log);
        EXPECT_EQ(log.errorCount(), 1) << dumpLog(log);
        EXPECT_TRUE(log.contains(file.string())) << dumpLog(log);
        EXPECT_TRUE(store.keys().empty());
        // Loading never touches the file.
        EXPECT_FALSE(fs::exists(dir / "prefs.json.corrupt"));
        if (!c.directory) {
            EXPECT_EQ(readBytes(file), c.bytes);
        }

        store.setInt("fresh", 1);
        // The bad file is moved aside here, on the first save, and that adds no error to the one
        // from loading.
        ASSERT_TRUE(store.save()) << dumpLog(log);
        EXPECT_EQ(log.errorCount(), 1) << dumpLog(log);
        const fs::path aside = dir / "prefs.json.corrupt";
        if (c.directory) {
            EXPECT_EQ(readBytes(aside / "inside"), "player data");
        } else {
            EXPECT_EQ(readBytes(aside), c.bytes);
        }

        Log again;
        FileStore reloaded(file, again);
        EXPECT_EQ(again.errorCount(), 0) << dumpLog(again);
        EXPECT_EQ(reloaded.getInt("fresh"), 1);
        // Once a good file is written, later saves leave the copy alone.
        ASSERT_TRUE(reloaded.save());
        // The prefix also matches numbered copies such as prefs.json.corrupt.1, so a second copy
        // would show up in the count.
        EXPECT_EQ(namesStartingWith(dir.path(), "prefs.json.corrupt").size(), 1u);
    }
}

// The name for the copy is the first free one: .corrupt and .corrupt.1 are taken, so the bad file
// becomes .corrupt.2.
TEST_F(FileStoreTest, OlderCorruptCopyIsNotOverwritten) {
    writeBytes(dir_ / "prefs.json.corrupt", "first bad file");
    writeBytes(dir_ / "prefs.json.corrupt.1", "second bad file");
    writeBytes(file_, "third bad file");
    FileStore store(file_, log_);
    // Nothing was set, yet the save still writes a store and moves the bad file away.
    ASSERT_TRUE(store.save());
    EXPECT_EQ(readBytes(dir_ / "prefs.json.corrupt"), "first bad file");
    EXPECT_EQ(readBytes(dir_ / "prefs.json.corrupt.1"), "second bad file");
    EXPECT_EQ(readBytes(dir_ / "prefs.json.corrupt.2"), "third bad file");
}

TEST_F(FileStoreTest, MissingFileIsAQuietEmptyStoreAndSaveMakesItsFolders) {
    // Neither a nor b exists yet. The load stays silent and leaves making the folders to save().
    const fs::path file = dir_ / "a" / "b" / "prefs.json";
    FileStore store(file, log_);
    EXPECT_TRUE(log_.lines().empty()) << dumpLog(log_);
    EXPECT_TRUE(store.keys().empty());
    store.setString("s", "x");
    ASSERT_TRUE(store.save()) << dumpLog(log_);
    FileStore reloaded(file, log_);
    EXPECT_EQ(reloaded.getString("s"), "x");
    EXPECT_TRUE(log_.lines().empty()) << dumpLog(log_);
}

TEST_F(FileStoreTest, SaveIntoAFolderThatIsAFileFails) {
    writeBytes(dir_ / "blocker", "not a folder");
    Log log;
    FileStore store(dir_ / "blocker" / "prefs.json", log);
    log.clear();  // the load already complained that the folder is unusable
    store.setInt("a", 1);
    // No folder can be made where a plain file stands, so the save fails with one error that names
    // the path and leaves that file as it was.
    EXPECT_FALSE(store.save());
    EXPECT_EQ(log.errorCount(), 1) << dumpLog(log);
    EXPECT_TRUE(log.contains("blocker")) << dumpLog(log);
    EXPECT_EQ(readBytes(dir_ / "blocker"), "not a folder");
}

// Starts from a good saved store and remembers its exact bytes, so that each way of making the
// next save fail can be checked against them.
class FailedSave : public FileStoreTest {
  protected:
    void SetUp() override {
        FileStore old(file_, log_);
        old.setString("s", "old");
        ASSERT_TRUE(old.save());
        oldBytes_ = readBytes(file_);
    }

    // The old store is still there, whole, and no temp file was left behind.
    void expectOldFileIntact() {
        EXPECT_EQ(readBytes(file_), oldBytes_);
        // A log of its own keeps this reread out of the error counts the tests check on log_.
        Log log;
        FileStore reread(file_, log);
        EXPECT_EQ(reread.getString("s"), "old");
        EXPECT_EQ(log.errorCount(), 0);
    }

    std::string oldBytes_;
};

TEST_F(FailedSave, TempPathTakenLeavesOldFileAndRecovers) {
    FileStore store(file_, log_);
    store.setString("s", "new");
    // A directory at the temp path cannot be opened for writing, and with a file in it a plain
    // remove fails as well, so the save has no way past it.
    fs::create_directory(store.tempFile());
    writeBytes(store.tempFile() / "someone else's", "x");

    EXPECT_FALSE(store.save());
    EXPECT_EQ(log_.errorCount(), 1) << dumpLog(log_);
    EXPECT_TRUE(log_.contains(store.tempFile().string())) << dumpLog(log_);
    expectOldFileIntact();
    EXPECT_EQ(readBytes(store.tempFile() / "someone else's"), "x");  // not ours to delete

    fs::remove_all(store.tempFile());
    // The failed save kept the new value in memory, so the same store can try again once the path
    // is free.
    ASSERT_TRUE(store.save());
    FileStore reread(file_, log_);
    EXPECT_EQ(reread.getString("s"), "new");
}

// A write cut short, as on a full disk: the file size limit makes write() fail part way.
TEST_F(FailedSave, ShortWriteLeavesOldFileAndNoTempFile) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The limit and the signal setting apply to a whole process, so a child takes them on. SIGXFSZ
    // would kill it at the limit; ignored, write() reports an error instead. Leaving through _exit
    // skips the fixture's destructors, so the child does not delete the folder the parent still
    // needs.
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit is lowered. The string below is 1048576 bytes, so the write passes
        // 4096 bytes and fails with part of the data already in the temp file.
        limit.rlim_cur = 4096;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
        Log log;
        FileStore store(file_, log);
        store.setString("s", std::string(1 << 20, 'n'));
        // The result travels back as the exit code: 0 means the save failed with exactly one error
        // containing "cannot write".
        const bool saved = store.save();
        ::_exit(saved ? 1 : log.errorCount() == 1 && log.contains("cannot write") ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A child ended by a signal has no exit code to read, so that is ruled out first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: save claimed success, 2: wrong log, 3: no rlimit";
    expectOldFileIntact();
    EXPECT_TRUE(namesStartingWith(dir_.path(), "prefs.json.tmp").empty());
}

TEST_F(FailedSave, ReadOnlyFolderLeavesOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root can write into read-only folders";
    FileStore store(file_, log_);
    store.setString("s", "new");
    // Read and execute still allow listing the folder and opening its files, but no file can be
    // created or renamed in it.
    fs::permissions(dir_.path(), fs::perms::owner_read | fs::perms::owner_exec);
    const bool saved = store.save();
    // Write access comes back before anything is checked, so the folder can be cleaned up whatever
    // the outcome.
    fs::permissions(dir_.path(), fs::perms::owner_all);
    EXPECT_FALSE(saved);
    EXPECT_EQ(log_.errorCount(), 1) << dumpLog(log_);
    expectOldFileIntact();
}

TEST_F(FileStoreTest, TempFilesOfDeadWritersAreSweptOthersKept) {
    // Yields a process id that belongs to no running process. The wait is needed because a child
    // that has exited keeps its id until it is reaped.
    const pid_t dead = ::fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);

    const std::string deadTemp = "prefs.json.tmp." + std::to_string(dead);
    const std::string liveTemp = "prefs.json.tmp.1";  // init never dies
    // Cut off in the middle of a key, like the leftover of a writer that died while saving.
    writeBytes(dir_ / deadTemp, "{\"version\":1,\"val");
    writeBytes(dir_ / liveTemp, "in progress");
    // This name has the right prefix but no process id after it, and the next has a process id but
    // belongs to a different store. Both must stay.
    writeBytes(dir_ / "prefs.json.tmp.notes", "not a temp file of ours");
    writeBytes(dir_ / "other.json.tmp.1", "another store's");

    FileStore store(file_, log_);
    EXPECT_TRUE(log_.lines().empty()) << dumpLog(log_);  // leftovers do not disturb loading
    // Loading leaves the leftovers alone; the sweep comes with the save. It takes the file whose
    // process is gone and keeps the one for process 1, which is still running.
    ASSERT_TRUE(store.save());
    EXPECT_FALSE(fs::exists(dir_ / deadTemp));
    EXPECT_TRUE(fs::exists(dir_ / liveTemp));
    EXPECT_TRUE(fs::exists(dir_ / "prefs.json.tmp.notes"));
    EXPECT_TRUE(fs::exists(dir_ / "other.json.tmp.1"));
    // The store's own temp file must not outlive a successful save either.
    EXPECT_FALSE(fs::exists(store.tempFile()));
}

}  // namespace
