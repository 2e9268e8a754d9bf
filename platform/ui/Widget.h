#pragma once

#include <string>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace platform {

class ComponentRegistry;

// What sprites and labels share: depth (draw order and tap order within the UI), colour, size
// in the object's local units (canvas pixels under the UI root) and the two keys that order a
// widget against other renderers before depth does: sorting layer, then render queue.
class Widget : public Component {
  public:
    static constexpr int kDefaultRenderQueue = 3000;
    static constexpr const char* kDefaultSortingLayer = "Default";
    static constexpr float kDefaultSize = 100.0f;

    int depth() const { return depth_; }
    void setDepth(int depth) { depth_ = depth; }
    Color32 color() const { return color_; }
    void setColor(Color32 color) { color_ = color; }
    // The colour's own alpha as 0..1.
    float alpha() const { return static_cast<float>(color_.a) / 255.0f; }
    // The alpha it is drawn with: its own alpha times every alpha source (alpha tween, clip
    // player) on its object and on the object's ancestors.
    float effectiveAlpha() const;

    // Width and height (x, y); negative values read as zero.
    Vec3 size() const;
    void setSize(Vec3 size) { size_ = size; }
    float width() const { return size().x; }
    float height() const { return size().y; }

    int renderQueue() const { return renderQueue_; }
    void setRenderQueue(int queue) { renderQueue_ = queue; }
    const std::string& sortingLayer() const { return sortingLayer_; }
    void setSortingLayer(std::string layer) { sortingLayer_ = std::move(layer); }

    // Drawn this frame: enabled on an object active in the hierarchy, and not fully faded.
    bool isShown() const { return isActiveAndEnabled() && effectiveAlpha() > 0.0f; }

  private:
    friend void registerUiComponents(ComponentRegistry& registry);

    int depth_ = 0;
    Color32 color_;
    Vec3 size_{kDefaultSize, kDefaultSize, 0};
    int renderQueue_ = kDefaultRenderQueue;
    std::string sortingLayer_ = kDefaultSortingLayer;
};

}  // namespace platform
