/*
 * Turns the command line into an Options value or one error message. The loop takes one argument
 * at a time, splits or fetches its value, checks it through the small parsers and returns at the
 * first mistake. Rules about options that exclude each other wait until the loop is done, so the
 * order on the command line does not matter.
 */
#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace {

// Accepts digits only, and the whole text must be used: "12x" stops at the x and fails, and a
// number too large for 64 bits fails through ec. out may already be written when this returns
// false, as 12 is here, so read it only on true.
bool parseCount(std::string_view text, uint64_t& out) {
    if (text.empty() || text.front() == '-' || text.front() == '+') return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// from_chars also reads "inf" and "nan", which isfinite turns away. What passes is above 0 and at
// most 86400, so "0.5" and "1e3" are both fine.
bool parseSeconds(std::string_view text, double& out) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out) && out > 0 &&
           out <= Options::kMaxSeconds;
}

// Splits at the first x, so "450x800" gives 450 and 800, while "450x8x0" fails on its second half.
// w and h are written only when both sides pass, and the upper limit keeps both within an int.
bool parseWindowSize(std::string_view text, int& w, int& h) {
    const size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    uint64_t a = 0, b = 0;
    if (!parseCount(text.substr(0, x), a) || !parseCount(text.substr(x + 1), b)) return false;
    if (a == 0 || b == 0 || a > Options::kMaxWindowSide || b > Options::kMaxWindowSide)
        return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

}  // namespace

// The defaults named in this text are typed by hand; change them together with the constants and
// initial values in Options.
const char* usageText() {
    return "usage: gentou [options]\n"
           "  (no options)        open the game in a window\n"
           "  --data-dir DIR      keep the saved game in DIR (default: $XDG_DATA_HOME/gentou)\n"
           "  --headless          run the same game without a window\n"
           "  --frames N          stop after N frames (headless default: 600)\n"
           "  --seconds S         stop after S seconds of game time\n"
           "  --seed N            seed of the game's random numbers (default: 1)\n"
           "  --assets DIR        folder holding Resources/, Scenes/ and Sprites/\n"
           "  --screenshot FILE   save the window as a PNG after the last frame and quit\n"
           "                      (after 60 frames unless --frames says otherwise)\n"
           "  --window WxH        window size (default: fits the screen)\n"
           "  --fullscreen        start in fullscreen (F11 toggles it)\n"
           "  --verbose           print the game's debug lines\n"
           "  --show-names        write each sprite's own name small in its corner (debugging)\n"
           "  --autoplay route    play the routes in data/routes headless: every stage of the "
           "game,\n"
           "                      then the planned game overs; prints each stage's result\n"
           "  --autoplay monkey   tap at random (--seed, --frames, --stage N to play in stage N,\n"
           "                      --stage all in each stage in turn) and report error lines and\n"
           "                      stuck states\n"
           "  --routes DIR        the folder of route files (default: the game's data/routes)\n"
           "  --help              this text\n"
           "In the window: click or tap to touch, Space or Enter for the talk window, F11 for\n"
           "fullscreen.\n";
}

ParsedOptions parseOptions(int argc, const char* const* argv, std::filesystem::path defaultAssets) {
    ParsedOptions r;
    Options& o = r.options;
    o.assets = std::move(defaultAssets);
    for (int i = 1; i < argc; ++i) {
        // A null argument is read as an empty one and ends up as an unknown option.
        const std::string_view arg = argv[i] ? argv[i] : "";
        std::string_view value;
        bool hasValue = false;
        std::string_view name = arg;
        // --name=value is the same as --name value.
        if (const size_t eq = arg.find('=');
            arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        // Fetches the value from after the equals sign or from the next argument. In the second
        // case it moves i on, so the loop does not read the value again as an option. An empty
        // value fails both ways. A single dash passes here: "--seed -1" is refused later by
        // parseCount, with the message that belongs to --seed.
        auto needValue = [&]() -> bool {
            if (hasValue) return !value.empty();
            if (i + 1 >= argc || !argv[i + 1]) return false;
            value = argv[i + 1];
            // Another option is not a value: `--data-dir --headless` is a mistake.
            if (value.empty() || value.starts_with("--")) return false;
            ++i;
            return true;
        };
        // Returns a copy of the result with the message in it; options read before the mistake
        // stay set, so callers must ask ok() first.
        auto fail = [&](std::string message) {
            r.error = std::move(message);
            return r;
        };
        // A new option with a value must be named here as well as in the chain below. Left out, it
        // would be refused when written with an equals sign and get an empty value otherwise.
        const bool takesValue = name == "--data-dir" || name == "--assets" || name == "--frames" ||
                                name == "--seconds" || name == "--seed" || name == "--screenshot" ||
                                name == "--window" || name == "--autoplay" || name == "--routes" ||
                                name == "--stage";
        if (takesValue && !needValue()) return fail(std::string(name) + " needs a value");
        if (!takesValue && hasValue) return fail(std::string(name) + " takes no value");

        // Help does not end the reading, so a mistake further along the line is still reported
        // instead.
        if (name == "--help" || name == "-h") {
            o.help = true;
        } else if (name == "--headless") {
            o.headless = true;
        } else if (name == "--fullscreen") {
            o.fullscreen = true;
        } else if (name == "--verbose") {
            o.verbose = true;
        } else if (name == "--show-names") {
            o.showNames = true;
        } else if (name == "--data-dir") {
            o.dataDir = std::filesystem::path(std::string(value));
        } else if (name == "--assets") {
            o.assets = std::filesystem::path(std::string(value));
        } else if (name == "--screenshot") {
            o.screenshot = std::filesystem::path(std::string(value));
        } else if (name == "--frames") {
            uint64_t n = 0;
            // Zero is refused because the window's run takes 0 frames to mean no limit.
            if (!parseCount(value, n) || n == 0)
                return fail("--frames needs a whole number above 0, not \"" + std::string(value) +
                            "\"");
            o.frames = n;
        } else if (name == "--seconds") {
            double s = 0;
            if (!parseSeconds(value, s))
                return fail("--seconds needs a number of seconds above 0 (at most a day), not \"" +
                            std::string(value) + "\"");
            o.seconds = s;
        } else if (name == "--seed") {
            uint64_t n = 0;
            // Unlike a frame count, a seed of 0 is accepted.
            if (!parseCount(value, n))
                return fail("--seed needs a whole number, not \"" + std::string(value) + "\"");
            o.seed = n;
        } else if (name == "--window") {
            if (!parseWindowSize(value, o.windowWidth, o.windowHeight))
                return fail("--window needs WIDTHxHEIGHT such as 450x800, not \"" +
                            std::string(value) + "\"");
        } else if (name == "--autoplay") {
            if (value != "route" && value != "monkey")
                return fail("--autoplay is \"route\" or \"monkey\", not \"" + std::string(value) +
                            "\"");
            o.autoplay = std::string(value);
        } else if (name == "--routes") {
            o.routes = std::filesystem::path(std::string(value));
        } else if (name == "--stage") {
            uint64_t n = 0;
            // kEveryStage is 0, so a typed 0 is refused below; otherwise it would quietly mean all
            // stages.
            if (value == "all")
                o.stage = Options::kEveryStage;
            else if (!parseCount(value, n) || n < 1 || n > 9)
                return fail("--stage needs a stage number 1 to 9 or \"all\", not \"" +
                            std::string(value) + "\"");
            else
                o.stage = static_cast<int>(n);
        } else {
            return fail("unknown option \"" + std::string(arg) + "\"");
        }
    }
    // Must come before the checks below: with headless set, they also turn away --screenshot,
    // --window, --fullscreen and --show-names for an autoplay run.
    if (!o.autoplay.empty()) o.headless = true;
    // The first rule that matches gives the message, so a line that breaks several of them reports
    // one.
    if (o.autoplay.empty() && (o.routes || o.stage != 1))
        r.error = "--routes and --stage go with --autoplay";
    else if (o.autoplay == "route" && (o.frames || o.seconds))
        r.error =
            "--autoplay route plays each route to its end; --frames and --seconds are for the "
            "monkey";
    else if (o.autoplay == "monkey" && o.seconds)
        r.error = "--autoplay monkey counts --frames, not --seconds";
    else if (o.frames && o.seconds)
        r.error = "--frames and --seconds cannot both be given";
    else if (o.headless && o.screenshot)
        r.error = "--screenshot needs the window; leave out --headless";
    else if (o.headless && (o.windowWidth || o.fullscreen || o.showNames))
        r.error = "--window, --fullscreen and --show-names need the window";
    return r;
}
