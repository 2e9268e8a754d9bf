/*
 * Drives DesktopDevice with a small shell script in place of a real link opener, so a test can see
 * exactly what the child process was given. The script stays alive until the test creates the file
 * it polls for, which lets a test keep several openers running at once. Where a launch is
 * expected, the order is to open the link, release the script, wait for the running count to reach
 * zero and only then read the output. Errors are checked through the Log handed to the device.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/device/DesktopDevice.h"

using platform::DesktopDevice;

namespace {

// A folder with a stand-in opener: a script that writes how many arguments it got and each
// argument on its own line into out.txt, then waits until the test drops a file named "go".
struct OpenerFolder {
    std::filesystem::path root;
    std::filesystem::path opener;
    OpenerFolder() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "gentou-opener-XXXXXX").string();
        // mkdtemp overwrites the XXXXXX in place with the name it picked, so the template has to
        // be a writable string that ends in those six characters.
        root = mkdtemp(tmpl.data());
        opener = root / "opener";
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before it is run. The script gives up by itself after 400 sleeps of 0.05 s, about
        // 20 seconds, so a test that fails before release() leaves no opener behind for long.
        std::ofstream(opener)
            << "#!/bin/sh\n"
               "dir=\"$(dirname \"$0\")\"\n"
               "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } >> "
               "\"$dir/out.txt\"\n"
               "i=0\n"
               "while [ ! -e \"$dir/go\" ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n";
        chmod(opener.c_str(), 0755);
    }
    ~OpenerFolder() { std::filesystem::remove_all(root); }
    std::string output() const {
        std::ifstream in(root / "out.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void release() const { std::ofstream(root / "go"); }
};

// Lets the spawned openers finish; bounded, so a stuck child fails the test instead of hanging it.
bool waitForOpeners(DesktopDevice& device) {
    // 400 rounds of 25 ms give the openers about 10 seconds to finish.
    for (int i = 0; i < 400 && device.runningOpeners() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return device.runningOpeners() == 0;
}

}  // namespace

TEST(DesktopDevice, HandsTheLinkOverAsOneArgumentThatNoShellReads) {
    OpenerFolder f;
    platform::Log log;
    DesktopDevice device(log, f.opener.string());
    // A shell would expand the $(...) and the backquotes and split at the semicolon and the pipe.
    // ${IFS} stands in for a space, so the touch would create a file named pwned, which the checks
    // below look for both next to the script and in the working directory.
    const std::string url = "https://example.com/?q=$(touch${IFS}pwned)&x=`id`;echo|cat";
    ASSERT_TRUE(device.openUrl(url));
    f.release();
    ASSERT_TRUE(waitForOpeners(device));
    // The leading 1 is the script's argument count: the link arrived whole, as a single argument.
    EXPECT_EQ(f.output(), "1\n" + url + "\n");
    EXPECT_FALSE(std::filesystem::exists(f.root / "pwned"));
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_EQ(log.errorCount(), 0);
}

TEST(DesktopDevice, ARefusedLinkStartsNothing) {
    OpenerFolder f;
    platform::Log log;
    DesktopDevice device(log, f.opener.string());
    EXPECT_FALSE(device.openUrl("file:///etc/passwd"));
    EXPECT_FALSE(device.openUrl("--version"));
    EXPECT_EQ(device.runningOpeners(), 0u);
    EXPECT_EQ(f.output(), "");
    EXPECT_EQ(log.errorCount(), 2);
}

TEST(DesktopDevice, AMissingOpenerIsReportedNotFatal) {
    platform::Log log;
    DesktopDevice device(log, "gentou-no-such-opener");
    EXPECT_FALSE(device.openUrl("https://example.com"));
    EXPECT_TRUE(log.contains("gentou-no-such-opener"));
}

TEST(DesktopDevice, RefusesMoreOpenersThanItLetsRunAtOnce) {
    OpenerFolder f;
    platform::Log log;
    DesktopDevice device(log, f.opener.string());
    // The script blocks until release(), so these openers are all still running when the extra
    // link is tried.
    for (size_t i = 0; i < DesktopDevice::kMaxRunningOpeners; ++i)
        EXPECT_TRUE(device.openUrl("https://example.com/" + std::to_string(i)));
    EXPECT_FALSE(device.openUrl("https://example.com/one-too-many"));
    EXPECT_EQ(log.errorCount(), 1);
    f.release();
    ASSERT_TRUE(waitForOpeners(device));
    // The go file is still there, so this opener ends without another release().
    EXPECT_TRUE(device.openUrl("https://example.com/again")) << "finished openers are reaped";
    ASSERT_TRUE(waitForOpeners(device));
}

TEST(DesktopDevice, VibrationGoesToTheBackEndsHandlerIfAny) {
    platform::Log log;
    DesktopDevice device(log);
    device.vibrate();  // no handler: nothing happens
    int shakes = 0;
    device.setVibrationHandler([&] { ++shakes; });
    device.vibrate();
    EXPECT_EQ(shakes, 1);
}
