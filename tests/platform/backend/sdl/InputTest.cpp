/*
 * Drives the SDL backend with made-up events and checks what reaches the game. A test queues input
 * with the backend's push calls, runs frames so that it is handled, then reads the counters of its
 * Probe components and the state of backend, camera and world. Nothing is expected of an event
 * before a frame has run, and counters add up over a test, so later expectations include earlier
 * taps. Places are given in canvas units and turned into window pixels with `t.screen` before they
 * are pushed, apart from a few given directly in pixels.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "SdlTestWorld.h"
#include "platform/backend/sdl/SdlInput.h"
#include "platform/ui/BoxCollider.h"

using namespace platform;
using platform::sdl::Key;
using platform::sdl::KeyMotion;
using platform::sdl::SdlBackend;
using platform::sdl::WindowChange;
using sdltest::Probe;
using sdltest::SdlWorld;

namespace {

// A sprite with a collider of its size and a probe.
Probe* button(SdlWorld& t, const std::string& name, int depth, Vec3 at, Vec3 size = {200, 100}) {
    // The name serves as both object name and sprite name. The collider takes the sprite's size,
    // so what can be hit matches what is drawn, and the returned probe counts what arrives there.
    SceneObject* o = t.sprite(name, name, depth, at, size);
    o->addComponent<BoxCollider>()->setSize(size);
    return o->addComponent<Probe>();
}

// Longer than a hand takes to let go of a key and press it again: not the window system's
// auto-repeat.
void pauseBetweenPresses() {
    // The wait is real time, not frames. At twice `kRepeatPairMs`, a release before it and a press
    // after it are too far apart to be taken for a repeat pair.
    std::this_thread::sleep_for(
        std::chrono::milliseconds(platform::sdl::SdlInput::kRepeatPairMs * 2));
}

}  // namespace

TEST(SdlInput, AClickTapsTheTopmostColliderUnderThePointer) {
    SdlWorld t;
    ASSERT_BACKEND(t);
    Probe* under = button(t, "Under", 5, {0, 0});
    Probe* over = button(t, "Over", 9, {50, 0});
    Probe* aside = button(t, "Aside", 1, {0, -400});
    t.frames(1);

    // Over spans x -50 to 150 and Under -100 to 100, so x 40 lies in both and depth decides: 9
    // beats 5.
    const Vec3 shared = t.screen({40, 0});
    t.backend->pushClick(shared.x, shared.y);
    t.frames(1);
    EXPECT_EQ(over->clicks, 1);
    EXPECT_EQ(under->clicks, 0) << "the higher depth takes the tap";

    // x -80 is left of Over's edge at -50, so Under alone is hit. Aside has the lowest depth but
    // nothing covers it. Both clicks are queued for the same frame, and each must reach its own
    // collider.
    const Vec3 alone = t.screen({-80, 0});
    t.backend->pushClick(alone.x, alone.y);
    const Vec3 low = t.screen({0, -400});
    t.backend->pushClick(low.x, low.y);
    t.frames(1);
    EXPECT_EQ(under->clicks, 1);
    EXPECT_EQ(aside->clicks, 1);
    EXPECT_EQ(over->clicks, 1);
}

TEST(SdlInput, ADragOrAnotherButtonIsNoTapAndThePointerHovers) {
    SdlWorld t;
    ASSERT_BACKEND(t);
    Probe* b = button(t, "Button", 1, {0, 0}, {400, 400});
    t.frames(1);
    const Vec3 c = t.screen({0, 0});
    t.backend->pushClick(c.x, c.y);
    t.frames(1);
    // A plain click has to work first; otherwise the unchanged count after the drag would prove
    // nothing.
    ASSERT_EQ(b->clicks, 1);
    // Pressed on the button, released well away on it: the player changed their mind.
    t.backend->pushDrag(c.x - 60, c.y, c.x + 60, c.y);
    // Queued together with the 120-pixel drag: if either counted as a tap, the total below would
    // be more than 1.
    t.backend->pushClick(c.x, c.y, platform::sdl::MouseButton::Right);
    t.frames(1);
    EXPECT_EQ(b->clicks, 1);
    // A hand that shakes a little still taps.
    t.backend->pushDrag(c.x, c.y, c.x + 4, c.y + 3);
    t.frames(1);
    // That move was 5 pixels in a straight line (4 across, 3 along the other axis), against 120
    // for the drag above, so the limit for a tap lies between the two.
    EXPECT_EQ(b->clicks, 2);
    t.backend->pushPointerMove(c.x, c.y);
    t.frames(1);
    EXPECT_EQ(b->hoverIn, 1) << "the pointer over the button hovers it";
    // Window pixels, not canvas units: a point by the window's corner, outside the button.
    t.backend->pushPointerMove(2, 2);
    t.frames(1);
    EXPECT_EQ(b->hoverOut, 1) << "and leaving it ends the hover";
}

TEST(SdlInput, ClicksLandOnTheCanvasWhateverTheWindowsShape) {
    SdlWorld t(sdltest::testOptions(900, 500));
    ASSERT_BACKEND(t);
    // Centred at -270, 518 with sides of 100, the button reaches x -320 and y 568, which is the
    // corner of a 640 by 1136 canvas. A wrong scale or offset shows most clearly that far from the
    // centre.
    Probe* corner = button(t, "Corner", 1, {-270, 518}, {100, 100});
    t.frames(1);
    const Vec3 p = t.screen({-270, 518});
    // With 1136 units fitted into a height of 500, x -270 lands about 119 pixels left of the
    // middle: near 331, below the limit of 350.
    EXPECT_LT(p.x, 450 - 100) << "the canvas is narrow in a wide window";
    t.backend->pushClick(p.x, p.y);
    t.backend->pushClick(5, 250);  // in the bar beside the canvas
    t.frames(1);
    EXPECT_EQ(corner->clicks, 1);

    t.backend->setWindowSize(400, 900);
    t.frames(2);
    EXPECT_EQ(t.camera->screenWidth(), t.backend->pixelWidth()) << "the camera follows the window";
    // The point is converted again because `p` belongs to the 900 by 500 window; the same canvas
    // place now has other pixels.
    const Vec3 q = t.screen({-270, 518});
    t.backend->pushClick(q.x, q.y);
    t.frames(1);
    EXPECT_EQ(corner->clicks, 2);
}

TEST(SdlInput, SpaceAndEnterTapTheDefaultTarget) {
    SdlWorld t;
    ASSERT_BACKEND(t);
    Probe* target = button(t, "Tap", 1, {0, -300});
    Probe* other = button(t, "Other", 1, {0, 300});
    // Both buttons have the same size and depth, so the default target alone explains which one
    // the keys tap.
    t.camera->setDefaultTapTarget(&target->gameObject());
    t.frames(1);
    t.backend->pushKey(Key::Space);
    t.frames(1);
    t.backend->pushKey(Key::Enter);
    t.frames(1);
    EXPECT_EQ(target->clicks, 2);
    EXPECT_EQ(other->clicks, 0);

    // A gray screen over the talk window takes the key's tap as it would a finger's.
    Probe* cover = button(t, "Cover", 50, {0, 0}, {640, 1136});
    // Space was already pressed in this test. Without the wait, this press could pass for a repeat
    // of that one and tap nothing.
    pauseBetweenPresses();
    t.backend->pushKey(Key::Space);
    t.frames(1);
    EXPECT_EQ(cover->clicks, 1);
    // The target is still the default, yet its count stays at 2: the key's tap goes through the
    // same topmost-collider choice as a click at that place.
    EXPECT_EQ(target->clicks, 2);
}

TEST(SdlInput, AHeldKeyTapsOnceEvenIntoTheNextScene) {
    SdlWorld t;
    ASSERT_BACKEND(t);
    Probe* result = button(t, "Result", 1, {0, -300});
    Probe* title = button(t, "Title", 1, {0, 300});
    t.camera->setDefaultTapTarget(&result->gameObject());
    t.frames(1);
    t.backend->pushKey(Key::Enter, KeyMotion::Down);
    t.frames(1);
    // The tap comes as the key goes down; no release has been sent yet.
    ASSERT_EQ(result->clicks, 1);

    // The next screen's target while the key is still down: the window system's repeats, flagged
    // by SDL or sent as a release and a press at the same instant, tap nothing there.
    t.camera->setDefaultTapTarget(&title->gameObject());
    // Each round ends with the key down and has no wait between Up and Down, so the key counts as
    // held from one round to the next.
    for (int i = 0; i < 3; ++i) {
        t.backend->pushKey(Key::Enter, KeyMotion::Repeat);
        t.backend->pushKey(Key::Enter, KeyMotion::Up);
        t.backend->pushKey(Key::Enter, KeyMotion::Down);
        t.frames(1);
    }
    EXPECT_EQ(result->clicks, 1);
    EXPECT_EQ(title->clicks, 0) << "a key held through the scene change taps nothing";

    // Let go, then a new press: one tap.
    t.backend->pushKey(Key::Enter, KeyMotion::Up);
    t.frames(1);
    // The release has been handled, but a press straight after it would look like the pairs in the
    // loop above.
    pauseBetweenPresses();
    t.backend->pushKey(Key::Enter, KeyMotion::Down);
    t.frames(1);
    EXPECT_EQ(title->clicks, 1);

    // Its release went to another window: after focus loss the next press is a press.
    t.backend->pushWindowChange(WindowChange::FocusLost);
    t.backend->pushWindowChange(WindowChange::FocusGained);
    t.frames(1);
    // No release was sent since the last press and there is no wait here, so the focus loss alone
    // has to clear the held key.
    t.backend->pushKey(Key::Enter, KeyMotion::Down);
    t.frames(1);
    EXPECT_EQ(title->clicks, 2);
}

// With the window-less driver, and on a real X server when there is one (under bare Xvfb there
// is no window manager to grant a fullscreen request).
TEST(SdlInput, F11AndEscapeToggleAFullscreenThatFitsTheScreenAndComeBack) {
    std::vector<const char*> drivers = {"offscreen"};
    if (std::getenv("DISPLAY")) drivers.push_back("x11");
    for (const char* driver : drivers) {
        SCOPED_TRACE(driver);
        SdlWorld t(sdltest::testOptions(), driver);
        ASSERT_BACKEND(t);
        t.frames(2);
        const SdlBackend::Rect windowed = t.backend->windowRect();
        const SdlBackend::Rect screen = t.backend->displayRect();
        // If the window were already as wide as the display, the size checks below could not tell
        // fullscreen from windowed.
        ASSERT_GT(screen.width, windowed.width);
        // Settles over a few frames: a real window system answers moves and resizes later.
        auto settle = [&] {
            // Frames and waits alternate because the answers arrive as events, which are handled
            // while a frame runs. This gives the system at least 200 ms.
            for (int i = 0; i < 10; ++i) {
                t.frames(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        };
        auto expectDrawnAtWindowSize = [&] {
            const platform::sdl::Image shot = t.backend->capture();
            EXPECT_EQ(shot.width, t.backend->pixelWidth());
            EXPECT_EQ(shot.height, t.backend->pixelHeight());
            EXPECT_EQ(t.camera->screenWidth(), t.backend->pixelWidth());
        };
        ASSERT_FALSE(t.backend->isFullscreen());

        const Key leaves[] = {Key::Escape, Key::F11};
        // F11 enters both times; Escape leaves the first time and F11 the second. Both rounds
        // compare with the rectangle taken before the first, so a window that drifts a little on
        // each return is caught.
        for (Key leave : leaves) {
            t.backend->pushKey(Key::F11);
            settle();
            EXPECT_TRUE(t.backend->isFullscreen());
            const SdlBackend::Rect full = t.backend->windowRect();
            EXPECT_EQ(full, screen) << "it covers the display: " << full.x << "," << full.y << " "
                                    << full.width << "x" << full.height;
            EXPECT_EQ(t.backend->pixelWidth(), screen.width) << "drawn at the window's own size";
            expectDrawnAtWindowSize();

            t.backend->pushKey(leave);
            settle();
            EXPECT_FALSE(t.backend->isFullscreen());
            const SdlBackend::Rect back = t.backend->windowRect();
            EXPECT_EQ(back.width, windowed.width);
            EXPECT_EQ(back.height, windowed.height);
            EXPECT_EQ(back.x, windowed.x);
            EXPECT_EQ(back.y, windowed.y);
            expectDrawnAtWindowSize();
        }
        // Escape in a window does nothing; F11 held repeats nothing.
        t.backend->pushKey(Key::Escape);
        t.backend->pushKey(Key::F11, KeyMotion::Down);
        t.backend->pushKey(Key::F11, KeyMotion::Repeat);
        settle();
        // A second toggle from the repeat would have put the window back, so being fullscreen here
        // shows that the held key toggled once.
        EXPECT_TRUE(t.backend->isFullscreen());
        t.backend->pushKey(Key::F11, KeyMotion::Up);
        t.backend->pushKey(Key::Escape);
        settle();
        EXPECT_FALSE(t.backend->isFullscreen());
    }
}

TEST(SdlInput, ClosingTheWindowQuitsTheGameOnce) {
    SdlWorld t;
    ASSERT_BACKEND(t);
    Probe* p = t.w.createObject("Manager")->addComponent<Probe>();
    t.frames(2);
    const uint64_t frames = t.w.frameCount();
    t.backend->pushQuit();
    EXPECT_FALSE(t.backend->frame()) << "the frame that sees the close ends the loop";
    EXPECT_EQ(p->quits, 1);
    EXPECT_EQ(t.w.frameCount(), frames) << "no frame runs after quitting";
    // Quitting after the close has already done it must be harmless: the count stays at 1, and
    // later calls to `frame` and `run` do nothing.
    t.backend->quit();
    EXPECT_FALSE(t.backend->frame());
    EXPECT_EQ(p->quits, 1) << "the quit calls run once";
    EXPECT_EQ(t.backend->run(10), 0u);
}

TEST(SdlInput, RunStopsAfterItsFramesAndTheCallerQuits) {
    SdlWorld t;
    ASSERT_BACKEND(t);
    Probe* p = t.w.createObject("Manager")->addComponent<Probe>();
    EXPECT_EQ(t.backend->run(30), 30u);
    EXPECT_EQ(t.w.frameCount(), 30u);
    EXPECT_NEAR(t.w.time(), 30 * sdltest::kFrame, 1e-4);
    // Reaching the frame limit is not a quit. The quit calls wait until the caller asks for them.
    EXPECT_EQ(p->quits, 0);
    t.backend->quit();
    EXPECT_EQ(p->quits, 1);
}

TEST(SdlInput, LeavingTheWindowPausesTheGameAndItsClock) {
    struct Case {
        WindowChange away, back;
    };
    const Case cases[] = {{WindowChange::FocusLost, WindowChange::FocusGained},
                          {WindowChange::Minimized, WindowChange::Restored},
                          {WindowChange::Hidden, WindowChange::Shown}};
    for (const Case& c : cases) {
        // A fresh world for each case, so the list of pauses starts empty and no state is left
        // over from the case before.
        SdlWorld t;
        ASSERT_BACKEND(t);
        Probe* p = t.w.createObject("Manager")->addComponent<Probe>();
        t.frames(2);
        t.backend->pushWindowChange(c.away);
        t.frames(1);
        EXPECT_TRUE(t.backend->isPaused());
        const double paused = t.w.time();
        t.frames(3);
        // An exact comparison is right here: the clock must stand still, not merely advance
        // little.
        EXPECT_EQ(t.w.time(), paused) << "no game time passes while away";
        t.backend->pushWindowChange(c.away);  // told twice: still one pause call
        t.backend->pushWindowChange(c.back);
        t.frames(1);
        EXPECT_FALSE(t.backend->isPaused());
        EXPECT_GT(t.w.time(), paused);
        // One pause and one resume, in that order. The second `away` event must not add another
        // `true`.
        EXPECT_EQ(p->pauses, (std::vector<bool>{true, false}));
    }
}

// Minimising and losing focus are separate reasons to pause. The game resumes when none is left,
// so getting focus back is not enough while the window is still minimised.
TEST(SdlInput, FocusBackWhileStillMinimisedStaysPaused) {
    SdlWorld t;
    ASSERT_BACKEND(t);
    t.frames(1);
    t.backend->pushWindowChange(WindowChange::Minimized);
    t.backend->pushWindowChange(WindowChange::FocusLost);
    t.backend->pushWindowChange(WindowChange::FocusGained);
    t.frames(1);
    EXPECT_TRUE(t.backend->isPaused());
    t.backend->pushWindowChange(WindowChange::Restored);
    t.frames(1);
    EXPECT_FALSE(t.backend->isPaused());
}
