#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio/AudioOutput.h"
#include "platform/backend/sdl/DrawReport.h"
#include "platform/backend/sdl/LookBook.h"
#include "platform/backend/sdl/PngImage.h"
#include "platform/device/Device.h"

namespace platform {
class World;
}  // namespace platform

namespace platform::sdl {

struct BackendOptions {
    static constexpr const char* kDefaultTitle = "幻灯審問";
    // Share of the display's usable height a window takes when no size is given.
    static constexpr float kDisplayShare = 0.9f;

    std::string title = kDefaultTitle;
    // Window size in window units; 0 fits a portrait window to the display.
    int windowWidth = 0;
    int windowHeight = 0;
    bool fullscreen = false;
    // Where sprite images are looked up by name: <dir>/<sprite name>.png.
    std::filesystem::path spritesDir;
    // The looks of sprites without a picture: every *.json there, read once at start (none
    // without a folder: such sprites are plain grey). `looks`, when given, is used instead.
    std::filesystem::path looksDir;
    std::shared_ptr<const LookBook> looks;
    // Writes each sprite's own name on it (a debug aid); otherwise no sprite name is drawn.
    bool showNames = false;
    // Every frame steps exactly this much game time (tests, screenshots); else the measured
    // frame time, capped.
    std::optional<float> fixedFrameTime;
    // Sleep between frames to keep to kTargetFps. Tests switch it off to run as fast as they can.
    bool paceFrames = true;
};

// Events the tests put into SDL's own queue, as the window system would.
enum class Key { Space, Enter, F11, Escape };
// A press and its release; the press alone (held), the release alone, or a press SDL flags as
// its own auto-repeat.
enum class KeyMotion { Tap, Down, Up, Repeat };
enum class MouseButton { Left, Right };
enum class WindowChange { FocusLost, FocusGained, Hidden, Shown, Minimized, Restored };

// The desktop back end: one window showing the game's canvas scaled to fit and letterboxed,
// the frame loop, mouse and keyboard input through the UI camera, sound through SDL_mixer, and
// the desktop device (vibration shakes the canvas; links go to the desktop's opener). Frames are
// drawn on the CPU (Canvas) and copied into the window, the same on every machine.
//
// Build it with the world it drives, provide its audio() and device() to that world before the
// first scene loads, and destroy it before the world. One per process.
class SdlBackend {
  public:
    static constexpr int kTargetFps = 60;

    // Opens SDL, the window and the renderer, finds the font and opens the mixer (without an
    // audio device the game is silent). Nothing, and `error` says why, when there is no
    // display to open a window on.
    static std::unique_ptr<SdlBackend> open(World& world, const BackendOptions& options,
                                            std::string& error);
    ~SdlBackend();
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    AudioOutput& audio();
    Device& device();

    // One frame: window events and input, the world's step (unless paused), drawing. False once
    // the game has quit.
    bool frame();
    // Frames until the player quits, or until `maxFrames` game frames have run (0: no limit).
    // Returns the number of game frames run.
    uint64_t run(uint64_t maxFrames = 0);
    // Ends the game: its quit calls run once, however often this is called.
    void quit();
    bool hasQuit() const;
    // Window hidden, minimised or without focus: the game got its pause call and its clock
    // stands still.
    bool isPaused() const;

    // Draws the world as it stands (without stepping it) and returns the picture, or writes it
    // as a PNG.
    Image capture();
    // Draws the world as it stands and shows it in the window, as a frame would, without
    // stepping it: for a driver that steps the world itself.
    void drawNow();
    // The next picture is drawn whole rather than only where it changed.
    void redrawWhole();
    // Pixels the last picture drew: the area that changed since the one before.
    int64_t lastDrawnPixels() const;
    // Into an existing folder only (false and logged otherwise).
    bool saveScreenshot(const std::filesystem::path& file);
    // What the last frame (or capture) drew; replaced by the next one.
    const DrawReport& lastDraw() const;

    // How the text cache is doing: lines rendered since the start, lines kept now and their
    // pixels' bytes.
    struct TextStats {
        uint64_t rendered = 0;
        size_t cached = 0;
        size_t cachedBytes = 0;
    };
    TextStats textStats() const;
    bool hasFont() const;
    bool hasSound() const;

    // The drawing area in pixels, and the window in window units (they differ on high-density
    // displays).
    int pixelWidth() const;
    int pixelHeight() const;
    int windowWidth() const;
    int windowHeight() const;
    // Our own fullscreen state: a borderless window over the whole display, with or without a
    // window manager; leaving it brings back the window's size and position from before.
    bool isFullscreen() const;
    void setWindowSize(int width, int height);
    // The window's place and size in window units, and the display it is on.
    struct Rect {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Rect&) const = default;
    };
    Rect windowRect() const;
    Rect displayRect() const;

    // Events through SDL's queue, handled by the next frame like the player's own.
    // A click (press and release) at a window point.
    void pushClick(float x, float y, MouseButton button = MouseButton::Left);
    // A press at one point, the pointer moving, and the release at another.
    void pushDrag(float fromX, float fromY, float toX, float toY);
    void pushPointerMove(float x, float y);
    void pushKey(Key key, KeyMotion motion = KeyMotion::Tap);
    void pushWindowChange(WindowChange change);
    void pushQuit();

  private:
    struct Impl;
    explicit SdlBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::sdl
