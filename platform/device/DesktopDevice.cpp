/*
 * Opens a URL by spawning an external opener program with the URL as its one argument. The pids of
 * started openers stay in a list, which is polled without blocking and limits how many run at
 * once.
 */
#include "platform/device/DesktopDevice.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace platform {

DesktopDevice::DesktopDevice(Log& log, std::string opener)
    : Device(log), opener_(std::move(opener)) {}

DesktopDevice::~DesktopDevice() {
    // Openers still running are not waited for, so shutdown never hangs on one.
    reapFinished();
}

void DesktopDevice::vibrate() {
    if (vibrationHandler_) vibrationHandler_();
}

size_t DesktopDevice::runningOpeners() {
    reapFinished();
    return children_.size();
}

void DesktopDevice::reapFinished() {
    std::erase_if(children_, [](pid_t pid) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        // With WNOHANG a running child gives 0 and stays listed; ECHILD means there is nothing
        // left to wait for, so the pid goes too.
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

bool DesktopDevice::openCheckedUrl(const std::string& url) {
    reapFinished();
    if (children_.size() >= kMaxRunningOpeners) {
        log().error("openUrl: " + std::to_string(children_.size()) +
                    " openers are still running; try again once the browser has opened");
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The opener must not read the game's terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    // argv takes non-const char pointers, hence the local copies.
    std::string program = opener_;
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, so rc, not errno, is reported.
    if (rc != 0) {
        log().error("openUrl: cannot start \"" + opener_ + "\": " + std::strerror(rc));
        return false;
    }
    children_.push_back(pid);
    return true;
}

}  // namespace platform
