/*
 * Feeds made-up command lines to parseOptions in this process and checks the options or the error
 * text that comes back; no game is started. A local helper turns a list of strings into the
 * argument array, with a fixed default assets folder. The first tests cover accepted lines:
 * defaults, both ways to write a value, and the autoplay modes. The last runs a table of refused
 * lines, each paired with words its error must contain.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Options.h"

namespace {

// The list is taken by value and outlives the call, so the c_str() pointers in argv stay valid
// while the parser reads them. The program name fills argv[0], so parse({}) passes a count of 1.
// No null pointer ends the array; the parser is bounded by the count.
ParsedOptions parse(std::vector<std::string> args) {
    std::vector<const char*> argv{"gentou"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    return parseOptions(static_cast<int>(argv.size()), argv.data(), "default-assets");
}

}  // namespace

TEST(Options, NoOptionsOpenTheWindowWithTheDefaults) {
    const ParsedOptions p = parse({});
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_FALSE(p.options.headless);
    EXPECT_EQ(p.options.assets, "default-assets");
    // An option that was not given stays unset instead of holding a made-up value, so the caller
    // can tell "no limit asked for" from a number.
    EXPECT_FALSE(p.options.dataDir);
    EXPECT_FALSE(p.options.frames);
    EXPECT_EQ(p.options.seed, 1u);
    EXPECT_FALSE(p.options.showNames) << "no sprite name is drawn unless asked";
}

TEST(Options, ReadsEveryOptionInBothSpellings) {
    // A value may be the next argument or follow an equals sign. This line mixes both, so each
    // form must consume exactly its own value for the options after it to be read correctly.
    const ParsedOptions p = parse({"--headless", "--data-dir", "/tmp/saves", "--frames=120",
                                   "--seed", "42", "--assets=/srv/assets", "--verbose"});
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_TRUE(p.options.headless);
    EXPECT_EQ(p.options.dataDir, "/tmp/saves");
    EXPECT_EQ(p.options.frames, 120u);
    EXPECT_EQ(p.options.seed, 42u);
    EXPECT_EQ(p.options.assets, "/srv/assets");
    EXPECT_TRUE(p.options.verbose);

    // The window options need a line of their own, because --headless refuses --screenshot,
    // --fullscreen and --show-names.
    const ParsedOptions w = parse({"--screenshot", "title.png", "--window", "450x800",
                                   "--fullscreen", "--seconds", "2.5", "--show-names"});
    ASSERT_TRUE(w.ok()) << w.error;
    EXPECT_EQ(w.options.screenshot, "title.png");
    EXPECT_EQ(w.options.windowWidth, 450);
    EXPECT_EQ(w.options.windowHeight, 800);
    EXPECT_TRUE(w.options.fullscreen);
    EXPECT_TRUE(w.options.showNames);
    EXPECT_DOUBLE_EQ(*w.options.seconds, 2.5);
    EXPECT_TRUE(parse({"--help"}).options.help);
    EXPECT_NE(std::string(usageText()).find("--show-names"), std::string::npos);
}

TEST(Options, AutoplayRunsHeadlessWithItsOwnOptions) {
    const ParsedOptions m =
        parse({"--autoplay", "monkey", "--stage=2", "--seed", "7", "--frames", "900"});
    ASSERT_TRUE(m.ok()) << m.error;
    EXPECT_EQ(m.options.autoplay, "monkey");
    // --headless was not passed here; choosing an autoplay mode turns it on.
    EXPECT_TRUE(m.options.headless);
    EXPECT_EQ(m.options.stage, 2);
    EXPECT_EQ(m.options.seed, 7u);
    EXPECT_EQ(m.options.frames, 900u);
    const ParsedOptions all = parse({"--autoplay", "monkey", "--stage", "all"});
    ASSERT_TRUE(all.ok()) << all.error;
    // "all" is stored in the same field as a stage number, as the special value kEveryStage.
    EXPECT_EQ(all.options.stage, Options::kEveryStage);
    const ParsedOptions r =
        parse({"--autoplay", "route", "--routes", "/srv/routes", "--data-dir", "/tmp/d"});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.options.routes, "/srv/routes");
    EXPECT_EQ(r.options.dataDir, "/tmp/d");
}

TEST(Options, RefusesWhatItCannotUseAndSaysWhich) {
    struct Case {
        std::vector<std::string> args;
        std::string mentions;
    };
    // Numbers must be used up to the last character, so "12abc" fails although it starts with 12,
    // and the 23-digit count is beyond 64 bits. "nan" needs its own row because every ordering
    // comparison with it is false, which can slip past a simple range test. "--data-dir
    // --headless" must not take the next option as a folder name. The later rows hold options that
    // are fine alone but clash, or that lack the mode they belong to.
    const Case cases[] = {
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "0"}, "--frames"},
        {{"--frames", "-5"}, "--frames"},
        {{"--frames", "12abc"}, "12abc"},
        {{"--frames", "99999999999999999999999"}, "--frames"},
        {{"--seconds", "nan"}, "--seconds"},
        {{"--seconds", "inf"}, "--seconds"},
        {{"--seconds", "0"}, "--seconds"},
        {{"--seconds", "1e9"}, "--seconds"},
        {{"--seed", "-1"}, "--seed"},
        {{"--data-dir"}, "--data-dir needs a value"},
        {{"--data-dir", "--headless"}, "--data-dir needs a value"},
        {{"--data-dir="}, "--data-dir needs a value"},
        {{"--window", "800"}, "--window"},
        {{"--window", "0x600"}, "--window"},
        {{"--window", "100000x600"}, "--window"},
        {{"--headless=yes"}, "takes no value"},
        {{"--frames", "5", "--seconds", "1"}, "cannot both"},
        {{"--headless", "--screenshot", "a.png"}, "--screenshot"},
        {{"--headless", "--fullscreen"}, "need the window"},
        {{"--headless", "--show-names"}, "need the window"},
        {{"--show-names=yes"}, "takes no value"},
        {{"--autoplay", "dance"}, "--autoplay is"},
        {{"--autoplay", "monkey", "--stage", "10"}, "--stage"},
        {{"--autoplay", "monkey", "--stage", "0"}, "--stage"},
        {{"--stage", "2"}, "go with --autoplay"},
        {{"--routes", "here"}, "go with --autoplay"},
        {{"--autoplay", "route", "--frames", "5"}, "plays each route to its end"},
        {{"--autoplay", "monkey", "--seconds", "5"}, "counts --frames"},
        {{"--colour"}, "unknown option \"--colour\""},
        {{"title.png"}, "unknown option"},
    };
    for (const Case& c : cases) {
        const ParsedOptions p = parse(c.args);
        std::string line;
        // The whole command line goes into the failure text, since the rows have no names. The
        // checks do not stop the loop, so one run shows every row that fails.
        for (const auto& a : c.args) line += a + " ";
        EXPECT_FALSE(p.ok()) << line;
        EXPECT_NE(p.error.find(c.mentions), std::string::npos) << line << "-> " << p.error;
    }
}
