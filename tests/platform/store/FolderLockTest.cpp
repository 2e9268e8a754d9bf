/*
 * Checks one-holder locking of a save folder against the real file system, within one process and
 * across processes. Each test works in its own temporary folder and judges a take by its Result
 * and, where it is refused, by the text left in the error string. The cross-process tests start
 * real children, so they depend on the order of pipe, signal and wait calls. The remaining tests
 * put something unusable at the folder or lock file path and expect a refusal with the system's
 * reason.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "TempDir.h"
#include "platform/store/FolderLock.h"

extern char** environ;

namespace fs = std::filesystem;
using platform::FolderLock;
using Result = FolderLock::Result;
using storetest::TempDir;

namespace {

// Puts a space after each name, so a folder holding one entry gives that name plus " ". Directory
// order is unspecified, so comparing the result exactly suits a single entry.
std::string names(const fs::path& dir) {
    std::string out;
    for (const auto& e : fs::directory_iterator(dir)) out += e.path().filename().string() + " ";
    return out;
}

}  // namespace

TEST(FolderLock, MakesTheFolderAndHoldsItUntilReleased) {
    TempDir tmp;
    const fs::path dir = tmp / "a" / "b";
    FolderLock first;
    std::string error;
    ASSERT_EQ(first.take(dir, error), Result::Held) << error;
    EXPECT_TRUE(first.held());
    EXPECT_EQ(names(dir), std::string(platform::kLockFileName) + " ")
        << "the write check leaves nothing behind";
    EXPECT_EQ(storetest::readBytes(dir / std::string(platform::kLockFileName)),
              std::to_string(::getpid()) + "\n");

    // A second hold in the same process is refused as well: it would save over the first.
    FolderLock second;
    EXPECT_EQ(second.take(dir, error), Result::InUse);
    EXPECT_FALSE(second.held());
    EXPECT_NE(error.find("'" + dir.string() + "'"), std::string::npos) << error;
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
    EXPECT_NE(error.find("pid " + std::to_string(::getpid())), std::string::npos) << error;

    FolderLock moved = std::move(first);
    // Reading the moved-from object is intended: it must report that it holds nothing, or two
    // objects would claim one hold.
    EXPECT_FALSE(first.held());
    EXPECT_EQ(second.take(dir, error), Result::InUse) << "the hold moved with the object";
    moved.release();
    EXPECT_EQ(second.take(dir, error), Result::Held) << error;
    EXPECT_TRUE(fs::exists(dir / std::string(platform::kLockFileName)))
        << "the lock file stays for the next holder";
}

TEST(FolderLock, AKilledHolderLeavesNoStaleLock) {
    TempDir tmp;
    // The child reports through this pipe once its take has finished, so the parent cannot try the
    // folder too early.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FolderLock lock;
        std::string error;
        const char ok = lock.take(tmp.path(), error) == Result::Held ? 'y' : 'n';
        [[maybe_unused]] const ssize_t n = ::write(ready[1], &ok, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    // The parent's write end is closed by now, so if the child dies before writing, the read
    // returns 0 and the assertion fails instead of waiting forever.
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(ok, 'y');

    FolderLock lock;
    std::string error;
    EXPECT_EQ(lock.take(tmp.path(), error), Result::InUse);
    EXPECT_NE(error.find("pid " + std::to_string(child)), std::string::npos) << error;
    ::kill(child, SIGKILL);
    // SIGKILL is only sent by kill; waiting for the child makes sure it has ended and its
    // descriptors are closed before the folder is taken again.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    EXPECT_EQ(lock.take(tmp.path(), error), Result::Held) << error;
}

TEST(FolderLock, AProgramStartedByTheHolderDoesNotKeepTheFolder) {
    TempDir tmp;
    FolderLock lock;
    std::string error;
    ASSERT_EQ(lock.take(tmp.path(), error), Result::Held) << error;
    const char* argv[] = {"sleep", "30", nullptr};
    pid_t child = 0;
    // With no file actions given, the program inherits every descriptor not marked close-on-exec.
    // It sleeps past the end of the checks, so a leaked lock descriptor would still be open at the
    // next take.
    ASSERT_EQ(::posix_spawnp(&child, "sleep", nullptr, nullptr, const_cast<char**>(argv), environ),
              0);
    lock.release();
    FolderLock next;
    EXPECT_EQ(next.take(tmp.path(), error), Result::Held) << error;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

TEST(FolderLock, AFolderThatCannotBeWrittenIsRefusedWithTheFolderAndTheReason) {
    TempDir tmp;
    storetest::writeBytes(tmp / "file", "x");
    fs::create_directories(tmp / "lockIsAFolder" / std::string(platform::kLockFileName));
    const struct {
        fs::path dir;
        const char* reason;
    } cases[] = {
        {tmp / "file" / "saves", "Not a directory"},
        {tmp / "file", "Not a directory"},
        {tmp / "lockIsAFolder", "Is a directory"},
    };
    // The three cases fail at different places: a parent that is a file, a folder path that is a
    // file, and a lock file path that is a folder.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir.string());
        FolderLock lock;
        std::string error;
        EXPECT_EQ(lock.take(c.dir, error), Result::Failed);
        EXPECT_FALSE(lock.held());
        EXPECT_NE(error.find("'" + c.dir.string() + "'"), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    EXPECT_EQ(storetest::readBytes(tmp / "file"), "x");
}

TEST(FolderLock, AFifoInTheLockFilesPlaceIsRefusedWithoutWaiting) {
    TempDir tmp;
    // Opening one end of a FIFO can block until the other end is opened, so a take that waited
    // would hang here.
    ASSERT_EQ(::mkfifo((tmp / std::string(platform::kLockFileName)).c_str(), 0600), 0);
    FolderLock lock;
    std::string error;
    EXPECT_EQ(lock.take(tmp.path(), error), Result::Failed);
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

TEST(FolderLock, AReadOnlyFolderIsRefusedEvenWithItsLockFileInPlace) {
    if (::geteuid() == 0) GTEST_SKIP() << "root can write into read-only folders";
    TempDir tmp;
    const fs::path dir = tmp / "saves";
    {
        // This lock ends with the block but its file stays, so the later refusal must come from
        // the folder's permissions.
        FolderLock earlier;
        std::string error;
        ASSERT_EQ(earlier.take(dir, error), Result::Held) << error;
    }
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    FolderLock lock;
    std::string error;
    const Result r = lock.take(dir, error);
    // Write access returns before the checks because TempDir must be able to delete the lock file
    // inside.
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_EQ(r, Result::Failed);
    EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
}
