// A writer saving in a tight loop is killed with SIGKILL at random moments. Whatever moment the
// kill lands on, the file must load cleanly and hold one consistent snapshot.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "TempDir.h"
#include "platform/store/FileStore.h"

namespace {

namespace fs = std::filesystem;
using platform::FileStore;
using platform::Log;

// What the writer stores alongside n. Its length swings between 0 and 3 KB so a torn write
// cannot pass for a whole one.
std::string payload(int n) {
    std::string s = std::to_string(n) + ":";
    const int len = static_cast<int>((static_cast<unsigned>(n) * 2654435761u) % 3000u);
    for (int k = 0; k < len; ++k) s += static_cast<char>('a' + (n + k) % 26);
    if (n % 4 == 0) s += "アリス";
    return s;
}

[[noreturn]] void runWriter(const fs::path& file) {
    Log log;
    FileStore store(file, log);
    if (log.errorCount() != 0) ::_exit(10);
    int n = store.getInt("n");
    for (;;) {
        ++n;
        store.setInt("n", n);
        store.setString("s", payload(n));
        store.setFloat("f", static_cast<float>(n) * 0.25f);
        // The set of keys changes too, not only the values.
        if (n % 3 == 0)
            store.deleteKey("odd");
        else
            store.setInt("odd", n);
        if (!store.save()) ::_exit(11);
    }
}

TEST(FileStoreKill, KilledWriterLeavesOldOrNewStoreNeverATornOne) {
    storetest::TempDir dir;
    const fs::path file = dir / "prefs.json";
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayUs(0, 20000);

    int lastN = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) runWriter(file);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "writer stopped by itself, exit code " << WEXITSTATUS(status);

        // At most the temp file of the writer just killed; earlier ones were swept.
        EXPECT_LE(storetest::namesStartingWith(dir.path(), "prefs.json.tmp.").size(), 1u);
        EXPECT_TRUE(storetest::namesStartingWith(dir.path(), "prefs.json.corrupt").empty());

        Log log;
        FileStore check(file, log);
        ASSERT_EQ(log.errorCount(), 0) << log.lines().front().text;
        const int n = check.getInt("n");
        EXPECT_GE(n, lastN);
        if (n > 0) {
            EXPECT_EQ(check.getString("s"), payload(n)) << "n = " << n;
            EXPECT_EQ(check.getFloat("f"), static_cast<float>(n) * 0.25f);
            EXPECT_EQ(check.hasKey("odd"), n % 3 != 0);
            if (n % 3 != 0) {
                EXPECT_EQ(check.getInt("odd"), n);
            }
        }
        lastN = n;
    }
    EXPECT_GT(lastN, 0) << "the writer never finished a save, so nothing was tested";

    Log log;
    FileStore last(file, log);
    ASSERT_TRUE(last.save());
    EXPECT_TRUE(storetest::namesStartingWith(dir.path(), "prefs.json.tmp.").empty());
}

}  // namespace
