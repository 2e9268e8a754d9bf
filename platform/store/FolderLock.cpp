#include "platform/store/FolderLock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace platform {

namespace fs = std::filesystem;

namespace {

std::string quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

// The pid the holder wrote into the lock file, or 0 when it cannot be read or is not running.
pid_t holderOf(int fd) {
    char buf[32];
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    if (n <= 0) return 0;
    long pid = 0;
    const auto [end, ec] = std::from_chars(buf, buf + n, pid);
    if (ec != std::errc() || pid <= 0 || pid > 0x3fffffff) return 0;
    // The number of a holder that died stays in the file until the next one writes its own.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return 0;
    return static_cast<pid_t>(pid);
}

// Empty when a file can be created and removed in `dir` (what a save's rename needs), else why
// not. Root passes permission checks, but not a read-only file system. Called under the lock, so
// one name serves: a probe left by a killed holder is reused by the next.
std::string probeWrite(const fs::path& dir) {
    const fs::path probe = dir / (std::string(kLockFileName) + ".probe");
    const int fd =
        ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    if (::unlink(probe.c_str()) != 0) return std::strerror(errno);
    return {};
}

}  // namespace

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void FolderLock::release() {
    if (fd_ < 0) return;
    ::close(fd_);  // closing the only descriptor of the open file drops the lock
    fd_ = -1;
}

FolderLock::Result FolderLock::take(const fs::path& dir, std::string& error) {
    release();
    const fs::path folder = dir.empty() ? fs::path(".") : dir;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot create data folder " + quoted(folder) + ": " + ec.message();
        return Result::Failed;
    }

    const fs::path file = folder / kLockFileName;
    // O_NONBLOCK: a FIFO in the lock file's place must not hang the start. O_CLOEXEC: a program
    // the game starts (the browser for a link) must not keep the folder held after the game.
    const int fd =
        ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write to data folder " + quoted(folder) + ": cannot open " + quoted(file) +
                ": " + std::strerror(errno);
        return Result::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = "cannot use data folder " + quoted(folder) + ": " + quoted(file) +
                " is not a regular file";
        return Result::Failed;
    }

    int rc = 0;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int err = errno;
        if (err == EWOULDBLOCK) {
            const pid_t holder = holderOf(fd);
            ::close(fd);
            error = "data folder " + quoted(folder) + " is in use by another process" +
                    (holder ? " (pid " + std::to_string(holder) + ")" : std::string()) +
                    ": only one game at a time may use it";
            return Result::InUse;
        }
        ::close(fd);
        error = "cannot lock data folder " + quoted(folder) + ": " + std::strerror(err);
        return Result::Failed;
    }

    if (const std::string why = probeWrite(folder); !why.empty()) {
        ::close(fd);
        error = "cannot write to data folder " + quoted(folder) + ": " + why;
        return Result::Failed;
    }

    // Who holds it, for the message a second process prints. Only a help: a failure is harmless.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t n = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    fd_ = fd;
    return Result::Held;
}

}  // namespace platform
