/*
 * Turns a route text into a list of steps and plays them against a running world. Parsing checks
 * the form of each line up front, so the player can rely on the fields a verb needs. Playing goes
 * step by step: a step hands the runner a condition, the runner advances the game until it holds
 * or time runs out, and the first failure ends the route with a message that names its line. The
 * conditions do the tapping themselves, so a tap is tried again as the game moves on.
 */
#include "tools/autoplay/Route.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/core/World.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/UiCamera.h"
#include "platform/ui/UiTestSupport.h"

namespace autoplay {

namespace {

constexpr std::string_view kTalkWindow = "UI Root/TalkCommon";
constexpr std::string_view kTalkTap = "UI Root/TalkCommon/Tap";
constexpr std::string_view kCardClose = "UI Root/BatuButton";
constexpr double kTalkGoneSeconds = 1.0;

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    // The carriage return goes too, since lines are split at the line feed alone and files may
    // have Windows line ends.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool activeObject(platform::World& world, std::string_view path) {
    return world.find(std::string(path)) != nullptr;
}

}  // namespace

// On failure the route keeps its new name and the steps before the bad line, so use it only when
// this returns true.
bool parseRoute(std::string_view name, std::string_view text, Route& route, std::string& error) {
    route.name = std::string(name);
    route.steps.clear();
    int lineNo = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a line feed. Without this case npos + 1 would wrap to 0 and the
        // same text would be parsed without end.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNo;
        // Cuts at the first '#' wherever it stands, so a name in a route cannot contain one.
        if (const size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        line = trim(line);
        if (line.empty()) continue;
        const size_t space = line.find(' ');
        RouteStep step;
        step.line = lineNo;
        step.verb = std::string(line.substr(0, space));
        const std::string_view rest =
            space == std::string_view::npos ? std::string_view() : trim(line.substr(space));
        const auto fail = [&](const std::string& why) {
            error = std::string(name) + ":" + std::to_string(lineNo) + ": " + why;
            return false;
        };
        if (step.verb == "talk") {
            if (!rest.empty()) return fail("talk takes nothing");
        } else if (step.verb == "tap" || step.verb == "scene" || step.verb == "mark") {
            if (rest.empty()) return fail(step.verb + " needs a name");
            step.target = std::string(rest);
        } else if (step.verb == "read") {
            // Searches from the right so that an object name may itself contain the word: "A until
            // B until Game" taps "A until B" until Game. The 7 below is the length of " until ".
            const size_t at = rest.rfind(" until ");
            if (at == std::string_view::npos) return fail("read needs 'OBJECT until SCENE'");
            step.target = std::string(trim(rest.substr(0, at)));
            step.until = std::string(trim(rest.substr(at + 7)));
            if (step.target.empty() || step.until.empty())
                return fail("read needs 'OBJECT until SCENE'");
        } else if (step.verb == "wait") {
            // strtod needs a terminated string, which a view into the text is not.
            const std::string value(rest);
            char* endp = nullptr;
            step.seconds = std::strtod(value.c_str(), &endp);
            // Written as !(x >= 0) so that "nan" is refused as well. The endp test catches
            // trailing text, as in "2.5s".
            if (value.empty() || *endp != '\0' || !(step.seconds >= 0) || step.seconds > 3600)
                return fail("wait needs seconds (0 to 3600)");
        } else {
            return fail("unknown step \"" + step.verb + "\"");
        }
        route.steps.push_back(std::move(step));
    }
    return true;
}

bool loadRoute(const std::string& path, Route& route, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    // An empty file gives an empty text, which parses as a route without steps.
    text << in.rdbuf();
    return parseRoute(path, text.str(), route, error);
}

RoutePlayer::RoutePlayer(platform::World& world, platform::headless::HeadlessRunner& runner)
    : world_(world), run_(runner) {}

// Taps the object only when a player could: its collider's centre is on the canvas and nothing
// lies over it (a tap now would otherwise press whatever covers it). No frame passes otherwise.
bool RoutePlayer::tapIfFree(std::string_view path) {
    platform::SceneObject* o = world_.find(path);
    auto* collider = o ? o->getComponent<platform::BoxCollider>() : nullptr;
    // A null collider covers both a missing object and one without a BoxCollider.
    if (!collider || !platform::isTappable(world_, *collider)) return false;
    if (onTap)
        if (const platform::UiCamera* camera = platform::findUiCamera(world_))
            onTap(*o, camera->worldToScreen(collider->worldCenter()));
    return platform::tapObject(world_, o, run_.frameTime());
}

bool RoutePlayer::tapWhenTappable(std::string_view target, double seconds) {
    const std::string path(target);
    // The condition itself makes the tap, so waiting ends with the first one that goes through.
    return run_.until([&] { return tapIfFree(path); }, seconds);
}

bool RoutePlayer::untilScene(std::string_view scene, double seconds) {
    if (world_.sceneName() == scene) return true;
    const bool ok = run_.until([&] { return world_.sceneName() == scene; }, seconds);
    // Lets the new scene run one frame before the next step looks for its objects. When the scene
    // was already loaded, no frame is spent.
    if (ok) run_.frame();
    return ok;
}

bool RoutePlayer::readTalk(double seconds) {
    if (!activeObject(world_, kTalkWindow)) return false;
    // Lives outside the condition so that it adds up over frames. If the window is gone for 0.5 s
    // and comes back, the count restarts at 0 and the talk is still being read.
    double goneFor = 0;
    return run_.until(
        [&] {
            if (activeObject(world_, kTalkWindow)) {
                goneFor = 0;
                // A card handed out in the middle of a talk is read and closed before it goes on.
                if (!tapIfFree(kCardClose)) tapIfFree(kTalkTap);
                return false;
            }
            goneFor += run_.frameTime();
            return goneFor >= kTalkGoneSeconds;
        },
        seconds);
}

bool RoutePlayer::play(const Route& route, std::string& error, std::string_view from) {
    bool started = from.empty();
    for (const RouteStep& step : route.steps) {
        if (!started) {
            // The mark itself is skipped along with what precedes it: neither onMark nor onStep is
            // called for it.
            started = step.verb == "mark" && step.target == from;
            continue;
        }
        bool ok = true;
        std::string what;
        if (step.verb == "tap") {
            ok = tapWhenTappable(step.target);
            what = "\"" + step.target + "\" could not be tapped";
        } else if (step.verb == "talk") {
            ok = readTalk();
            what = "no talk on screen, or it did not end";
        } else if (step.verb == "scene") {
            ok = untilScene(step.target);
            // Built after the wait, so it names the scene that was loaded when time ran out.
            what = "the scene did not load (now \"" + world_.sceneName() + "\")";
        } else if (step.verb == "read") {
            ok = run_.until(
                [&] {
                    // Checked before tapping, so that no tap lands in the scene the step waits
                    // for.
                    if (world_.sceneName() == step.until) return true;
                    tapIfFree(step.target);
                    return false;
                },
                kTalkTimeout);
            if (ok) run_.frame();
            what = "\"" + step.until + "\" was not reached";
        } else if (step.verb == "wait") {
            // The condition never holds, so running out of time is the normal end here and the
            // result is ignored.
            run_.until([] { return false; }, step.seconds);
        } else if (step.verb == "mark") {
            ok = !onMark || onMark(step.target);
            what = "stopped at the mark";
        }
        if (!ok) {
            // Gives, for example, route.txt:4: tap SearchButton: "SearchButton" could not be
            // tapped.
            error = route.name + ":" + std::to_string(step.line) + ": " + step.verb +
                    (step.target.empty() ? "" : " " + step.target) + ": " + what;
            return false;
        }
        if (onStep) onStep(step);
    }
    // The loop ran out without meeting the mark, so no step was played.
    if (!started) {
        error = route.name + ": no mark \"" + std::string(from) + "\"";
        return false;
    }
    return true;
}

}  // namespace autoplay
