/*
 * Runs the game in an SDL window. open() builds the parts in order of dependence, and each frame()
 * then handles events, advances the clock, steps the world, draws and waits for the next frame's
 * time. Drawing goes to a canvas in memory, which present() copies to the window's surface when
 * the picture changed or the window needs it again. The push methods queue synthetic events, which
 * the next frame() reads along with real ones. Nearly all state sits in Impl, and the public
 * methods forward to it.
 */
#include "platform/backend/sdl/SdlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string_view>
#include <thread>

#include "platform/backend/sdl/Canvas.h"
#include "platform/backend/sdl/CanvasShake.h"
#include "platform/backend/sdl/FontLocator.h"
#include "platform/backend/sdl/FrameClock.h"
#include "platform/backend/sdl/PngImage.h"
#include "platform/backend/sdl/SdlAudioOutput.h"
#include "platform/backend/sdl/SdlDevice.h"
#include "platform/backend/sdl/SdlInput.h"
#include "platform/backend/sdl/SdlSession.h"
#include "platform/backend/sdl/SpriteImages.h"
#include "platform/backend/sdl/TextRenderer.h"
#include "platform/backend/sdl/WidgetRenderer.h"
#include "platform/core/World.h"
#include "platform/ui/UiCamera.h"
#include "platform/ui/UiTestSupport.h"

namespace platform::sdl {

namespace {

constexpr int kMinWindowHeight = 480;
// While paused the loop only waits for the window to come back.
constexpr int kPausedWaitMs = 100;
constexpr int kBitsPerPixel = 32;

// A requested size counts only when both sides are positive. Otherwise the height is a share of
// the display's usable height, and the width follows from the canvas's proportions.
void windowSizeFor(const BackendOptions& o, int& w, int& h) {
    if (o.windowWidth > 0 && o.windowHeight > 0) {
        w = o.windowWidth;
        h = o.windowHeight;
        return;
    }
    h = static_cast<int>(UiCamera::kCanvasHeight);
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0)
        h = std::max(kMinWindowHeight, static_cast<int>(static_cast<float>(usable.h) *
                                                        BackendOptions::kDisplayShare));
    // Applied after the minimum, so the canvas height has the last word. It also covers the case
    // where the display's bounds could not be read.
    h = std::min(h, static_cast<int>(UiCamera::kCanvasHeight));
    w = static_cast<int>(
        std::lround(static_cast<float>(h) * UiCamera::kCanvasWidth / UiCamera::kCanvasHeight));
}

}  // namespace

// The parts refer to each other: the painter to canvas, text, images and looks, the device to
// shake. An Impl must therefore stay where it is, which the unique_ptr holding it ensures.
struct SdlBackend::Impl {
    World& world;
    BackendOptions options;
    std::unique_ptr<SdlSession> session;  // first in, last out: the rest lives inside SDL
    SDL_Window* window = nullptr;
    Canvas canvas;
    std::unique_ptr<SdlAudioOutput> audio;
    CanvasShake shake;
    std::unique_ptr<SdlDevice> device;
    std::unique_ptr<TextRenderer> text;
    std::unique_ptr<SpriteImages> images;
    // The painter gets only the bare pointer, so this has to live at least as long as the painter.
    std::shared_ptr<const LookBook> looks;
    std::unique_ptr<WidgetRenderer> painter;
    SdlInput input;
    FrameClock clock;
    bool paused = false;
    bool quit = false;
    // Apart from `quit`, so that the world hears of the end only once.
    bool quitCalled = false;
    bool redraw = true;  // the window needs the whole picture
    // Kept here rather than read from the window flags: without a window manager SDL's own
    // fullscreen never takes effect, yet the flags and sizes claim it did.
    bool fullscreen = false;
    SDL_Rect windowed{};  // the window as it was before fullscreen
    std::chrono::steady_clock::time_point lastPresent{};

    Impl(World& w, const BackendOptions& o) : world(w), options(o), clock(o.fixedFrameTime) {}

    // Users go before what they use, and audio before the session, since its destructor still
    // calls the mixer. The session itself ends after this body, with the members. Each step also
    // copes with a part that open() never got to.
    ~Impl() {
        painter.reset();
        looks.reset();
        images.reset();
        text.reset();
        device.reset();
        audio.reset();
        if (window) SDL_DestroyWindow(window);
    }

    // What the window really shows: its surface, made at the size the window system reports.
    void pixelSize(int& w, int& h) const {
        // The surface belongs to the window and is not freed here. If there is none, the size in
        // pixels is asked for, and last the size in window units, which can be smaller on a dense
        // display.
        if (const SDL_Surface* s = SDL_GetWindowSurface(window); s && s->w > 0 && s->h > 0) {
            w = s->w;
            h = s->h;
            return;
        }
        SDL_GetWindowSizeInPixels(window, &w, &h);
        if (w <= 0 || h <= 0) SDL_GetWindowSize(window, &w, &h);
    }

    // Looks the camera up anew on each call, as a world step may have replaced it, and brings its
    // screen size up to date on the way. Null when the world has none.
    UiCamera* camera() {
        UiCamera* cam = findUiCamera(world);
        if (cam) {
            int w = 0, h = 0;
            pixelSize(w, h);
            if (w > 0 && h > 0 && (cam->screenWidth() != w || cam->screenHeight() != h))
                cam->setScreenSize(w, h);
        }
        return cam;
    }

    void endGame() {
        quit = true;
        if (quitCalled) return;
        // Set before the call, so a quit requested from inside applicationQuit() does not call it
        // again.
        quitCalled = true;
        world.applicationQuit();
    }

    void setPaused(bool now) {
        // Only a change gets through, so handleEvents() can call this every frame without
        // repeating the notice to the world.
        if (now == paused) return;
        paused = now;
        audio->setPaused(now);
        world.applicationPause(now);
        if (!now) clock.resync();  // time away from the window is no game time
    }

    // A borderless window moved and sized over its display: the window system only has to
    // move and resize a window, which it does with or without a window manager.
    void setFullscreen(bool on) {
        if (on == fullscreen) return;
        if (on) {
            SDL_Rect screen{};
            // SDL answers with a negative number when it cannot tell; the first display is used
            // then.
            const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
            if (SDL_GetDisplayBounds(display, &screen) != 0 || screen.w <= 0 || screen.h <= 0) {
                world.log().warning(std::string("fullscreen: ") + SDL_GetError());
                // Nothing has been touched yet, so a failed attempt leaves the window and the flag
                // as they were.
                return;
            }
            // Read before the window is changed, as this is what leaving fullscreen restores.
            SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
            SDL_GetWindowSize(window, &windowed.w, &windowed.h);
            SDL_SetWindowBordered(window, SDL_FALSE);
            SDL_SetWindowPosition(window, screen.x, screen.y);
            SDL_SetWindowSize(window, screen.w, screen.h);
            SDL_RaiseWindow(window);
        } else {
            SDL_SetWindowBordered(window, SDL_TRUE);
            SDL_SetWindowSize(window, windowed.w, windowed.h);
            SDL_SetWindowPosition(window, windowed.x, windowed.y);
        }
        fullscreen = on;
        redraw = true;
        if (painter) painter->invalidate();
    }

    void handleEvents(UiCamera* cam) {
        int pw = 0, ph = 0, ww = 0, wh = 0;
        pixelSize(pw, ph);
        SDL_GetWindowSize(window, &ww, &wh);
        // Mouse events come in window units, while the canvas is in pixels. A window 800 wide with
        // a surface of 1600 gives a factor of 2.
        const float rx = ww > 0 ? static_cast<float>(pw) / static_cast<float>(ww) : 1.0f;
        const float ry = wh > 0 ? static_cast<float>(ph) / static_cast<float>(wh) : 1.0f;
        SDL_Event e;
        bool waited = false;
        for (;;) {
            int got = 0;
            // Paused: sleep until the window system has something, instead of spinning.
            if (paused && !waited) {
                got = SDL_WaitEventTimeout(&e, kPausedWaitMs);
                // Only the first read of a batch may sleep; the rest of the queue is then emptied
                // without waiting.
                waited = true;
            } else {
                got = SDL_PollEvent(&e);
            }
            if (!got) break;
            SdlInput::Actions a;
            input.handle(e, cam, rx, ry, a);
            // The loop still empties the queue after this; frame() looks at `quit` once it is
            // done.
            if (a.quit) endGame();
            if (a.redraw) {
                redraw = true;
                painter->invalidate();
            }
            if (a.toggleFullscreen) setFullscreen(!fullscreen);
            if (a.leaveFullscreen) setFullscreen(false);
        }
        // Once for the whole batch: a window that flickers hidden and shown again in one go (as
        // some window systems do when it opens) never pauses the game.
        setPaused(input.isPaused());
    }

    // True when the picture changed.
    bool draw() {
        int w = 0, h = 0;
        pixelSize(w, h);
        // Compared before the canvas is resized, since afterwards the two sizes would match and
        // the change would go unnoticed.
        if (w != canvas.width() || h != canvas.height()) {
            painter->invalidate();
            text->setScreenSize(w, h);
        }
        canvas.resize(w, h);
        return painter->draw(world, camera(), shake.offset());
    }

    // Hands the canvas to the window (the window system scales nothing: it is pixel for pixel).
    void present() {
        // Fetched for each frame, because SDL discards the old surface when the window is resized.
        SDL_Surface* target = SDL_GetWindowSurface(window);
        if (!target) return;
        if (target->w != canvas.width() || target->h != canvas.height())
            return;  // resized: next frame
        // The canvas's pixels as a surface; SDL copies (and converts, if it must) them across.
        SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(canvas.pixels().data()), canvas.width(), canvas.height(),
            kBitsPerPixel, canvas.width() * static_cast<int>(sizeof(uint32_t)),
            SDL_PIXELFORMAT_XRGB8888);
        if (!frame) return;
        // Overwrites the target's pixels instead of mixing with what was there.
        SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(frame, nullptr, target, nullptr);
        // Frees only the wrapper; the pixels stay with the canvas.
        SDL_FreeSurface(frame);
        SDL_UpdateWindowSurface(window);
    }

    // Sleeps until one frame after the last deadline. With a 20 ms frame and a deadline at 100,
    // arriving at 112 sleeps 8 ms and sets 120.
    void pace() {
        if (!options.paceFrames) return;
        using namespace std::chrono;
        const auto frame =
            duration_cast<steady_clock::duration>(duration<double>(1.0 / kTargetFps));
        const auto next = lastPresent + frame;
        const auto now = steady_clock::now();
        if (next > now) std::this_thread::sleep_for(next - now);
        // On time, the next wait counts from the deadline, so a sleep that overshoots does not add
        // up. When late, it counts from now, so no burst of short frames follows.
        lastPresent = std::max(next, now);
    }

    void drawAndPresent() {
        // An unchanged picture is not handed over again, unless the window lost its own.
        if (draw() || redraw) present();
        redraw = false;
    }

    bool frame() {
        if (quit) return false;
        handleEvents(camera());
        // Events may have ended the game, and the world must not be stepped after
        // applicationQuit().
        if (quit) return false;
        // Read while paused as well, and the shake goes on with it; only the sound restarts and
        // the world stand still.
        const float dt = clock.next();
        shake.advance(dt);
        if (!paused) {
            audio->pump();
            world.step(dt);
        }
        const Uint32 flags = SDL_GetWindowFlags(window);
        // A window nobody can see is not drawn, but pace() still runs, so the loop does not spin.
        if (!(flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED))) drawAndPresent();
        pace();
        return !quit;
    }

    // Brings the canvas up to date and copies it, without touching the window. The picture has the
    // size of the window in pixels.
    Image capture() {
        draw();
        return canvas.snapshot();
    }

    bool screenshot(const std::filesystem::path& file) {
        const Image image = capture();
        std::string error;
        if (!savePng(image, file, error)) {
            // The caller gets only true or false, so the reason goes to the log.
            world.log().error("screenshot: " + error);
            return false;
        }
        return true;
    }

    // x and y are in window units, as in SDL's own mouse events, not in canvas pixels.
    void pushButton(Uint32 type, Uint8 button, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(window);
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<Sint32>(std::lround(x));
        e.button.y = static_cast<Sint32>(std::lround(y));
        push(e);
    }

    void push(SDL_Event& e) {
        e.common.timestamp = SDL_GetTicks();
        // SDL copies the event into its queue, so the caller's local one may go out of scope. A
        // result of 0 means an event filter dropped it and is not reported.
        if (SDL_PushEvent(&e) < 0)
            world.log().warning(std::string("event queue: ") + SDL_GetError());
    }
};

// Returns null with `error` set when SDL, the window or its surface is not to be had. Whatever was
// built by then is taken down by Impl's destructor. A missing font or mixer does not stop the
// game.
std::unique_ptr<SdlBackend> SdlBackend::open(World& world, const BackendOptions& options,
                                             std::string& error) {
    auto impl = std::make_unique<Impl>(world, options);
    impl->session = SdlSession::open(world.log(), error);
    if (!impl->session) return nullptr;

    int w = 0, h = 0;
    windowSizeFor(options, w, h);
    // The high-density flag lets the surface have more pixels than the window has units, which is
    // why both sizes are kept apart throughout.
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                    SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!impl->window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    // Asked for now so that a window that cannot be drawn in fails here, not at the first frame.
    if (!SDL_GetWindowSurface(impl->window)) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        return nullptr;
    }
    impl->audio = std::make_unique<SdlAudioOutput>(impl->session->hasMixer(), world.log());
    impl->device = std::make_unique<SdlDevice>(world.log(), impl->shake);

    std::string fontError;
    std::optional<FontFace> face = findJapaneseFont(fontError);
    releaseFontLookup();  // the file is all we need from it
    // Only logged: the text renderer is then made without a face.
    if (!face) world.log().error("fonts: " + fontError);
    impl->text = std::make_unique<TextRenderer>(std::move(face), world.log());
    impl->images = std::make_unique<SpriteImages>(options.spritesDir, world.log());
    impl->looks = options.looks;
    // A book handed in through the options wins, then the folder, then an empty book, so the
    // painter's pointer is not null.
    if (!impl->looks)
        impl->looks = std::make_shared<const LookBook>(
            options.looksDir.empty() ? LookBook() : LookBook::load(options.looksDir, world.log()));
    // Comes after the text, images and looks because it is built on them.
    impl->painter = std::make_unique<WidgetRenderer>(impl->canvas, *impl->text, *impl->images,
                                                     impl->looks.get());
    impl->painter->setShowNames(options.showNames);
    // Opened as a window first, so that leaving fullscreen has a window to come back to.
    if (options.fullscreen) impl->setFullscreen(true);
    return std::unique_ptr<SdlBackend>(new SdlBackend(std::move(impl)));
}

SdlBackend::SdlBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because Impl has to be a complete type where its unique_ptr is destroyed.
SdlBackend::~SdlBackend() = default;

AudioOutput& SdlBackend::audio() {
    return *impl_->audio;
}
Device& SdlBackend::device() {
    return *impl_->device;
}

bool SdlBackend::frame() {
    return impl_->frame();
}

// Runs until the game quits or maxFrames frames are counted; 0 sets no limit. A frame counts only
// when the game was unpaused both before and after it. With a limit of 3, a pause that begins in
// round 2 and ends in round 5 leaves rounds 1, 6 and 7 counted.
uint64_t SdlBackend::run(uint64_t maxFrames) {
    uint64_t ran = 0;
    while (maxFrames == 0 || ran < maxFrames) {
        const bool wasPaused = impl_->paused;
        if (!impl_->frame()) break;
        if (!wasPaused && !impl_->paused) ++ran;
    }
    return ran;
}

// Tells the world at once, but the window stays open until the backend is destroyed. The next
// frame() returns false without doing anything.
void SdlBackend::quit() {
    impl_->endGame();
}
bool SdlBackend::hasQuit() const {
    return impl_->quit;
}
bool SdlBackend::isPaused() const {
    return impl_->paused;
}

Image SdlBackend::capture() {
    return impl_->capture();
}
// Draws outside the frame loop: no events are read, no time passes and the world is not stepped.
void SdlBackend::drawNow() {
    impl_->drawAndPresent();
}
// Draws nothing itself; it makes the next draw start from scratch.
void SdlBackend::redrawWhole() {
    impl_->painter->invalidate();
}
int64_t SdlBackend::lastDrawnPixels() const {
    return impl_->painter->lastDrawnPixels();
}
bool SdlBackend::saveScreenshot(const std::filesystem::path& file) {
    return impl_->screenshot(file);
}

SdlBackend::TextStats SdlBackend::textStats() const {
    return {impl_->text->renderedLines(), impl_->text->cachedLines(), impl_->text->cachedBytes()};
}
bool SdlBackend::hasFont() const {
    return impl_->text->hasFont();
}
bool SdlBackend::hasSound() const {
    return impl_->audio->hasMixer();
}
const DrawReport& SdlBackend::lastDraw() const {
    return impl_->painter->report();
}

// In pixels of the surface, where windowWidth() answers in window units. The two differ on a dense
// display.
int SdlBackend::pixelWidth() const {
    int w = 0, h = 0;
    impl_->pixelSize(w, h);
    return w;
}
int SdlBackend::pixelHeight() const {
    int w = 0, h = 0;
    impl_->pixelSize(w, h);
    return h;
}
int SdlBackend::windowWidth() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(impl_->window, &w, &h);
    return w;
}
int SdlBackend::windowHeight() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(impl_->window, &w, &h);
    return h;
}
bool SdlBackend::isFullscreen() const {
    return impl_->fullscreen;
}
SdlBackend::Rect SdlBackend::windowRect() const {
    Rect r;
    SDL_GetWindowPosition(impl_->window, &r.x, &r.y);
    SDL_GetWindowSize(impl_->window, &r.width, &r.height);
    return r;
}
// All zeros when SDL cannot tell the bounds.
SdlBackend::Rect SdlBackend::displayRect() const {
    SDL_Rect b{};
    SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(impl_->window)), &b);
    return {b.x, b.y, b.w, b.h};
}
// Only the window is asked to change; the canvas and the camera follow at the next draw.
void SdlBackend::setWindowSize(int width, int height) {
    SDL_SetWindowSize(impl_->window, width, height);
}

// Press and release are queued together, so one frame normally reads both before the world steps.
// Anything but the left button is sent as the right one.
void SdlBackend::pushClick(float x, float y, MouseButton button) {
    const Uint8 b = button == MouseButton::Left ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT;
    impl_->pushButton(SDL_MOUSEBUTTONDOWN, b, x, y);
    impl_->pushButton(SDL_MOUSEBUTTONUP, b, x, y);
}

void SdlBackend::pushDrag(float fromX, float fromY, float toX, float toY) {
    impl_->pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, fromX, fromY);
    // A single jump to the end point while the button is down, with no points between.
    pushPointerMove(toX, toY);
    impl_->pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, toX, toY);
}

void SdlBackend::pushPointerMove(float x, float y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(impl_->window);
    e.motion.x = static_cast<Sint32>(std::lround(x));
    e.motion.y = static_cast<Sint32>(std::lround(y));
    impl_->push(e);
}

// Tap sends a press and a release, Down and Up one of them. Repeat sends a press marked as a
// repeat, as SDL does for a held key, without a release.
void SdlBackend::pushKey(Key key, KeyMotion motion) {
    SDL_Keycode code = SDLK_SPACE;
    switch (key) {
        case Key::Space:
            code = SDLK_SPACE;
            break;
        case Key::Enter:
            code = SDLK_RETURN;
            break;
        case Key::F11:
            code = SDLK_F11;
            break;
        case Key::Escape:
            code = SDLK_ESCAPE;
            break;
    }
    auto send = [&](Uint32 type, bool repeat) {
        SDL_Event e{};
        e.type = type;
        e.key.repeat = repeat ? 1 : 0;
        e.key.windowID = SDL_GetWindowID(impl_->window);
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = code;
        // Looked up from the key code, so it depends on the current keyboard layout.
        e.key.keysym.scancode = SDL_GetScancodeFromKey(code);
        impl_->push(e);
    };
    if (motion == KeyMotion::Tap || motion == KeyMotion::Down) send(SDL_KEYDOWN, false);
    if (motion == KeyMotion::Repeat) send(SDL_KEYDOWN, true);
    if (motion == KeyMotion::Tap || motion == KeyMotion::Up) send(SDL_KEYUP, false);
}

// Queues the notice only. The real window is not hidden or minimized, so the flags frame() tests
// do not change and drawing goes on.
void SdlBackend::pushWindowChange(WindowChange change) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(impl_->window);
    switch (change) {
        case WindowChange::FocusLost:
            e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
            break;
        case WindowChange::FocusGained:
            e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
            break;
        case WindowChange::Hidden:
            e.window.event = SDL_WINDOWEVENT_HIDDEN;
            break;
        case WindowChange::Shown:
            e.window.event = SDL_WINDOWEVENT_SHOWN;
            break;
        case WindowChange::Minimized:
            e.window.event = SDL_WINDOWEVENT_MINIMIZED;
            break;
        case WindowChange::Restored:
            e.window.event = SDL_WINDOWEVENT_RESTORED;
            break;
    }
    impl_->push(e);
}

// Takes effect when the queue is read, whereas quit() acts at once.
void SdlBackend::pushQuit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    impl_->push(e);
}

}  // namespace platform::sdl
