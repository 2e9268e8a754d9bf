#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/sdl/SdlBackend.h"
#include "platform/core/World.h"
#include "platform/ui/Label.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiCamera.h"
#include "platform/ui/UiComponents.h"

namespace sdltest {

// SDL's window-less video driver and silent audio driver: the real back end, no display.
inline void useOffscreenDrivers(const char* video = "offscreen") {
    setenv("SDL_VIDEODRIVER", video, 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// Half the canvas size: one window pixel is two canvas pixels, and nothing is letterboxed.
inline constexpr int kWidth = 320;
inline constexpr int kHeight = 568;
inline constexpr float kFrame = 1.0f / 60.0f;

inline platform::sdl::BackendOptions testOptions(int width = kWidth, int height = kHeight) {
    platform::sdl::BackendOptions o;
    o.windowWidth = width;
    o.windowHeight = height;
    o.fixedFrameTime = kFrame;
    o.paceFrames = false;
    return o;
}

// Counts what reaches a component: taps, hover, pause and quit calls.
struct Probe : platform::Component {
    int clicks = 0, hoverIn = 0, hoverOut = 0, quits = 0;
    std::vector<bool> pauses;
    void onClick() override { ++clicks; }
    void onHover(bool over) override { ++(over ? hoverIn : hoverOut); }
    void onApplicationPause(bool paused) override { pauses.push_back(paused); }
    void onApplicationQuit() override { ++quits; }
};

// A world with a UI root and the real desktop back end over it.
struct SdlWorld {
    platform::World w;
    std::unique_ptr<platform::sdl::SdlBackend> backend;
    platform::SceneObject* root = nullptr;
    platform::UiCamera* camera = nullptr;
    std::string error;

    // `video` names SDL's video driver: "x11" runs on a real X server (under xvfb-run, one
    // without a window manager).
    explicit SdlWorld(const platform::sdl::BackendOptions& options = testOptions(),
                      const char* video = "offscreen") {
        useOffscreenDrivers(video);
        platform::registerUiComponents(w.registry());
        backend = platform::sdl::SdlBackend::open(w, options, error);
        if (backend) {
            w.provide<platform::AudioOutput>(&backend->audio());
            w.provide<platform::Device>(&backend->device());
        }
        root = w.createObject("UI Root");
        camera = root->addComponent<platform::UiCamera>();
        if (backend) camera->setScreenSize(backend->pixelWidth(), backend->pixelHeight());
    }
    ~SdlWorld() { backend.reset(); }  // before the world, as the back end asks

    platform::SceneObject* sprite(const std::string& name, const std::string& spriteName, int depth,
                                  platform::Vec3 position, platform::Vec3 size,
                                  platform::Color32 color = {},
                                  platform::SceneObject* parent = nullptr) {
        platform::SceneObject* o = w.createObject(name, parent ? parent : root);
        o->setLocalPosition(position);
        auto* s = o->addComponent<platform::Sprite>();
        s->setSpriteName(spriteName);
        s->setDepth(depth);
        s->setSize(size);
        s->setColor(color);
        return o;
    }
    platform::Label* label(const std::string& name, const std::string& text, int depth,
                           platform::Vec3 position, platform::Vec3 size,
                           platform::TextAlignment alignment = platform::TextAlignment::Center) {
        platform::SceneObject* o = w.createObject(name, root);
        o->setLocalPosition(position);
        auto* l = o->addComponent<platform::Label>();
        l->setText(text);
        l->setDepth(depth);
        l->setSize(size);
        l->setAlignment(alignment);
        return l;
    }
    // Window point of a canvas point.
    platform::Vec3 screen(platform::Vec3 canvas) const { return camera->canvasToScreen(canvas); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) backend->frame();
    }
};

#define ASSERT_BACKEND(t) \
    ASSERT_TRUE((t).backend) << "the desktop back end did not open: " << (t).error

// Channels of two colours differ by at most `tolerance`.
inline bool near(platform::Color32 a, platform::Color32 b, int tolerance = 3) {
    auto d = [](unsigned char x, unsigned char y) { return std::abs(int(x) - int(y)); };
    return d(a.r, b.r) <= tolerance && d(a.g, b.g) <= tolerance && d(a.b, b.b) <= tolerance;
}

inline std::string describe(platform::Color32 c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ", " + std::to_string(c.a) + ")";
}

// Where the build keeps pictures for reviewers.
inline std::filesystem::path screenshotDir() {
    std::error_code ec;
    std::filesystem::create_directories(GENTOU_SCREENSHOT_DIR, ec);
    return GENTOU_SCREENSHOT_DIR;
}

}  // namespace sdltest
