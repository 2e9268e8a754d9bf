#pragma once

#include <string>
#include <vector>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/core/World.h"
#include "platform/ui/BoxCollider.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiCamera.h"
#include "platform/ui/UiComponents.h"

namespace uitest {

// Writes what reaches it ("<id>:click", "<id>:hover+", "<id>:hover-") into a shared journal.
struct Recorder : platform::Component {
    std::vector<std::string>* journal = nullptr;
    std::string id;
    void onClick() override { journal->push_back(id + ":click"); }
    void onHover(bool over) override { journal->push_back(id + (over ? ":hover+" : ":hover-")); }
};

// A world at 0.1 s a frame with a UI root carrying the camera.
struct UiWorld {
    platform::World w;
    platform::headless::HeadlessRunner run{w, 0.1f};
    std::vector<std::string> journal;
    platform::SceneObject* root = nullptr;
    platform::UiCamera* camera = nullptr;

    UiWorld() {
        platform::registerUiComponents(w.registry());
        root = w.createObject("UI Root");
        camera = root->addComponent<platform::UiCamera>();
    }

    // A sprite with a collider of its own size at a canvas position under the UI root.
    platform::SceneObject* button(const std::string& name, int depth, platform::Vec3 position = {},
                                  platform::Vec3 size = {100, 100, 0},
                                  platform::SceneObject* parent = nullptr) {
        platform::SceneObject* o = w.createObject(name, parent ? parent : root);
        o->setLocalPosition(position);
        auto* s = o->addComponent<platform::Sprite>();
        s->setDepth(depth);
        s->setSize(size);
        o->addComponent<platform::BoxCollider>()->setSize(size);
        record(o, name);
        return o;
    }
    // A full-canvas sprite with a collider, like the game's mask and gray screens.
    platform::SceneObject* mask(const std::string& name, int depth) {
        return button(name, depth, {},
                      {platform::UiCamera::kCanvasWidth, platform::UiCamera::kCanvasHeight, 0});
    }
    Recorder* record(platform::SceneObject* o, const std::string& id) {
        auto* r = o->addComponent<Recorder>();
        r->journal = &journal;
        r->id = id;
        return r;
    }
    // Taps a canvas point and runs one frame.
    void tapCanvas(platform::Vec3 canvasPoint) {
        camera->tapCanvas(canvasPoint);
        run.frame();
    }
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(journal);
        return out;
    }
};

using Journal = std::vector<std::string>;

}  // namespace uitest
