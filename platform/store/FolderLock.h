#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The lock file inside a held data folder. It stays there between runs: removing it while a
// process holds it would let a second one lock a fresh file of the same name.
inline constexpr std::string_view kLockFileName = "lock";

// One process's hold on a data folder (POSIX only: flock). The lock belongs to the open file, so
// it ends with the process however the process ends: a killed game leaves no stale lock behind.
// Two holds of one folder exclude each other within one process too.
class FolderLock {
  public:
    enum class Result {
        Held,    // this object holds the folder
        InUse,   // another hold has it; nothing in the folder was changed
        Failed,  // the folder cannot be made, locked or written
    };

    FolderLock() = default;
    ~FolderLock() { release(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    FolderLock(FolderLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FolderLock& operator=(FolderLock&& other) noexcept;

    // Creates the folder if needed, takes the lock without waiting, then checks that a file can
    // be created in the folder (the store's saves do that). Anything but Held leaves this object
    // holding nothing and sets `error` to a sentence naming the folder and the reason.
    Result take(const std::filesystem::path& dir, std::string& error);
    bool held() const { return fd_ >= 0; }
    void release();

  private:
    int fd_ = -1;
};

}  // namespace platform
