/*
 * Pins down which links may be opened: http, https and mailto, with the scheme in either letter
 * case, something after it, and no spaces, control bytes or non-ASCII bytes. It also covers the
 * escaped and shortened form of a link used in log lines, and a recording device that keeps only
 * links passing the same check.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/backend/headless/RecordingDevice.h"
#include "platform/device/UrlPolicy.h"

using platform::UrlPolicy;

TEST(UrlPolicy, OpensOnlyWebAndMailLinks) {
    const std::string allowed[] = {
        "https://play.google.com/store/apps/details?id=a.b.c",
        "http://example.com",
        "HTTPS://EXAMPLE.COM/Path",
        "mailto:someone@example.com",
        "https://example.com/?q=$(id)&x=`id`;echo|cat",  // harmless: no shell ever sees it
    };
    for (const auto& url : allowed) EXPECT_TRUE(UrlPolicy::isAllowed(url)) << url;

    // The length 22 keeps the embedded NUL: 20 characters of prefix, the NUL and the x. Without it
    // the string would end at the NUL and be an ordinary link. The last entry is 20 characters
    // over kMaxLength.
    const std::string refused[] = {
        "",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "ftp://example.com",
        "intent://scan/#Intent;end",
        "--help",
        "example.com",
        "https://",
        "http:///etc/passwd",
        "http:/example.com",
        "mailto:",
        "https://example.com/a b",
        "https://example.com/\tx",
        "https://example.com/\nx",
        std::string("https://example.com/\0x", 22),
        "https://example.com/\x7f",
        "https://ex\xc3\xa4mple.com",
        "https://example.com/" + std::string(UrlPolicy::kMaxLength, 'a'),
    };
    for (const auto& url : refused)
        EXPECT_FALSE(UrlPolicy::isAllowed(url)) << UrlPolicy::printable(url);
}

// A newline is byte 0x0A and comes out as the four characters \x0A, so one link cannot spread over
// two log lines.
TEST(UrlPolicy, LogLinesShowUnprintableBytesEscapedAndLongLinksCut) {
    EXPECT_EQ(UrlPolicy::printable("https://a\nb"), "https://a\\x0Ab");
    const std::string shown = UrlPolicy::printable(std::string(5000, 'x'));
    EXPECT_LT(shown.size(), 200u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
}

TEST(RecordingDevice, RecordsVibrationsAndOnlyTheLinksThatPassTheCheck) {
    platform::Log log;
    platform::headless::RecordingDevice device(log);
    device.vibrate();
    device.vibrate();
    EXPECT_TRUE(device.openUrl("https://example.com/store"));
    EXPECT_FALSE(device.openUrl("file:///etc/passwd"));
    EXPECT_FALSE(device.openUrl(""));
    EXPECT_EQ(device.vibrations(), 2);
    EXPECT_EQ(device.openedUrls(), (std::vector<std::string>{"https://example.com/store"}));
    // The empty link counts as an error too, hence two.
    EXPECT_EQ(log.errorCount(), 2);
    EXPECT_TRUE(log.contains("file:///etc/passwd"));
}
